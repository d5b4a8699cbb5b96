// The flasher's dialog: connect to the bootloader, open a flsh file, update.
#pragma once

#include "bootlink.h"
#include "bootlinkthread.h"
#include "devicechoice.h"
#include "updatecontroller.h"

#include <QDialog>

#include <functional>
#include <memory>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

class UpdaterDlg : public QDialog {
    Q_OBJECT
public:
    explicit UpdaterDlg(arvel::flash::DeviceChoice choice, QWidget* parent = nullptr);
    ~UpdaterDlg() override;

    // Replaceable for tests: the error message box and the file dialog.
    std::function<void(const QString& caption, const QString& text)> showError;
    std::function<QString()> chooseFile;
    // "?" and F1: the manual's flasher chapter, shown by the manager's help window
    // (started as "ArvelLTEManager --help-section flasher"); false when it cannot start.
    std::function<bool()> startHelp;
    void showHelp();

    QPushButton* connectButton() const { return connectButton_; }
    QPushButton* openButton() const { return openButton_; }
    QPushButton* updateButton() const { return updateButton_; }
    QProgressBar* progressBar() const { return progress_; }
    QString logText() const;
    arvel::flash::DeviceHolder& holder() { return holder_; }
    const arvel::flash::UpdateController& controller() const { return *controller_; }

public slots:
    void done(int result) override;
    void showAbout();

private:
    void applyButtons(const arvel::flash::ButtonStates& b);
    void appendLog(const std::string& text);
    void onOpen();
    void onTimer();

    arvel::flash::DeviceHolder holder_;
    arvel::flash::SystemClock clock_;
    arvel::flash::BootLink link_{clock_};
    arvel::flash::BootLinkThread thread_{link_, clock_};
    std::unique_ptr<arvel::flash::UpdateController> controller_;
    bool closed_ = false;

    QPushButton* connectButton_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* updateButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QTimer* timer_ = nullptr;
};

// Qt's own texts (the file dialog, the message boxes' buttons) and the number formats in
// Polish, the language of the flasher's dialog, from Qt's translation catalogue (the
// flasher links nothing of the manager, whose language set-up this mirrors). False when
// the catalogue is not installed.
bool useQtPolish();

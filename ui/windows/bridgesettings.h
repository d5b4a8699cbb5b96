// "Ustawienia połączenia zdalnego": where the bridge service is (host, module port,
// service port) and the service identity shared with it, the section "Bridge" of
// config.ini. Checked as typed; OK refuses a value that is wrong, saying why, and keeps
// the rest. The service identity is a secret: masked until "Pokaż", and the file that
// holds it is readable by the user only. In the demo the values are the demo's bridge
// emulator's and stay for this run alone.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace arvel {

class AppSettings;
class Prompter;

class TbridgeSettings : public QDialog {
    Q_OBJECT
public:
    TbridgeSettings(AppSettings& settings, Prompter& prompter, QWidget* parent = nullptr);

    // Shows the settings as they stand; `thisRunOnly`: OK does not write them to the file.
    void load(bool thisRunOnly);
    // Takes the fields into the settings (and the file); false, after saying why, when a
    // field holds a value that cannot be used: then nothing is taken.
    bool store();
    void accept() override;
    void retranslate();

    QLineEdit* hostEdit() const { return host_; }
    QLineEdit* modulePortEdit() const { return modulePort_; }
    QLineEdit* servicePortEdit() const { return servicePort_; }
    QLineEdit* serviceIdEdit() const { return serviceId_; }
    QPushButton* serviceIdToggle() const { return showId_; }

private:
    AppSettings& settings_;
    Prompter& prompter_;
    bool thisRunOnly_ = false;
    QLineEdit* host_;
    QLineEdit* modulePort_;
    QLineEdit* servicePort_;
    QLineEdit* serviceId_;
    QPushButton* showId_;
    QLabel* demoNote_;
};

} // namespace arvel

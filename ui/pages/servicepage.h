// The service tab ("Serwisowe"): registers, removes and checks module IDs at the
// bridge service, imports a file of IDs, and draws new link keys.
#pragma once

#include "translation/message.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace arvel {

class Tokno;
class RemoteAccess;

class ServicePage : public QWidget {
    Q_OBJECT
public:
    ServicePage(Tokno& w, RemoteAccess& remote, QWidget* parent = nullptr);

    // Button handlers.
    void DodajIDClick();
    void usunidClick();
    void sprawdzidClick();
    void fileloadClick();
    void generateClick();
    // The import of one ID per line (fileloadClick after the file dialog).
    void importIds(const QString& path);

    QLineEdit* idEdit() const { return boardid_service_; }
    QListWidget* results() const { return results_; }
    QProgressBar* progress() const { return progress_; }

    // The results' lines again in the language chosen now.
    void retranslateResults();

    // The PC's date for the suffix of new IDs (replaceable for tests).
    std::function<QDate()> today = [] { return QDate::currentDate(); };

private:
    // `failed`: the failure bar keeps it in view too.
    void report(const Message& message, bool popup, bool failed = false);

    Tokno& w_;
    RemoteAccess& remote_;
    QLineEdit* boardid_service_ = nullptr;
    QListWidget* results_ = nullptr;
    std::vector<Message> resultMessages_;  // the results' lines, as messages
    QProgressBar* progress_ = nullptr;
};

} // namespace arvel

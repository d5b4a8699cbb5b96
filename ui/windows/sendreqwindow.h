// "Edycja wysyłania powiadomienia": the dialog that edits one notification record
// (who gets an SMS, a call or an e-mail, the texts, the push message). Every
// notification button of the pages and sensor windows opens it on one record.
#pragma once

#include "model/records.h"

#include <QDialog>

class QLabel;

namespace arvel {

class NotifyEditor;

class Tsendreqwindow : public QDialog {
    Q_OBJECT
public:
    explicit Tsendreqwindow(QWidget* parent = nullptr);

    // Shows `record` under `title` modally. OK stores the editor into the record and
    // returns true; Cancel (or closing) leaves the record exactly as it was.
    bool OpenSendRequest(const QString& title, NotifyStruct& record);

    // The two halves of OpenSendRequest, for callers that show the window themselves.
    void load(const QString& title, const NotifyStruct& record, int boardType);
    void store(NotifyStruct& record);

    NotifyEditor* editor() const { return editor_; }
    QLabel* captionLabel() const { return caption_; }

private:
    QLabel* caption_;
    NotifyEditor* editor_;
};

// The window's one instance, a child of the main window (created on first use).
Tsendreqwindow* sendRequestWindow(QWidget* mainWindow);

} // namespace arvel

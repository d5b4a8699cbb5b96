// The virtual SMS window ("Sterowanie sms"): an SMS command typed or picked
// here goes to the connected module through the link as if it had come by SMS;
// the module's answers are shown below it.
#pragma once

#include <QDialog>
#include <QString>

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace arvel {

class Tokno;

class Tvirtualsms : public QDialog {
    Q_OBJECT
public:
    explicit Tvirtualsms(Tokno& w);

    // Shows the window centred on the main window.
    void open();
    void commandPicked(int index);
    void armClick();
    void disarmClick();
    void prepaidClick();
    // Sends the text of sms_input.
    void send();
    // A reply of the module (8-bit text as it came).
    void addReply(const std::string& text);
    void retranslate();

    // The SMS access code (field "userpassword") and the USSD code (field "ussdcode");
    // the stored configuration's when the page has no such field.
    QString accessCode() const;
    QString ussdCode() const;

    QLineEdit* input() const { return sms_input_; }
    QComboBox* commands() const { return sms_commands_combo_; }
    QTextEdit* replies() const { return sms_box_; }

private:
    void appendLine(QString line);

    Tokno& w_;
    QLineEdit* sms_input_ = nullptr;
    QComboBox* sms_commands_combo_ = nullptr;
    QTextEdit* sms_box_ = nullptr;
};

} // namespace arvel

#include "virtualsms.h"

#include "ui/tokno.h"
#include "ui/translate.h"
#include "ui/pages/widgetmaker.h"

#include "model/recordtext.h"
#include "link/commands.h"
#include "link/komunikacja.h"
#include "tools/virtualsms.h"
#include "qt/qtstring.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

namespace arvel {

namespace {

// Controls take their texts from the window's own rows of the translation table.
template <class W>
W* own(W* w, const char* name)
{
    // The control called "sms_input", for example, takes the text stored under
    // "Tvirtualsms.sms_input".
    return named(w, name, QString("Tvirtualsms.") + name);
}


} // namespace

Tvirtualsms::Tvirtualsms(Tokno& w)
    : QDialog(&w, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                      Qt::WindowStaysOnTopHint),
      w_(w)
{
    setObjectName("Tvirtualsms");
    setProperty("trKey", "");
    setModal(false);
    auto* g = new QGridLayout(this);

    sms_input_ = own(new QLineEdit(this), "sms_input");
    sms_input_->setMaxLength(static_cast<int>(kVirtualSmsMaxBytes));
    sms_input_->setProperty("needsModule", true);
    g->addWidget(own(new QLabel(this), "sms_input_label"), 0, 0, 1, 2);
    g->addWidget(sms_input_, 1, 0, 1, 2);

    sms_commands_combo_ = new QComboBox(this);
    sms_commands_combo_->setObjectName("sms_commands_combo");
    sms_commands_combo_->setProperty("trKey", "");  // the commands are the module's words
    for (const auto& c : virtualSmsCommands())
        sms_commands_combo_->addItem(toQString(c));
    sms_commands_combo_->setCurrentIndex(-1);
    sms_commands_combo_->setProperty("needsModule", true);
    g->addWidget(own(new QLabel(this), "sms_commands_label"), 2, 0);
    g->addWidget(sms_commands_combo_, 3, 0);

    auto button = [this](const char* name) {
        auto* b = own(new QPushButton(this), name);
        // Enter belongs to the text field (it sends); no button takes it as the default.
        b->setAutoDefault(false);
        b->setProperty("needsModule", true);
        return b;
    };
    auto* arm = button("smsarm");
    auto* disarm = button("smsdisarm");
    auto* prepaid = button("smsprepaid");
    auto* sendButton = button("smssend");
    g->addWidget(sendButton, 3, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(arm);
    row->addWidget(disarm);
    row->addWidget(prepaid);
    row->addStretch();
    g->addLayout(row, 4, 0, 1, 2);

    sms_box_ = own(new QTextEdit(this), "sms_box");
    sms_box_->setReadOnly(true);
    g->addWidget(own(new QLabel(this), "sms_box_label"), 5, 0, 1, 2);
    g->addWidget(sms_box_, 6, 0, 1, 2);
    g->setRowStretch(6, 1);
    g->setColumnStretch(0, 1);

    connect(sms_commands_combo_, &QComboBox::activated, this, [this](int i) { commandPicked(i); });
    connect(arm, &QPushButton::clicked, this, [this] { armClick(); });
    connect(disarm, &QPushButton::clicked, this, [this] { disarmClick(); });
    connect(prepaid, &QPushButton::clicked, this, [this] { prepaidClick(); });
    connect(sendButton, &QPushButton::clicked, this, [this] { send(); });
    connect(sms_input_, &QLineEdit::returnPressed, this, [this] { send(); });
    resize(460, 420);
}

void Tvirtualsms::open()
{
    // Only a hidden window is sized and centred; one already open stays where the user moved it
    // and is just raised.
    if (!isVisible()) {
        adjustSize();
        resize(std::max(width(), 460), std::max(height(), 420));
        const QPoint centre = w_.geometry().center();
        move(centre.x() - width() / 2, centre.y() - height() / 2);
    }
    show();
    raise();
    activateWindow();
}

QString Tvirtualsms::accessCode() const
{
    if (auto* e = w_.findChild<QLineEdit*>("userpassword"))
        return e->text();
    return toQString(fieldAnsi(w_.config().comm.userPassword));
}

QString Tvirtualsms::ussdCode() const
{
    if (auto* e = w_.findChild<QLineEdit*>("ussdcode"))
        return e->text().trimmed();
    return toQString(fieldAnsi(w_.config().opt.ussdCode));
}

void Tvirtualsms::commandPicked(int index)
{
    if (index < 0)
        return;
    sms_input_->setText(toQString(smsCommandText(toStdString(accessCode()), toStdString(sms_commands_combo_->itemText(index)))));
    sms_input_->setFocus();
}

void Tvirtualsms::armClick()
{
    sms_input_->setText(toQString(smsWordText(toStdString(accessCode()), toStdString(T("IDS_1001")))));
    send();
}

void Tvirtualsms::disarmClick()
{
    sms_input_->setText(toQString(smsWordText(toStdString(accessCode()), toStdString(T("IDS_1002")))));
    send();
}

void Tvirtualsms::prepaidClick()
{
    const auto text = smsPrepaidText(toStdString(accessCode()), toStdString(T("IDS_1003")), toStdString(ussdCode()));
    if (!text) {
        w_.beep(BeepKind::Error);
        appendLine(T("IDS_1000"));
        return;
    }
    sms_input_->setText(toQString(*text));
    send();
}

void Tvirtualsms::send()
{
    Komunikacja* comm = w_.comm();
    if (!w_.moduleConnected() || !comm) {
        w_.beep(BeepKind::Error);
        return;
    }
    sms_box_->clear();
    comm->clearQueue();
    // The frame carries the text in the module's 8-bit code page.
    std::string ansi = utf8ToAnsi(toStdString(sms_input_->text()));
    if (ansi.size() > kVirtualSmsMaxBytes)
        ansi.resize(kVirtualSmsMaxBytes);
    comm->setCommandText(&CommandTexts::virtualSms, ansi);
    comm->queueCommand(CMD_VIRTUAL_SMS, 0);
}

void Tvirtualsms::addReply(const std::string& text)
{
    appendLine(toQString(ansiToUtf8(text)));
}

void Tvirtualsms::appendLine(QString line)
{
    // The pair is replaced first: "a\r\nb" gives one line break, while replacing the lone '\r'
    // first would give two.
    line.replace("\r\n", "\n").replace('\r', '\n');
    // A separate cursor writes at the end of the document wherever the user has clicked or
    // selected in the box.
    QTextCursor c(sms_box_->document());
    c.movePosition(QTextCursor::End);
    // The first line goes into the empty block already there; a new block would leave a blank line
    // on top.
    if (!sms_box_->document()->isEmpty())
        c.insertBlock();
    c.insertText(line);
}

void Tvirtualsms::retranslate()
{
    setWindowTitle(T("Tvirtualsms"));
}

} // namespace arvel

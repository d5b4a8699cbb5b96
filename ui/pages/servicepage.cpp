/*
 * Sends module IDs to the bridge service through RemoteAccess and lists the outcome of each
 * request. An answer of "OK" means success when adding or removing; an empty optional means the
 * user has already been told why, so the handlers stop without a report of their own. The results
 * list and a vector of messages grow in step, which lets the lines be shown again in another
 * language. The file import runs the same add request line by line and holds the client as
 * servicing meanwhile.
 */
#include "servicepage.h"
#include "ui/filedialogs.h"
#include "widgetmaker.h"

#include "remoteaccess.h"

#include "ui/tokno.h"
#include "ui/translate.h"

#include "link/commands.h"
#include "link/komunikacja.h"

#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace arvel {

namespace {
// Limits what can be typed into the ID field and decides in DodajIDClick whether a date still
// fits.
constexpr int kIdLength = 16;                  // the module's ID field
constexpr int kMaxIdWithDate = kIdLength - 6;  // room for the date "yymmdd"

// For text that is not looked up in the translations, such as IDs, numbers and the service's
// answers.
Message lit(const QString& text)
{
    return Message::literal(text.toStdString());
}
} // namespace

ServicePage::ServicePage(Tokno& w, RemoteAccess& remote, QWidget* parent) : QWidget(parent), w_(w), remote_(remote)
{
    setObjectName("servicetab");
    auto* outer = new QVBoxLayout(this);

    auto* ids = new QGroupBox(this);
    ids->setObjectName("serviceidgroup");
    auto* g = new QGridLayout(ids);
    auto* caption = new QLabel(ids);
    caption->setObjectName("boardid_service_label");
    boardid_service_ = new QLineEdit(ids);
    boardid_service_->setObjectName("boardid_service");
    boardid_service_->setMaxLength(kIdLength);
    auto* add = named<QPushButton>("DodajID", ids);
    auto* remove = named<QPushButton>("usunid", ids);
    auto* check = named<QPushButton>("sprawdzid", ids);
    auto* load = named<QPushButton>("fileload", ids);
    g->addWidget(caption, 0, 0);
    g->addWidget(boardid_service_, 0, 1, 1, 3);
    g->addWidget(add, 1, 0);
    g->addWidget(remove, 1, 1);
    g->addWidget(check, 1, 2);
    g->addWidget(load, 1, 3);
    progress_ = new QProgressBar(ids);
    progress_->setObjectName("fileloadprogress");
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->hide();
    g->addWidget(progress_, 2, 0, 1, 4);
    outer->addWidget(ids);

    auto* keys = new QGroupBox(this);
    keys->setObjectName("servicekeygroup");
    auto* k = new QGridLayout(keys);
    auto* keyNote = new QLabel(keys);
    keyNote->setObjectName("generate_label");
    keyNote->setWordWrap(true);
    k->addWidget(keyNote, 0, 0);
    k->addWidget(named<QPushButton>("generate", keys), 0, 1);
    outer->addWidget(keys);

    results_ = new QListWidget(this);
    results_->setObjectName("serviceresults");
    // The stretch of 1 gives the list the height left over by the two groups.
    outer->addWidget(results_, 1);

    connect(add, &QPushButton::clicked, this, &ServicePage::DodajIDClick);
    connect(remove, &QPushButton::clicked, this, &ServicePage::usunidClick);
    connect(check, &QPushButton::clicked, this, &ServicePage::sprawdzidClick);
    connect(load, &QPushButton::clicked, this, &ServicePage::fileloadClick);
    // The button was created inside the layout call without a variable, so it is found again by
    // its object name.
    connect(findChild<QPushButton*>("generate"), &QPushButton::clicked, this, &ServicePage::generateClick);
}

void ServicePage::report(const Message& message, bool popup, bool failed)
{
    const QString text = QString::fromStdString(message.text());
    if (failed)
        w_.statusFailure(message);
    else
        w_.statusText(message);
    if (popup)
        w_.ShowPopUp(text);
    // The list and the vector must grow together: retranslateResults pairs them by index.
    results_->addItem(text);
    resultMessages_.push_back(message);
    results_->scrollToBottom();
}

void ServicePage::retranslateResults()
{
    for (int i = 0; i < results_->count() && i < static_cast<int>(resultMessages_.size()); ++i)
        results_->item(i)->setText(QString::fromStdString(resultMessages_[static_cast<size_t>(i)].text()));
}

void ServicePage::DodajIDClick()
{
    QString id = boardid_service_->text().trimmed();
    if (id.isEmpty()) {
        w_.beep(BeepKind::Error);
        report(Message("service_no_id"), true, true);
        return;
    }
    // The date goes behind a short ID; an ID whose date would not fit the module's 16
    // characters is refused, so that the bridge, this field and the module hold the same ID.
    if (id.size() > kMaxIdWithDate && id.size() < kIdLength) {
        w_.beep(BeepKind::Error);
        report(Message("service_id_length", {lit(QString::number(id.size()))}), true, true);
        return;
    }
    // Year 2031, month 3 and day 5 append 310305. Ten characters become exactly 16, 11 to 15 were
    // refused above, and a full 16 go out unchanged.
    if (id.size() <= kMaxIdWithDate) {
        const QDate d = today();
        id += QString::asprintf("%02u%02u%02u", static_cast<unsigned>(d.year() - 2000), static_cast<unsigned>(d.month()),
                                static_cast<unsigned>(d.day()));
        boardid_service_->setText(id);
    }
    const auto answer = remote_.serviceRequest("ADD_DEVICE", id.toStdString());
    if (!answer)
        return;
    if (*answer == "OK") {
        report(Message("IDS_777"), true);
        // A module on the line gets its new ID (then the configuration, a clean event memory, a restart).
        if (w_.moduleConnected()) {
            // The text is set before the command is queued, so it is in place when the command is
            // carried out.
            w_.comm()->setCommandText(&CommandTexts::moduleId, id.toStdString());
            w_.comm()->queueCommand(CMD_WRITE_ID, 0);
        }
        // Sounds a second later without blocking the window. With the page as context object, the
        // call is dropped if the page is destroyed first.
        QTimer::singleShot(1000, this, [this] { w_.beep(BeepKind::Information); });
    } else {
        report(Message::joined({Message("IDS_778"), Message::literal(*answer)}), true, true);
        w_.beep(BeepKind::Error);
    }
    remote_.generateLinkKey();
}

void ServicePage::usunidClick()
{
    // Sent as it stands in the field, with no date added: an ID registered with a date has to be
    // given with it.
    const QString id = boardid_service_->text().trimmed();
    if (id.isEmpty()) {
        w_.beep(BeepKind::Error);
        report(Message("service_no_id"), true, true);
        return;
    }
    const auto answer = remote_.serviceRequest("REMOVE_DEVICE", id.toStdString());
    if (!answer)
        return;
    if (*answer == "OK") {
        report(Message::joined({Message("service_removed"), lit(id)}), true);
        w_.beep(BeepKind::Information);
    } else {
        report(Message("service_remove_failed"), true, true);
        w_.beep(BeepKind::Error);
    }
}

void ServicePage::sprawdzidClick()
{
    const QString id = boardid_service_->text().trimmed();
    if (id.isEmpty()) {
        w_.beep(BeepKind::Error);
        report(Message("service_no_id"), true, true);
        return;
    }
    const auto answer = remote_.serviceRequest("CHECK_DEVICE", id.toStdString());
    if (!answer)
        return;
    const QString a = QString::fromStdString(*answer);
    report(Message::joined({Message("service_checking"), lit(id), Message("IDS_266"), lit(a)}), false);
    // The pop-up is shown here and not by report, because its wording differs from the line in the
    // list. The answer is passed on as received, without a comparison to "OK".
    w_.ShowPopUp(T("service_check_popup") + a);
    w_.beep(BeepKind::Information);
}

void ServicePage::fileloadClick()
{
    const QString path = askOpenFile(w_, &w_, FileKind::Text, T("fileload"), "(*.txt)|*.txt");
    if (!path.isEmpty())
        importIds(path);
}

void ServicePage::importIds(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        w_.prompter().error(&w_, T("IDS_268"), T("IDS_4"));
        w_.beep(BeepKind::Error);
        return;
    }
    // Splitting at '\n' leaves a '\r' on lines of a Windows file; the trimming of each line below
    // removes it.
    const QStringList lines = QString::fromLatin1(f.readAll()).split('\n');
    f.close();
    int total = static_cast<int>(lines.size());
    // A file "A\nB\n" splits into three pieces, the last one empty, and total becomes 2. A file of
    // blank lines gives 0, so the loop with its division by total is not entered.
    while (total > 0 && lines[total - 1].trimmed().isEmpty())
        --total;  // the line end of the last line
    progress_->setValue(0);
    progress_->show();
    // Keeps the client taken between requests, when processEvents below lets clicks through. The
    // loop is left by break, not return, so that the matching call after it is reached.
    remote_.setServicing(true);
    for (int i = 0; i < total; ++i) {
        const QString line = lines[i].trimmed();
        if (!line.isEmpty()) {
            const auto answer = remote_.serviceRequest("ADD_DEVICE", line.toStdString());
            if (!answer)
                break;  // refused or the service is out of reach: every further line would fail alike
            if (*answer != "OK") {
                report(Message::joined({Message("service_add_failed"), lit(QString::fromStdString(*answer) + "  " + QString::number(i))}), false, true);
                w_.beep(BeepKind::Error);
            } else {
                report(Message::joined({Message("IDS_281"), lit(line + "  " + QString::number(i))}), false);
            }
        }
        // Blank lines count as well, so the bar follows the position in the file: three lines give
        // 33, 66 and 100.
        progress_->setValue((i + 1) * 100 / total);
        // Lets the window repaint the bar and the new result lines while the loop holds its
        // thread.
        QCoreApplication::processEvents();
    }
    remote_.setServicing(false);
}

void ServicePage::generateClick()
{
    remote_.generateLinkKey();
}

} // namespace arvel

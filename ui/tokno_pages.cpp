// The pages that edit the records: SIM card, telephones (both boards), inputs and
// outputs, and the two whole-configuration passes.
#include "tokno.h"
#include "pages/widgetmaker.h"

#include "fieldlimit.h"
#include "fieldmarks.h"
#include "listwidth.h"
#include "secretedit.h"
#include "formgrid.h"
#include "notifyeditor.h"
#include "rowbuttons.h"
#include "translate.h"

#include "model/heldrecords.h"
#include "formats/settingsfile.h"
#include "model/recordtext.h"
#include "formats/usercsv.h"
#include "qt/qtstring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstring>
#include <utility>

namespace arvel {

namespace {

// The page's short names for the shared conversions.
QString qs(const std::string& s)
{
    return toQString(s);
}

std::string ss(const QString& s)
{
    return toStdString(s);
}

// Telephone numbers as typed anywhere: digits, a '+' in front, at most 16.
QString phoneFilter(const QString& typed)
{
    return QString::fromStdString(filterPhoneTyped(typed.toStdString()));
}

// Joins the length limit with the filter used by the telephone line edits, so a number obeys the
// same rules in a grid as in a field.
CellSpec phoneCell()
{
    CellSpec s = CellSpec::text(static_cast<int>(PHONE_MAX_CHARS));
    s.filter = phoneFilter;
    return s;
}

// The page is made without a parent; the stack or tab widget that takes it becomes its owner.
QWidget* namedPage(const QString& name)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    return w;
}

} // namespace

// Adds the pages to the stack, whose indexes follow the order of these calls, so a page inserted
// in between shifts all the later ones. The online page is built last, which is why methods that
// write input and output names test its grids for null first.
void Tokno::buildPages()
{
    stack_->addWidget(buildSimPage());
    stack_->addWidget(buildNumbersPage());
    stack_->addWidget(buildInputsPage());
    stack_->addWidget(buildOutputsPage());
    // Pages whose editing comes with later work: present under their final names.
    for (const char* name : {"timerypage", "commpage", "optionspage", "temppage", "lppage", "eventspage",
                             "temperaturelogpage", "emptypage"}) {
        auto* p = namedPage(name);
        auto* lay = new QVBoxLayout(p);
        if (QString(name) == "emptypage") {
            // "Termostaty pokojowe" has no page: its settings are made on the thermostats.
            auto* note = named<QLabel>("thermostats_note", p);
            note->setWordWrap(true);
            lay->addWidget(note);
            lay->addStretch();
        }
        stack_->addWidget(p);
    }
    stack_->addWidget(buildOnlinePage());
    // The page list keeps its width unless a language's page names need more.
    languageHooks.push_back([this] {
        // The last run fixed both the minimum and the maximum width. Both have to be released
        // first, or the list could not take another width when the language changes. The minimum
        // that fitWidthToItems leaves then becomes the fixed width.
        zakladki_->setMinimumWidth(0);
        zakladki_->setMaximumWidth(QWIDGETSIZE_MAX);
        fitWidthToItems(zakladki_, 250);
        zakladki_->setFixedWidth(zakladki_->minimumWidth());
    });
}

// ---- SIM page ------------------------------------------------------------------

QWidget* Tokno::buildSimPage()
{
    // The number in smscenter_ is what gets stored; the combo box is just a quick way to fill it.
    // Object names serve as the handles of the widgets, so they should be kept when the layout
    // changes.
    auto* p = namedPage("telefonypage");
    auto* outer = new QVBoxLayout(p);
    auto* box = new QGroupBox(p);
    box->setObjectName("simgroup");
    auto* form = new QFormLayout(box);
    pinedit_ = new QLineEdit(box);
    pinedit_->setObjectName("pinedit");
    pinedit_->setMaxLength(4);
    // The pattern accepts zero to four digits, so a PIN can be typed digit by digit and an empty
    // field is valid. A PIN such as "12" therefore passes the validator, and it is the length
    // check below that notices it.
    pinedit_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), pinedit_));
    // The PIN is a secret like the access passwords.
    auto* pinRow = new QHBoxLayout;
    pinRow->addWidget(pinedit_, 1);
    pinRow->addWidget(secretToggle("pinshow", pinedit_, box));
    checkAsTyped(pinedit_, [](std::string_view pin) { return checkLength(pin, 4, true); });
    form->addRow(named<QLabel>("pinedit_label", box), pinRow);
    nrmodemu_ = new QLineEdit(box);
    nrmodemu_->setObjectName("nrmodemu");
    // The limit of 16 has to match the width given to putAnsi in pageToSim, so that what the field
    // accepts also fits the record.
    limitEdit(nrmodemu_, {16, FieldEncoding::Ansi}, phoneFilter);
    form->addRow(named<QLabel>("nrmodemu_label", box), nrmodemu_);
    smscenter_ = new QLineEdit(box);
    smscenter_->setObjectName("smscenter");
    limitEdit(smscenter_, {16, FieldEncoding::Ansi}, phoneFilter);
    form->addRow(named<QLabel>("smscenter_label", box), smscenter_);
    centrum_combo_ = new QComboBox(box);
    centrum_combo_->setObjectName("centrum_combo");
    form->addRow(named<QLabel>("centrum_combo_label", box), centrum_combo_);
    // activated fires for a choice by the user and not for setCurrentIndex, so smsCenterToPage can
    // move the box without overwriting the number. Entry 0, and an index beyond the list of
    // centres, empty the field.
    connect(centrum_combo_, &QComboBox::activated, this, [this](int n) {
        if (n <= 0 || n >= static_cast<int>(smsCenters_.size()))
            smscenter_->clear();
        else
            smscenter_->setText(qs(smsCenters_[static_cast<size_t>(n)].number));
    });
    outer->addWidget(box);
    outer->addStretch();
    return p;
}

// Fills the page from cfg_.opt; pageToSim is its counterpart and has to cover the same three
// fields.
void Tokno::simToPage()
{
    // A card without a PIN gives an empty field limited to four digits.
    const std::string pin = fieldAnsi(cfg_.opt.simPin);
    pinedit_->setMaxLength(4);
    pinedit_->setText(qs(pin));
    pinedit_->setEnabled(true);
    nrmodemu_->setText(qs(fieldAnsi(cfg_.opt.modemNumber)));
    smsCenterToPage();
}

// The number is shown as stored, whether or not it is a known centre. The combo box moves only
// when a match is found and the box already has that many entries; otherwise its selection stays
// as it was.
void Tokno::smsCenterToPage()
{
    const std::string number = fieldAnsi(cfg_.opt.smsCenter);
    smscenter_->setText(qs(number));
    if (const auto i = smsCenterIndexFor(smsCenters_, number); i && *i < centrum_combo_->count())
        centrum_combo_->setCurrentIndex(*i);
}

// The centre is read from the text field, not from the combo box, so a number typed by hand is
// stored too.
void Tokno::pageToSim()
{
    // Stored as typed: an incomplete PIN is marked at the field and asked about before a
    // save or a write.
    putAnsi(cfg_.opt.simPin, ss(pinedit_->text()), 4);
    putAnsi(cfg_.opt.modemNumber, ss(nrmodemu_->text()), 16);
    putAnsi(cfg_.opt.smsCenter, ss(smscenter_->text()), 16);
}

// ---- telephones ------------------------------------------------------------------

QWidget* Tokno::buildNumbersPage()
{
    // Both boards have their telephones on this page, one tab each. StructsToPages fills both
    // tabs, while PagesToStructs reads back the one that belongs to cfg_.boardType. The notes
    // below the tabs are common to both.
    auto* p = namedPage("numerypage");
    auto* lay = new QVBoxLayout(p);
    phoneTabs_ = new QTabWidget(p);
    phoneTabs_->setObjectName("phonetabs");
    arvelpage_ = buildArvelPhones();
    plexapage_ = buildPlexaPhones();
    phoneTabs_->addTab(arvelpage_, "ArvelLTE/PS");
    phoneTabs_->addTab(plexapage_, "PlexaLTE/PS");
    lay->addWidget(phoneTabs_, 3);
    auto* notesBox = new QGroupBox(p);
    notesBox->setObjectName("infogroup");
    auto* nl = new QVBoxLayout(notesBox);
    infomemo_ = new QPlainTextEdit(notesBox);
    infomemo_->setObjectName("infomemo");
    // The limit counts UTF-8 bytes, not characters, and stays one below the size of the notes
    // field. A letter such as "ą" uses two bytes of it.
    limitText(infomemo_, {static_cast<int>(TVK_NOTES_SIZE) - 1, FieldEncoding::Utf8});
    nl->addWidget(infomemo_);
    lay->addWidget(notesBox, 1);
    return p;
}

QWidget* Tokno::buildArvelPhones()
{
    // Eight fixed rows, one for each entry of cfg_.users. The columns are name, number, e-mail and
    // key fob, and arvelPhonesToPage and pageToArvelPhones address them by these numbers. The text
    // limits repeat the widths used there when storing.
    auto* p = namedPage("arvelpage");
    auto* lay = new QVBoxLayout(p);
    telefony_ = new QTableWidget(8, 4, p);
    telefony_->setObjectName("telefony");
    for (int r = 0; r < 8; ++r) {
        telefony_->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(r + 1)));
        for (int c = 0; c < 4; ++c)
            telefony_->setItem(r, c, new QTableWidgetItem);
    }
    telefony_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    installEditors(telefony_, [](int, int c) {
        switch (c) {
        case 0: return CellSpec::text(20);
        case 1: return phoneCell();
        case 2: return CellSpec::text(30);
        default: {
            // The key fob cell has two stages: one function filters the text as it is typed, the
            // other gives the finished form when the cell is left. The Plexa table uses the same
            // pair, so a code looks alike on both boards.
            CellSpec s = CellSpec::text(6);
            s.filter = [](const QString& t) { return qs(filterKeyFobTyped(ss(t))); };
            s.onLeave = [](const QString& t) { return qs(keyFobCellLeft(ss(t))); };
            return s;
        }
        }
    });
    // Only the e-mail column gets a rule; the empty FieldRule leaves the other columns unchecked.
    checkCellsAsTyped(telefony_, [](int, int c) { return c == 2 ? FieldRule(checkEmail) : FieldRule(); });
    // The hook is optional and may be unset. Qt reports row -1 when the table has no current cell,
    // and that is not passed on.
    connect(telefony_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (onPhoneRowSelected && row >= 0)
            onPhoneRowSelected(row);
    });
    lay->addWidget(telefony_);
    return p;
}

QWidget* Tokno::buildPlexaPhones()
{
    // Builds the user table on the left and the service numbers, e-mails, low battery text and
    // buttons on the right. The table starts with no rows; its first one is added at the very end,
    // when the editors and plexaButtons_ that it depends on exist.
    auto* p = namedPage("plexapage");
    auto* lay = new QHBoxLayout(p);

    auto* left = new QVBoxLayout;
    // Columns 1 to 4 hold name, number, group and key fob, as plexaRow reads them. Columns 0, 5
    // and 6 are handed to plexaButtons_ below, so a moved column has to be changed there too.
    telefonyplexa_ = new QTableWidget(0, 7, p);
    telefonyplexa_->setObjectName("telefonyplexa");
    telefonyplexa_->verticalHeader()->hide();
    telefonyplexa_->verticalHeader()->setDefaultSectionSize(22);
    auto* hh = telefonyplexa_->horizontalHeader();
    hh->setSectionResizeMode(QHeaderView::Interactive);
    telefonyplexa_->setColumnWidth(0, 48);
    telefonyplexa_->setColumnWidth(1, 200);
    telefonyplexa_->setColumnWidth(2, 140);
    telefonyplexa_->setColumnWidth(3, 60);
    telefonyplexa_->setColumnWidth(4, 90);
    telefonyplexa_->setColumnWidth(5, 30);
    telefonyplexa_->setColumnWidth(6, 30);
    // The lambdas run long after this method has returned, so they capture this copy by value. A
    // later change of groupKeys_ would not reach them.
    const QStringList groups = groupKeys_;
    installEditors(telefonyplexa_, [groups](int, int c) {
        switch (c) {
        case 1: {
            // The module's list is comma-separated lines: a comma or line break cannot travel.
            CellSpec s = CellSpec::text(FieldLimit{30, FieldEncoding::Utf8});
            s.filter = [](const QString& t) { return QString(t).remove(QRegularExpression("[,\r\n]")); };
            return s;
        }
        case 2: return phoneCell();
        case 3: return CellSpec::list(groups);
        case 4: {
            CellSpec s = CellSpec::text(6);
            s.filter = [](const QString& t) { return qs(filterKeyFobTyped(ss(t))); };
            s.onLeave = [](const QString& t) { return qs(keyFobCellLeft(ss(t))); };
            return s;
        }
        default: return CellSpec::readOnly();
        }
    });
    // PLEXA_MAX_USERS is also the bound in UserListToPage and UserListFromPage, so the table and
    // the record share one limit.
    plexaButtons_ = new RowButtons(telefonyplexa_, 0, 5, 6, PLEXA_MAX_USERS);
    // An added row takes over the group of the row it was added from and is otherwise empty, which
    // suits entering several users of one group. The cursor then goes to the name cell, ready for
    // typing.
    plexaButtons_->initRow = [this](int row, int from) {
        initPlexaRow(row, cellText(telefonyplexa_, from, 3));
        telefonyplexa_->setCurrentCell(row, 1);
    };
    // A cleared row goes back to group "a" and not to a blank group, so that each row keeps a
    // group that can be stored.
    plexaButtons_->clearRow = [this](int row) { initPlexaRow(row, "a"); };
    left->addWidget(telefonyplexa_, 1);
    lay->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    auto* svc = new QGroupBox(p);
    svc->setObjectName("servicegroup");
    auto* sl = new QFormLayout(svc);
    for (int i = 0; i < 3; ++i) {
        servicenumber_[i] = new QLineEdit(svc);
        servicenumber_[i]->setObjectName(QString("servicenumber%1").arg(i + 1));
        limitEdit(servicenumber_[i], {16, FieldEncoding::Ansi}, phoneFilter);
        sl->addRow(named<QLabel>(QString("servicenumber%1_label").arg(i + 1), svc), servicenumber_[i]);
    }
    right->addWidget(svc);

    emails_ = new QTableWidget(3, 3, p);
    emails_->setObjectName("emails");
    for (int r = 0; r < 3; ++r) {
        emails_->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(r + 1)));
        for (int c = 0; c < 3; ++c)
            emails_->setItem(r, c, new QTableWidgetItem);
    }
    emails_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    emails_->setFixedHeight(3 * 30 + 30);
    // These limits match the widths in pageToPlexaEmails: 20 for the name and 30 for the address.
    installEditors(emails_, [groups](int, int c) {
        if (c == 2)
            return CellSpec::list(groups);
        // The name keeps 20 bytes, the address 30.
        return CellSpec::text(c == 0 ? 20 : 30);
    });
    checkCellsAsTyped(emails_, [](int, int c) { return c == 1 ? FieldRule(checkEmail) : FieldRule(); });
    right->addWidget(emails_);

    auto* lowbat = new QGroupBox(p);
    lowbat->setObjectName("lowbatgroup");
    auto* ll = new QFormLayout(lowbat);
    smsLowBat_ = new QLineEdit(lowbat);
    smsLowBat_->setObjectName("smsLowBat");
    limitEdit(smsLowBat_, {20, FieldEncoding::Ansi});
    sendBatlowCheckbox_ = new QCheckBox(lowbat);
    sendBatlowCheckbox_->setObjectName("sendBatlowCheckbox");
    ll->addRow(sendBatlowCheckbox_);
    ll->addRow(named<QLabel>("smsLowBat_label", lowbat), smsLowBat_);
    right->addWidget(lowbat);

    auto* buttons = new QGridLayout;
    // The order of the names is tied to the case numbers in the loop below: the entry at index 3
    // gets the handler of case 3. i / 2 and i % 2 place the buttons in two columns, so index 3
    // stands in the second row on the right.
    const char* names[6] = {"savelisttodevicebutton", "readphonesbutton", "clear", "csveksport", "csvimport",
                            "searchbutton"};
    for (int i = 0; i < 6; ++i) {
        auto* b = named<QPushButton>(names[i], p);
        buttons->addWidget(b, i / 2, i % 2);
        switch (i) {
        case 0: connect(b, &QPushButton::clicked, this, [this] { savelisttodevicebuttonClick(); }); break;
        case 1: connect(b, &QPushButton::clicked, this, [this] { readphonesbuttonClick(); }); break;
        case 2: connect(b, &QPushButton::clicked, this, [this] { clearClick(); }); break;
        case 3: connect(b, &QPushButton::clicked, this, [this] { csveksportClick(); }); break;
        case 4: connect(b, &QPushButton::clicked, this, [this] { csvimportClick(); }); break;
        default: connect(b, &QPushButton::clicked, this, [this] { searchbuttonClick(); }); break;
        }
    }
    right->addLayout(buttons);
    right->addStretch();
    lay->addLayout(right, 2);

    // The table is never left without a row, so there is always one to type in. plexaRowsToPage
    // keeps the same rule.
    telefonyplexa_->setRowCount(1);
    plexaButtons_->decorateRow(0);
    initPlexaRow(0, "a");
    plexaButtons_->renumber();
    return p;
}

// Empties the four data cells and sets the group. A group that is not in groupKeys_ falls back to
// "a" with index 0, which is consistent as long as "a" is the first key.
void Tokno::initPlexaRow(int row, const QString& group)
{
    for (int c = 1; c <= 4; ++c)
        setCellText(telefonyplexa_, row, c, QString());
    const int g = groupKeys_.indexOf(group);
    setCellText(telefonyplexa_, row, 3, g >= 0 ? group : QString("a"));
    // The cell carries its list index beside the text. Both have to be set together, here and in
    // setPlexaRow. The item exists at this point because setCellText has just written the cell.
    telefonyplexa_->item(row, 3)->setData(Qt::UserRole, std::max(g, 0));
}

// Shows the group as it was given, even when it is unknown; the index beside it is then -1. This
// differs from initPlexaRow, which replaces an unknown group by "a".
void Tokno::setPlexaRow(int row, const PlexaRow& r)
{
    setCellText(telefonyplexa_, row, 1, qs(r.name));
    setCellText(telefonyplexa_, row, 2, qs(r.phone));
    setCellText(telefonyplexa_, row, 3, qs(r.group));
    telefonyplexa_->item(row, 3)->setData(Qt::UserRole, groupKeys_.indexOf(qs(r.group)));
    setCellText(telefonyplexa_, row, 4, qs(r.keyFob));
}

// The values are assigned by position, so the column order 1 to 4 has to follow the order of the
// fields in PlexaRow.
PlexaRow Tokno::plexaRow(int row) const
{
    return {ss(cellText(telefonyplexa_, row, 1)), ss(cellText(telefonyplexa_, row, 2)),
            ss(cellText(telefonyplexa_, row, 3)), ss(cellText(telefonyplexa_, row, 4))};
}

int Tokno::plexaRowCount() const
{
    return telefonyplexa_->rowCount();
}

// Replaces the whole table. Repainting is off while it is rebuilt, which keeps a long list from
// flickering and saves a redraw for each row.
void Tokno::plexaRowsToPage(const std::vector<PlexaRow>& rows)
{
    telefonyplexa_->setUpdatesEnabled(false);
    // Dropping to zero rows first discards the old cells, so nothing of the former list survives
    // in rows that are used again.
    telefonyplexa_->setRowCount(0);
    // An empty list still gives one row: with no entries n is 1, and row 0 takes the initPlexaRow
    // branch below.
    const int n = std::max<int>(1, static_cast<int>(rows.size()));
    telefonyplexa_->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        plexaButtons_->decorateRow(r);
        if (r < static_cast<int>(rows.size()))
            setPlexaRow(r, rows[static_cast<size_t>(r)]);
        else
            initPlexaRow(r, "a");
    }
    plexaButtons_->renumber();
    telefonyplexa_->setUpdatesEnabled(true);
}

void Tokno::UserListToPage()
{
    // The count comes from a record and is limited before it is used as an index. A negative count
    // gives no users, one above PLEXA_MAX_USERS gives that maximum.
    const int count = std::clamp(cfg_.userCount, 0, PLEXA_MAX_USERS);
    std::vector<PlexaRow> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        rows.push_back(plexaRowFromUser(cfg_.plexaUsers[static_cast<size_t>(i)]));
    plexaRowsToPage(rows);
    telefonyplexa_->scrollToTop();
    for (int i = 0; i < 3; ++i)
        servicenumber_[i]->setText(qs(fieldAnsi(cfg_.users.entries[i].phone)));
}

// Stores the first count rows of the table. The count is limited by the table as well as by the
// record: asked for 50 with 12 rows present, it stores 12.
void Tokno::UserListFromPage(int count)
{
    count = std::clamp(count, 0, std::min(PLEXA_MAX_USERS, telefonyplexa_->rowCount()));
    // The count is set before the loop, which then writes plexaUsers up to it.
    cfg_.setUserCount(count);
    for (int r = 0; r < count; ++r)
        plexaUserFromRow(plexaRow(r), cfg_.plexaUsers[static_cast<size_t>(r)]);
    for (int i = 0; i < 3; ++i)
        putAnsi(cfg_.users.entries[i].phone, ss(servicenumber_[i]->text()), 16);
}

// Shows the eight entries. The key fob is not kept as text in the record, so it passes through
// keyFobText here and through parseKeyFob on the way back.
void Tokno::arvelPhonesToPage()
{
    for (int r = 0; r < 8; ++r) {
        const UserEntry& u = cfg_.users.entries[r];
        setCellText(telefony_, r, 0, qs(fieldAnsi(u.name)));
        setCellText(telefony_, r, 1, qs(fieldAnsi(u.phone)));
        setCellText(telefony_, r, 2, qs(fieldAnsi(u.email)));
        setCellText(telefony_, r, 3, qs(keyFobText(u.keyFob)));
    }
}

// Stores the eight rows with the same widths the cell editors allow. For eight rows phoneRows
// becomes 8 + 1 - 2 = 7.
void Tokno::pageToArvelPhones()
{
    // A cell still being edited holds its text in the editor and not in the table. Closing the
    // editor first lets the last typed value reach the cell before it is read.
    if (auto* d = qobject_cast<GridDelegate*>(telefony_->itemDelegate()))
        d->closeOpenEditor();
    for (int r = 0; r < 8; ++r) {
        UserEntry& u = cfg_.users.entries[r];
        putAnsi(u.name, ss(cellText(telefony_, r, 0)), 20);
        putAnsi(u.phone, ss(cellText(telefony_, r, 1)), 16);
        putAnsi(u.email, ss(cellText(telefony_, r, 2)), 30);
        u.keyFob = parseKeyFob(ss(cellText(telefony_, r, 3)));
    }
    // The module reads the row count of the grid as its heading row plus the entries, minus 2.
    cfg_.opt.phoneRows = static_cast<uint16_t>(telefony_->rowCount() + 1 - 2);
}

// Shows the Plexa part of the users record: three e-mail entries, the service numbers and the low
// battery message.
void Tokno::plexaEmailsToPage()
{
    auto& v = cfg_.users.plexa;
    for (int r = 0; r < 3; ++r) {
        setCellText(emails_, r, 0, qs(fieldAnsi(v.entries[r].name)));
        setCellText(emails_, r, 1, qs(fieldAnsi(v.entries[r].email)));
        const char g = v.entries[r].group;
        // Letters 'a' to 'h' become list indexes 0 to 7, so 'c' gives 2. Any other byte gives -1
        // and an empty cell, so a group that was not stored is not shown as if it had been.
        const int gi = g >= 'a' && g <= 'h' ? g - 'a' : -1;
        setCellText(emails_, r, 2, gi >= 0 ? QString(QChar(g)) : QString());
        emails_->item(r, 2)->setData(Qt::UserRole, gi);
    }
    for (int i = 0; i < 3; ++i)
        servicenumber_[i]->setText(qs(fieldAnsi(v.entries[i].phone)));
    smsLowBat_->setText(qs(fieldAnsi(v.lowBatterySms)));
    sendBatlowCheckbox_->setChecked(v.lowBatterySend != 0);
}

// Writes back what plexaEmailsToPage shows. PagesToStructs calls it only for a Plexa board.
void Tokno::pageToPlexaEmails()
{
    if (auto* d = qobject_cast<GridDelegate*>(emails_->itemDelegate()))
        d->closeOpenEditor();
    auto& v = cfg_.users.plexa;
    for (int r = 0; r < 3; ++r) {
        putAnsi(v.entries[r].name, ss(cellText(emails_, r, 0)), 20);
        putAnsi(v.entries[r].email, ss(cellText(emails_, r, 1)), 30);
        const QString g = cellText(emails_, r, 2);
        // The cell has to hold exactly one letter from 'a' to 'h'; anything else becomes 'a'. A
        // cell left empty because the stored byte was unreadable would also come out as 'a', and
        // keepUntouchedFields is there to put the stored byte back if the user did not touch it.
        v.entries[r].group = g.size() == 1 && g[0] >= 'a' && g[0] <= 'h' ? g[0].toLatin1() : 'a';
        putAnsi(v.entries[r].phone, ss(servicenumber_[r]->text()), 16);
    }
    putAnsi(v.lowBatterySms, ss(smsLowBat_->text()), 20);
    v.lowBatterySend = sendBatlowCheckbox_->isChecked() ? 1 : 0;
}

// ---- inputs ----------------------------------------------------------------------

QWidget* Tokno::buildInputsPage()
{
    // The page shows one input at a time, the one in currentInput_. The list and the two arrow
    // buttons all change it through ShowInput, which stores the input being left. The widgets hold
    // unsaved edits of that one input, while the other seven are already in cfg_.
    auto* p = namedPage("wejsciapage");
    auto* lay = new QHBoxLayout(p);

    auto* left = new QVBoxLayout;
    auto* listCaption = named<QLabel>("listawejsc_label", p);
    left->addWidget(listCaption);
    listawejsc_ = new QListWidget(p);
    listawejsc_->setObjectName("listawejsc");
    for (int i = 0; i < 8; ++i)
        listawejsc_->addItem(QString());
    left->addWidget(listawejsc_, 1);
    auto* nav = new QHBoxLayout;
    auto* prev = named<QPushButton>("previnputbutton", p);
    auto* next = named<QPushButton>("nextinputbutton", p);
    nav->addWidget(prev);
    nav->addWidget(next);
    left->addLayout(nav);
    lay->addLayout(left, 1);
    // The comparison with currentInput_ keeps a selection of the input already shown from storing
    // and reloading it. Row -1, reported when the list has no current row, is ignored.
    connect(listawejsc_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != currentInput_)
            ShowInput(row);
    });
    // The buttons stop at the first and last input and do not wrap around.
    connect(prev, &QPushButton::clicked, this, [this] {
        if (currentInput_ > 0)
            ShowInput(currentInput_ - 1);
    });
    connect(next, &QPushButton::clicked, this, [this] {
        if (currentInput_ < 7)
            ShowInput(currentInput_ + 1);
    });

    auto* mid = new QVBoxLayout;
    input_id_ = new QLabel(p);
    input_id_->setObjectName("input_id");
    input_id_->setProperty("trKey", "");
    input_id_->setStyleSheet("font-size:15px;font-weight:bold;");
    mid->addWidget(input_id_);
    auto* ht = new QHBoxLayout;
    input_hardtype_label_ = named<QLabel>("input_hardtype_label", p);
    input_hardtype_ = new QComboBox(p);
    input_hardtype_->setObjectName("input_hardtype");
    // The entries start without captions, but their positions already count: the index of an entry
    // is the value stored as hardType.
    for (int i = 0; i < 4; ++i)
        input_hardtype_->addItem(QString());
    ht->addWidget(input_hardtype_label_);
    ht->addWidget(input_hardtype_, 1);
    mid->addLayout(ht);
    // The kind is stored at once, because updateInputPanel reads it from cfg_ to choose the panel.
    // pageToInput does not write it, so without this line the choice would be lost.
    connect(input_hardtype_, &QComboBox::activated, this, [this](int i) {
        cfg_.input.inputs[currentInput_].hardType = static_cast<uint8_t>(i);
        updateInputPanel();
    });

    auto* gridStack = new QStackedWidget(p);
    gridStack->setObjectName("inputgridstack");
    // The row numbers are a contract with inputsToPage, pageToInput, copyInput and pasteInput: 0
    // name, 1 polarity, 2 type, 3 delay unit, 4 delay, 5 blocking minutes, 6 user cannot block.
    // Moving a row means changing all of them.
    wejscianew_ = new FormGrid("wejscianew", 7, p);
    wejscianew_->setSpec(0, CellSpec::text(FieldLimit{20, FieldEncoding::Utf8}));
    wejscianew_->setSpec(1, CellSpec::list(polarityKeys_));
    wejscianew_->setSpec(2, CellSpec::list(inputTypeKeys_));
    wejscianew_->setSpec(3, CellSpec::radio(timeUnitKeys_));
    // A starting range for unit 0; inputsToPage replaces it with the one for the unit of the input
    // shown.
    const SpinRange ms = delayRange(0);
    wejscianew_->setSpec(4, CellSpec::spin(ms.min, ms.max, ms.step));
    wejscianew_->setSpec(5, CellSpec::spin(0, 10000));
    wejscianew_->setSpec(6, CellSpec::check());
    wejscianew_->setMinimumWidth(380);
    connect(wejscianew_, &FormGrid::edited, this, [this](int row) {
        // Only the name renames: edits of the other rows would overwrite a violation
        // text the user wrote with the name again.
        if (row == 0)
            renameInputLive();
        // The delay's limits and step depend on the unit, so a change in row 3 gives row 4 a new
        // editor range. When the unit cell shows no entry its index is -1, and unit 0 is used.
        if (row == 3) {
            const SpinRange r = delayRange(std::max(0, wejscianew_->index(3)));
            wejscianew_->setSpec(4, CellSpec::spin(r.min, r.max, r.step));
        }
    });
    analogsettingsedit_ = named<QPushButton>("analogsettingsedit", p);
    analogsettingsedit_->setMinimumHeight(80);
    // currentAnalog_ is kept by updateInputPanel. The hook is optional; while it is unset the
    // button does nothing.
    connect(analogsettingsedit_, &QPushButton::clicked, this, [this] {
        if (openAnalogWindow)
            openAnalogWindow(currentAnalog_);
    });
    gridStack->addWidget(wejscianew_);
    gridStack->addWidget(analogsettingsedit_);
    mid->addWidget(gridStack, 1);
    auto* clip = new QHBoxLayout;
    auto* copyB = named<QPushButton>("copyinputbutton", p);
    auto* pasteB = named<QPushButton>("pasteinputbutton", p);
    clip->addWidget(copyB);
    clip->addWidget(pasteB);
    mid->addLayout(clip);
    connect(copyB, &QPushButton::clicked, this, [this] { copyInput(); });
    connect(pasteB, &QPushButton::clicked, this, [this] { pasteInput(); });
    lay->addLayout(mid, 2);

    auto* right = new QVBoxLayout;
    inViol_ = new NotifyEditor("inputs", "viol", p);
    inViol_->setObjectName("inputs_viol_box");
    inRest_ = new NotifyEditor("inputs", "rest", p);
    inRest_->setObjectName("inputs_rest_box");
    right->addWidget(inViol_);
    right->addWidget(inRest_);
    right->addStretch();
    lay->addLayout(right, 2);
    return p;
}

// Chooses what the middle of the page shows for the current input. Only indexes 6 and 7 can be
// analog; they map to analog inputs 0 and 1. The first six get no kind selector, and their stored
// kind is not considered.
void Tokno::updateInputPanel()
{
    const int n = currentInput_;
    const bool analogCapable = n >= 6;
    input_hardtype_->setVisible(analogCapable);
    input_hardtype_label_->setVisible(analogCapable);
    if (analogCapable)
        currentAnalog_ = n - 6;
    const uint8_t hard = cfg_.input.inputs[n].hardType;
    // A stored kind of 4 or more matches no entry, so the box is left without a selection rather
    // than showing a wrong one.
    if (analogCapable)
        input_hardtype_->setCurrentIndex(hard < 4 ? hard : -1);
    // The cast relies on wejscianew_ sitting directly in the stacked widget, which became its
    // parent in addWidget. Wrapping the grid in another container would break this. Kinds 2 and 3
    // show the button for the analog settings, the others the grid.
    auto* stack = static_cast<QStackedWidget*>(wejscianew_->parentWidget());
    stack->setCurrentWidget(analogCapable && (hard == 2 || hard == 3) ? static_cast<QWidget*>(analogsettingsedit_)
                                                                      : wejscianew_);
}

// Loads one input into the widgets and does not store what they held before. Callers have to set
// currentInput_ to n first, as updateInputPanel works from that member.
void Tokno::inputsToPage(int n)
{
    const InputEntry& in = cfg_.input.inputs[n];
    const QString name = qs(fieldUtf8(in.name));
    wejscianew_->setText(0, name);
    wejscianew_->setIndex(1, in.polarity);
    wejscianew_->setIndex(2, in.type);
    wejscianew_->setIndex(3, in.delayUnit);
    // The range goes in before the number, so that the delay is shown against the limits of its
    // own unit and not those of the input shown before.
    const SpinRange r = delayRange(in.delayUnit);
    wejscianew_->setSpec(4, CellSpec::spin(r.min, r.max, r.step));
    wejscianew_->setNumber(4, in.delayTime);
    wejscianew_->setNumber(5, in.blockMinutes);
    wejscianew_->setChecked(6, in.userCannotBlock != 0);
    inViol_->NotifyToGrids(in.onViolation);
    inRest_->NotifyToGrids(in.onRestore);
    // The label reads as the input's line in the list, shown or renamed alike.
    input_id_->setText(qs(inputListLine(n, ss(name))));
    // Signals are blocked because this only moves the mark in the list; it is not a choice by the
    // user and should not start ShowInput.
    listawejsc_->blockSignals(true);
    listawejsc_->setCurrentRow(n);
    listawejsc_->blockSignals(false);
    updateInputPanel();
}

// The reverse of inputsToPage. The open cell editor is closed first, so that a value still being
// typed is included. The input kind is not written here, as its combo box stores it directly.
void Tokno::pageToInput(int n)
{
    wejscianew_->closeCellEditor();
    InputEntry& in = cfg_.input.inputs[n];
    putUtf8(in.name, ss(wejscianew_->text(0)), 20);
    // A cell that shows no entry of its list ("????") keeps the stored value.
    if (wejscianew_->index(1) >= 0)
        in.polarity = static_cast<uint8_t>(wejscianew_->index(1));
    if (wejscianew_->index(2) >= 0)
        in.type = static_cast<uint16_t>(wejscianew_->index(2));
    if (wejscianew_->index(3) >= 0)
        in.delayUnit = static_cast<uint8_t>(wejscianew_->index(3));
    in.delayTime = static_cast<uint32_t>(std::max(0, wejscianew_->number(4)));
    // Repeats the limits of the spin cell, so the record stays within 0 to 10000 and the cast to
    // 16 bits cannot overflow.
    in.blockMinutes = static_cast<uint16_t>(std::clamp(wejscianew_->number(5), 0, 10000));
    in.userCannotBlock = wejscianew_->checked(6) ? 1 : 0;
    inViol_->GridsToNotify(in.onViolation);
    inRest_->GridsToNotify(in.onRestore);
}

// Moves the page to another input; a number outside 0 to 7 changes nothing.
void Tokno::ShowInput(int n)
{
    if (n < 0 || n > 7)
        return;
    // The order is essential: store under the old number, change the number, then load. With
    // currentInput_ changed first, the values still on the page would be written into the new
    // input.
    pageToInput(currentInput_);
    currentInput_ = n;
    inputsToPage(n);
}

// Follows the name while it is edited and rewrites the violation message to match. This replaces a
// message the user wrote, which is why it is called for edits of the name row only. The record
// itself is updated later by pageToInput.
void Tokno::renameInputLive()
{
    showInputName();
    const int n = currentInput_;
    inViol_->setMessageText(qs(violationTextFor(n, ss(wejscianew_->text(0)))));
}

// Takes the name from the grid and not from cfg_, which still has the old one during an edit. The
// heading, the list and the online page are changed together so that they cannot disagree.
void Tokno::showInputName()
{
    const int n = currentInput_;
    const std::string name = ss(wejscianew_->text(0));
    const QString line = qs(inputListLine(n, name));
    input_id_->setText(line);
    listawejsc_->item(n)->setText(line);
    if (online_wejscia_)
        setCellText(online_wejscia_, n, 1, qs(name));
}

// Refreshes the names of all eight inputs from cfg_. An edit of the current input that is not
// stored yet would not appear, unlike with showInputName.
void Tokno::rebuildInputList()
{
    listawejsc_->blockSignals(true);
    for (int i = 0; i < 8; ++i) {
        const std::string name = fieldUtf8(cfg_.input.inputs[i].name);
        listawejsc_->item(i)->setText(qs(inputListLine(i, name)));
        if (online_wejscia_)
            setCellText(online_wejscia_, i, 1, qs(name));
    }
    listawejsc_->blockSignals(false);
}

// Copies what the page shows, including edits not yet stored in cfg_. The input kind and the check
// in row 6 are not part of the copy, so a paste leaves those of the target as they are.
void Tokno::copyInput()
{
    wejscianew_->closeCellEditor();
    InputClipboard c;
    c.name = ss(wejscianew_->text(0));
    c.polarity = wejscianew_->index(1);
    c.type = wejscianew_->index(2);
    // A unit cell without a valid entry counts as unit 0, because pasteInput passes this value to
    // delayRange. Polarity and type may stay -1.
    c.delayUnit = std::max(0, wejscianew_->index(3));
    c.delayTime = static_cast<uint32_t>(std::max(0, wejscianew_->number(4)));
    c.blockMinutes = static_cast<uint16_t>(std::clamp(wejscianew_->number(5), 0, 10000));
    inViol_->GridsToNotify(c.onViolation);
    inRest_->GridsToNotify(c.onRestore);
    inputClipboard_ = c;
}

// Fills the widgets only; the record changes when pageToInput next runs. With nothing copied yet
// it does nothing. The clipboard is kept, so one input can be pasted into several others.
void Tokno::pasteInput()
{
    if (!inputClipboard_)
        return;
    const InputClipboard& c = *inputClipboard_;
    wejscianew_->closeCellEditor();
    wejscianew_->setText(0, qs(c.name));
    wejscianew_->setIndex(1, c.polarity);
    wejscianew_->setIndex(2, c.type);
    wejscianew_->setIndex(3, c.delayUnit);
    // As when an input is loaded, the range of the copied unit is set before the copied delay.
    const SpinRange r = delayRange(c.delayUnit);
    wejscianew_->setSpec(4, CellSpec::spin(r.min, r.max, r.step));
    wejscianew_->setNumber(4, c.delayTime);
    wejscianew_->setNumber(5, c.blockMinutes);
    inViol_->NotifyToGrids(c.onViolation);
    inRest_->NotifyToGrids(c.onRestore);
}

// ---- outputs ---------------------------------------------------------------------

QWidget* Tokno::buildOutputsPage()
{
    // Built like the inputs page: one output at a time, the one in currentOutput_, with the list
    // and both buttons going through ShowOutput. The sources, the telephone checks and the
    // notifications all belong to the output shown.
    auto* p = namedPage("wyjsciapage");
    auto* lay = new QHBoxLayout(p);

    auto* left = new QVBoxLayout;
    left->addWidget(named<QLabel>("listawyjsc_label", p));
    listawyjsc_ = new QListWidget(p);
    listawyjsc_->setObjectName("listawyjsc");
    for (int i = 0; i < 4; ++i)
        listawyjsc_->addItem(QString());
    // Four outputs need little height: the control sources fill the column below them, so
    // that the page fits a laptop screen without scrolling sideways.
    listawyjsc_->setMaximumHeight(4 * 24 + 8);
    left->addWidget(listawyjsc_);
    auto* nav = new QHBoxLayout;
    auto* up = named<QPushButton>("outsup", p);
    auto* down = named<QPushButton>("outsdown", p);
    nav->addWidget(up);
    nav->addWidget(down);
    left->addLayout(nav);
    left->addWidget(named<QLabel>("newoutcheck_label", p));
    newoutcheck_ = new QListWidget(p);
    newoutcheck_->setObjectName("newoutcheck");
    // The position of an item is its bit in controlSources, so the captions may change but not the
    // order. Leaving out the selectable flag makes the list a set of check boxes with no marked
    // row.
    for (int i = 0; i < 21; ++i) {
        auto* it = new QListWidgetItem(newoutcheck_);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    left->addWidget(newoutcheck_, 1);
    lay->addLayout(left, 1);
    // As wide as its longest caption in the language shown, so that no source is cut.
    languageHooks.push_back([this] { fitWidthToItems(newoutcheck_); });
    connect(listawyjsc_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != currentOutput_)
            ShowOutput(row);
    });
    connect(up, &QPushButton::clicked, this, [this] {
        if (currentOutput_ > 0)
            ShowOutput(currentOutput_ - 1);
    });
    connect(down, &QPushButton::clicked, this, [this] {
        if (currentOutput_ < 3)
            ShowOutput(currentOutput_ + 1);
    });

    auto* mid = new QVBoxLayout;
    panelwyjscia_ = new QLabel(p);
    panelwyjscia_->setObjectName("panelwyjscia");
    panelwyjscia_->setProperty("trKey", "");
    panelwyjscia_->setStyleSheet("font-size:15px;font-weight:bold;");
    mid->addWidget(panelwyjscia_);
    // Row numbers are shared with outputsToPage and pageToOutput: 0 name, 1 polarity, 2 mode, 3 on
    // time, 4 and 5 the SMS texts, 6 SMS code required, 7 and 8 the DTMF codes, 9 confirmation by
    // SMS.
    newwyjscia_ = new FormGrid("newwyjscia", 10, p);
    newwyjscia_->setSpec(0, CellSpec::text(FieldLimit{20, FieldEncoding::Utf8}));
    newwyjscia_->setSpec(1, CellSpec::list(outPolarityKeys_));
    newwyjscia_->setSpec(2, CellSpec::list(outModeKeys_));
    newwyjscia_->setSpec(3, CellSpec::spin(0, 16777215));
    newwyjscia_->setSpec(4, CellSpec::text(20));
    newwyjscia_->setSpec(5, CellSpec::text(20));
    newwyjscia_->setSpec(6, CellSpec::check());
    newwyjscia_->setSpec(7, CellSpec::text(4));
    newwyjscia_->setSpec(8, CellSpec::text(4));
    newwyjscia_->setSpec(9, CellSpec::check());
    // A stored polarity or mode outside its list shows as blank here. pageToOutput then finds a
    // negative index and keeps the stored value.
    newwyjscia_->setOutOfRangeText(1, QString());
    newwyjscia_->setOutOfRangeText(2, QString());
    newwyjscia_->item(0, 0)->setForeground(Qt::white);
    newwyjscia_->item(0, 0)->setBackground(QColor(0, 0, 160));
    newwyjscia_->setMinimumWidth(380);
    connect(newwyjscia_, &FormGrid::edited, this, [this](int row) {
        if (row == 0)
            renameOutputLive();
    });
    mid->addWidget(newwyjscia_, 1);

    auto* clipBox = new QGroupBox(p);
    clipBox->setObjectName("telclipgroup");
    auto* cl = new QVBoxLayout(clipBox);
    // One row of nine checks, where column k stands for bit k of clipPhones. The last column is
    // sized to its heading, while the other eight share the remaining width.
    telclip_ = new QTableWidget(1, 9, clipBox);
    telclip_->setObjectName("telclip");
    telclip_->verticalHeader()->hide();
    telclip_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    telclip_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    telclip_->setSelectionMode(QAbstractItemView::NoSelection);
    for (int k = 0; k < 9; ++k)
        setCellChecked(telclip_, 0, k, false);
    telclip_->setHorizontalHeaderItem(8, new QTableWidgetItem);
    telclip_->horizontalHeader()->setSectionResizeMode(8, QHeaderView::ResizeToContents);
    telclip_->setFixedHeight(60);
    cl->addWidget(telclip_);
    outtimer1check_ = new QCheckBox(clipBox);
    outtimer1check_->setObjectName("outtimer1check");
    cl->addWidget(outtimer1check_);
    mid->addWidget(clipBox);
    lay->addLayout(mid, 2);

    auto* right = new QVBoxLayout;
    outOn_ = new NotifyEditor("outputs", "on", p);
    outOn_->setObjectName("outputs_on_box");
    outOff_ = new NotifyEditor("outputs", "off", p);
    outOff_->setObjectName("outputs_off_box");
    right->addWidget(outOn_);
    right->addWidget(outOff_);
    right->addStretch();
    lay->addLayout(right, 2);
    return p;
}

// Loads one output into the widgets without storing what they held before; ShowOutput takes care
// of that.
void Tokno::outputsToPage(int n)
{
    const OutEntry& o = cfg_.out.outputs[n];
    const QString name = qs(fieldUtf8(o.name));
    newwyjscia_->setText(0, name);
    newwyjscia_->setIndex(1, o.polarity);
    newwyjscia_->setIndex(2, o.mode);
    newwyjscia_->setNumber(3, o.onTime);
    newwyjscia_->setText(4, qs(fieldAnsi(o.smsOnText)));
    newwyjscia_->setText(5, qs(fieldAnsi(o.smsOffText)));
    newwyjscia_->setChecked(6, o.smsCodeRequired != 0);
    newwyjscia_->setText(7, qs(fieldAnsi(o.dtmfOn)));
    newwyjscia_->setText(8, qs(fieldAnsi(o.dtmfOff)));
    newwyjscia_->setChecked(9, o.confirmClipBySms != 0);
    // Each bit becomes one check: a value of 0x0105 ticks columns 0, 2 and 8. The sources below
    // are unpacked the same way from 21 bits.
    for (int k = 0; k < 9; ++k)
        setCellChecked(telclip_, 0, k, (o.clipPhones >> k) & 1);
    for (int i = 0; i < 21; ++i)
        newoutcheck_->item(i)->setCheckState((o.controlSources >> i) & 1 ? Qt::Checked : Qt::Unchecked);
    outtimer1check_->setChecked(o.clipByTimer1 != 0);
    outOn_->NotifyToGrids(o.onSwitchOn);
    outOff_->NotifyToGrids(o.onSwitchOff);
    panelwyjscia_->setText(qs(outputListLine(n, ss(name))));
    listawyjsc_->blockSignals(true);
    listawyjsc_->setCurrentRow(n);
    listawyjsc_->blockSignals(false);
}

// The reverse of outputsToPage, with the open cell editor closed first so that the value being
// typed counts.
void Tokno::pageToOutput(int n)
{
    newwyjscia_->closeCellEditor();
    OutEntry& o = cfg_.out.outputs[n];
    putUtf8(o.name, ss(newwyjscia_->text(0)), 20);
    if (newwyjscia_->index(1) >= 0)
        o.polarity = static_cast<uint8_t>(newwyjscia_->index(1));
    if (newwyjscia_->index(2) >= 0)
        o.mode = static_cast<uint8_t>(newwyjscia_->index(2));
    // The same limits as the spin cell, so the stored time does not go above 16777215 or below 0.
    o.onTime = std::clamp(newwyjscia_->number(3), 0, 16777215);
    putAnsi(o.smsOnText, ss(newwyjscia_->text(4)), 20);
    putAnsi(o.smsOffText, ss(newwyjscia_->text(5)), 20);
    o.smsCodeRequired = newwyjscia_->checked(6) ? 1 : 0;
    putAnsi(o.dtmfOn, ss(newwyjscia_->text(7)), 4);
    putAnsi(o.dtmfOff, ss(newwyjscia_->text(8)), 4);
    o.confirmClipBySms = newwyjscia_->checked(9) ? 1 : 0;
    // The mask is built from zero, so it holds just the bits that have a check box. Ticks in
    // columns 0 and 4 give 1 + 16 = 17.
    uint16_t clip = 0;
    for (int k = 0; k < 9; ++k)
        if (cellChecked(telclip_, 0, k))
            clip |= static_cast<uint16_t>(1u << k);
    o.clipPhones = clip;
    // A 32-bit mask is needed, as the 21 sources do not fit in 16 bits.
    uint32_t sources = 0;
    for (int i = 0; i < 21; ++i)
        if (newoutcheck_->item(i)->checkState() == Qt::Checked)
            sources |= 1u << i;
    o.controlSources = sources;
    o.clipByTimer1 = outtimer1check_->isChecked() ? 1 : 0;
    outOn_->GridsToNotify(o.onSwitchOn);
    outOff_->GridsToNotify(o.onSwitchOff);
}

void Tokno::ShowOutput(int n)
{
    if (n < 0 || n > 3)
        return;
    // As with the inputs, the page is stored under the old number before currentOutput_ changes.
    pageToOutput(currentOutput_);
    currentOutput_ = n;
    outputsToPage(n);
}

// Carries the name being edited into the heading, the list and the online page. Unlike a renamed
// input, it leaves the notification texts alone.
void Tokno::renameOutputLive()
{
    const int n = currentOutput_;
    const std::string name = ss(newwyjscia_->text(0));
    const QString line = qs(outputListLine(n, name));
    panelwyjscia_->setText(line);
    listawyjsc_->item(n)->setText(line);
    if (online_wyjscia_)
        setCellText(online_wyjscia_, n, 1, qs(name));
}

// Takes all four names from cfg_, so it belongs after a load and not in the middle of an edit.
void Tokno::rebuildOutputList()
{
    listawyjsc_->blockSignals(true);
    for (int i = 0; i < 4; ++i) {
        const std::string name = fieldUtf8(cfg_.out.outputs[i].name);
        listawyjsc_->item(i)->setText(qs(outputListLine(i, name)));
        if (online_wyjscia_)
            setCellText(online_wyjscia_, i, 1, qs(name));
    }
    listawyjsc_->blockSignals(false);
}

// ---- whole-configuration passes ---------------------------------------------------

void Tokno::PagesToStructs()
{
    // Collects the pages into cfg_. Only the current input and output have to be read, because
    // ShowInput and ShowOutput stored the others when the user left them.
    wejscianew_->closeCellEditor();
    newwyjscia_->closeCellEditor();
    pageToSim();
    pageToInput(currentInput_);
    pageToOutput(currentOutput_);
    // Only the page of the connected kind of board is read, so the other tab cannot write its
    // values into the users record.
    if (cfg_.boardType == BoardPlexa)
        pageToPlexaEmails();
    else
        pageToArvelPhones();
    // Further pages register their own pair of functions here. Either one may be missing, hence
    // the test before the call.
    for (auto& c : converters_)
        if (c.pagesToStructs)
            c.pagesToStructs();
    // The input kind of inputs 7 and 8 travels to the module in the analog records too.
    cfg_.aninp.entries[0].inputKind = cfg_.input.inputs[6].hardType;
    cfg_.aninp.entries[1].inputKind = cfg_.input.inputs[7].hardType;
    // This has to be the last step, since it works on the complete collected records. It gets the
    // records as stored and as the untouched pages gave them back, and restores fields the user
    // left alone. During holdShownRecords heldStored_ is empty and the step is skipped.
    if (!heldStored_.empty())
        keepUntouchedFields(cfg_, heldStored_, heldShown_);
}

namespace {
// Collecting the pages only to learn what they give back untouched: nothing is asked or told.
class SilentPrompter : public Prompter {
public:
    // Each question gets the refusing answer: no, cancel or an empty text. Code that asks during
    // the trial collection is therefore never told to go ahead.
    bool question(QWidget*, const QString&, const QString&) override { return false; }
    bool questionWithList(QWidget*, const QString&, const QString&, const QString&, const QStringList&,
                          const QString&) override
    {
        return false;
    }
    void error(QWidget*, const QString&, const QString&) override {}
    void information(QWidget*, const QString&, const QString&) override {}
    SaveAnswer askSave(QWidget*, const QString&, const QString&) override { return SaveAnswer::Cancel; }
    bool errorOkCancel(QWidget*, const QString&, const QString&) override { return false; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString askText(QWidget*, const QString&, const QString&) override { return {}; }
};
} // namespace

// A trial run: the freshly filled pages are collected once, the result is kept as heldShown_, and
// cfg_ is put back as it was. Some controls cannot show every stored value, so the collected
// records can differ from the stored ones with no edit made; this records that difference.
void Tokno::holdShownRecords()
{
    const RecordSnapshot stored = snapshotRecords(cfg_);
    // The old snapshots have to go before PagesToStructs runs, or it would restore fields from the
    // previous configuration and falsify the result.
    dropHeldRecords();
    {
        // The prompter and the beep are replaced for the trial run and put back right after it, so
        // that loading a configuration neither asks nor sounds. PagesToStructs has to stay between
        // the two exchanges.
        std::shared_ptr<Prompter> prompter = std::exchange(prompter_, std::make_shared<SilentPrompter>());
        auto hook = std::exchange(beepHook, [](BeepKind) {});
        PagesToStructs();
        prompter_ = std::move(prompter);
        beepHook = std::move(hook);
    }
    heldShown_ = snapshotRecords(cfg_);
    // The trial run has overwritten cfg_. The stored bytes return here, after the collected ones
    // have been saved in heldShown_.
    restoreRecords(cfg_, stored);
    // Set last, as a filled heldStored_ is what switches on the restoring step in PagesToStructs.
    heldStored_ = stored;
}

// Both snapshots are dropped together, since one is of no use without the other. Until new ones
// are taken, PagesToStructs stores exactly what the pages give.
void Tokno::dropHeldRecords()
{
    heldStored_ = {};
    heldShown_ = {};
}

// Shows a whole configuration and then takes the snapshots that PagesToStructs needs. It replaces
// whatever the pages held, so edits that should be kept have to be collected before it is called.
void Tokno::StructsToPages()
{
    simToPage();
    // Keeps the nine bits that have a check box: 0xFE05 becomes 0x0005. It comes before the
    // snapshot, so the dropped bits are not brought back later as untouched.
    for (auto& o : cfg_.out.outputs)
        o.clipPhones &= 0x01FF;
    arvelPhonesToPage();
    plexaEmailsToPage();
    for (auto& c : converters_)
        if (c.structsToPages)
            c.structsToPages();
    // The lists are named from cfg_ for all inputs and outputs; inputsToPage and outputsToPage
    // write only the heading of the one they show.
    rebuildInputList();
    rebuildOutputList();
    // The numbers are set directly and not through ShowInput and ShowOutput. Those would first
    // store the page, and it still holds values of the previous configuration, which would end up
    // in the new one.
    currentInput_ = 0;
    currentOutput_ = 0;
    inputsToPage(0);
    outputsToPage(0);
    // Comes before holdShownRecords, so that the snapshots are taken after the renumbering.
    ScreenToEditorNumbering(cfg_.screen);
    // What the pages give back untouched is known now: fields the user leaves alone
    // keep their stored bytes, whatever the controls can show.
    holdShownRecords();
    // The logic page keeps the rules it shows and stores them again with PagesToStructs.
    cfg_.logBin.ruleCount = 0;
}

} // namespace arvel

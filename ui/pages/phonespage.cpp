// The telephone page of both boards and the Plexa list's rows.
#include "phonespage.h"
#include "widgetmaker.h"

#include "ui/fieldlimit.h"
#include "ui/fieldmarks.h"
#include "ui/formgrid.h"
#include "ui/rowbuttons.h"
#include "ui/translate.h"

#include "model/board.h"
#include "formats/settingsfile.h"
#include "model/recordtext.h"
#include "qt/qtstring.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace arvel {

namespace {

CellSpec phoneCell()
{
    CellSpec s = CellSpec::text(static_cast<int>(PHONE_MAX_CHARS));
    s.filter = phoneFilter;
    return s;
}

// A field of the users' record's entry `row`, as the schema names it.
std::string entryField(int row, const char* field)
{
    return "UsersStruct.entries[" + std::to_string(row) + "]." + field;
}

QWidget* namedPage(const QString& name)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    return w;
}

} // namespace

PhonesPage::PhonesPage(Configuration& cfg, QWidget* parent) : QWidget(parent), cfg_(cfg)
{
    setObjectName("numerypage");
    auto* p = this;
    auto* lay = new QVBoxLayout(p);
    phoneTabs_ = new QTabWidget(p);
    phoneTabs_->setObjectName("phonetabs");
    arvelpage_ = buildArvelPhones();
    plexapage_ = buildPlexaPhones();
    phoneTabs_->addTab(arvelpage_, boardOf(BoardArvel).name);
    phoneTabs_->addTab(plexapage_, boardOf(BoardPlexa).name);
    lay->addWidget(phoneTabs_, 3);
    auto* notesBox = new QGroupBox(p);
    notesBox->setObjectName("infogroup");
    auto* nl = new QVBoxLayout(notesBox);
    infomemo_ = new QPlainTextEdit(notesBox);
    infomemo_->setObjectName("infomemo");
    limitText(infomemo_, {static_cast<int>(TVK_NOTES_SIZE) - 1, FieldEncoding::Utf8});
    nl->addWidget(infomemo_);
    lay->addWidget(notesBox, 1);
}

QWidget* PhonesPage::buildArvelPhones()
{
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
            CellSpec s = CellSpec::text(6);
            s.filter = [](const QString& t) { return toQString(filterKeyFobTyped(toStdString(t))); };
            s.onLeave = [](const QString& t) { return toQString(keyFobCellLeft(toStdString(t))); };
            return s;
        }
        }
    });
    markCells(telefony_, [](int row, int c) { return c == 2 ? entryField(row, "email") : std::string(); });
    connect(telefony_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0)
            emit phoneRowSelected(row);
    });
    lay->addWidget(telefony_);
    return p;
}

QWidget* PhonesPage::buildPlexaPhones()
{
    auto* p = namedPage("plexapage");
    auto* lay = new QHBoxLayout(p);

    auto* left = new QVBoxLayout;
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
            s.filter = [](const QString& t) { return toQString(filterKeyFobTyped(toStdString(t))); };
            s.onLeave = [](const QString& t) { return toQString(keyFobCellLeft(toStdString(t))); };
            return s;
        }
        default: return CellSpec::readOnly();
        }
    });
    plexaButtons_ = new RowButtons(telefonyplexa_, 0, 5, 6, PLEXA_MAX_USERS);
    plexaButtons_->initRow = [this](int row, int from) {
        initPlexaRow(row, cellText(telefonyplexa_, from, 3));
        telefonyplexa_->setCurrentCell(row, 1);
    };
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
    installEditors(emails_, [groups](int, int c) {
        if (c == 2)
            return CellSpec::list(groups);
        // The name keeps 20 bytes, the address 30.
        return CellSpec::text(c == 0 ? 20 : 30);
    });
    markCells(emails_, [](int row, int c) { return c == 1 ? entryField(row, "email") : std::string(); });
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
    const char* names[6] = {"savelisttodevicebutton", "readphonesbutton", "clear", "csveksport", "csvimport",
                            "searchbutton"};
    for (int i = 0; i < 6; ++i) {
        auto* b = named<QPushButton>(names[i], p);
        buttons->addWidget(b, i / 2, i % 2);
        switch (i) {
        case 0: connect(b, &QPushButton::clicked, this, &PhonesPage::saveListToModule); break;
        case 1: connect(b, &QPushButton::clicked, this, &PhonesPage::readListFromModule); break;
        case 2: connect(b, &QPushButton::clicked, this, &PhonesPage::clearListAsked); break;
        case 3: connect(b, &QPushButton::clicked, this, &PhonesPage::exportListAsked); break;
        case 4: connect(b, &QPushButton::clicked, this, &PhonesPage::importListAsked); break;
        default: connect(b, &QPushButton::clicked, this, &PhonesPage::findInListAsked); break;
        }
    }
    right->addLayout(buttons);
    right->addStretch();
    lay->addLayout(right, 2);

    clearList();
    return p;
}

void PhonesPage::clearList()
{
    telefonyplexa_->setRowCount(1);
    plexaButtons_->decorateRow(0);
    initPlexaRow(0, "a");
    plexaButtons_->renumber();
}

void PhonesPage::initPlexaRow(int row, const QString& group)
{
    for (int c = 1; c <= 4; ++c)
        setCellText(telefonyplexa_, row, c, QString());
    const int g = groupKeys_.indexOf(group);
    setCellText(telefonyplexa_, row, 3, g >= 0 ? group : QString("a"));
    telefonyplexa_->item(row, 3)->setData(Qt::UserRole, std::max(g, 0));
}

void PhonesPage::setPlexaRow(int row, const PlexaRow& r)
{
    setCellText(telefonyplexa_, row, 1, toQString(r.name));
    setCellText(telefonyplexa_, row, 2, toQString(r.phone));
    setCellText(telefonyplexa_, row, 3, toQString(r.group));
    telefonyplexa_->item(row, 3)->setData(Qt::UserRole, groupKeys_.indexOf(toQString(r.group)));
    setCellText(telefonyplexa_, row, 4, toQString(r.keyFob));
}

PlexaRow PhonesPage::plexaRow(int row) const
{
    return {toStdString(cellText(telefonyplexa_, row, 1)), toStdString(cellText(telefonyplexa_, row, 2)),
            toStdString(cellText(telefonyplexa_, row, 3)), toStdString(cellText(telefonyplexa_, row, 4))};
}

int PhonesPage::listRowCount() const
{
    return telefonyplexa_->rowCount();
}

std::vector<PlexaRow> PhonesPage::listRows() const
{
    std::vector<PlexaRow> rows;
    for (int r = 0; r < telefonyplexa_->rowCount(); ++r)
        rows.push_back(plexaRow(r));
    return rows;
}

void PhonesPage::closeListEditor()
{
    if (auto* d = qobject_cast<GridDelegate*>(telefonyplexa_->itemDelegate()))
        d->closeOpenEditor();
}

bool PhonesPage::selectListRow(const QString& text)
{
    for (int r = 0; r < telefonyplexa_->rowCount(); ++r)
        for (int c = 1; c <= 4; ++c)
            if (cellText(telefonyplexa_, r, c).contains(text, Qt::CaseInsensitive)) {
                telefonyplexa_->scrollToItem(telefonyplexa_->item(r, c), QAbstractItemView::PositionAtCenter);
                telefonyplexa_->selectRow(r);
                return true;
            }
    return false;
}

void PhonesPage::showListRows(const std::vector<PlexaRow>& rows)
{
    telefonyplexa_->setUpdatesEnabled(false);
    telefonyplexa_->setRowCount(0);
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

void PhonesPage::userListToPage()
{
    const int count = std::clamp(cfg_.userCount, 0, PLEXA_MAX_USERS);
    std::vector<PlexaRow> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        rows.push_back(plexaRowFromUser(cfg_.plexaUsers[static_cast<size_t>(i)]));
    showListRows(rows);
    telefonyplexa_->scrollToTop();
    for (int i = 0; i < 3; ++i)
        servicenumber_[i]->setText(toQString(fieldAnsi(cfg_.users.entries[i].phone)));
}

void PhonesPage::userListFromPage(int count)
{
    count = std::clamp(count, 0, std::min(PLEXA_MAX_USERS, telefonyplexa_->rowCount()));
    cfg_.setUserCount(count);
    for (int r = 0; r < count; ++r)
        plexaUserFromRow(plexaRow(r), cfg_.plexaUsers[static_cast<size_t>(r)]);
    for (int i = 0; i < 3; ++i)
        putAnsi(cfg_.users.entries[i].phone, toStdString(servicenumber_[i]->text()), 16);
}

void PhonesPage::arvelPhonesToPage()
{
    for (int r = 0; r < 8; ++r) {
        const UserEntry& u = cfg_.users.entries[r];
        setCellText(telefony_, r, 0, toQString(fieldAnsi(u.name)));
        setCellText(telefony_, r, 1, toQString(fieldAnsi(u.phone)));
        setCellText(telefony_, r, 2, toQString(fieldAnsi(u.email)));
        setCellText(telefony_, r, 3, toQString(keyFobText(u.keyFob)));
    }
}

void PhonesPage::pageToArvelPhones()
{
    if (auto* d = qobject_cast<GridDelegate*>(telefony_->itemDelegate()))
        d->closeOpenEditor();
    for (int r = 0; r < 8; ++r) {
        UserEntry& u = cfg_.users.entries[r];
        putAnsi(u.name, toStdString(cellText(telefony_, r, 0)), 20);
        putAnsi(u.phone, toStdString(cellText(telefony_, r, 1)), 16);
        putAnsi(u.email, toStdString(cellText(telefony_, r, 2)), 30);
        u.keyFob = parseKeyFob(toStdString(cellText(telefony_, r, 3)));
    }
    // The module reads the row count of the grid as its heading row plus the entries, minus 2.
    cfg_.opt.phoneRows = static_cast<uint16_t>(telefony_->rowCount() + 1 - 2);
}

void PhonesPage::plexaEmailsToPage()
{
    auto& v = cfg_.users.plexa;
    for (int r = 0; r < 3; ++r) {
        setCellText(emails_, r, 0, toQString(fieldAnsi(v.entries[r].name)));
        setCellText(emails_, r, 1, toQString(fieldAnsi(v.entries[r].email)));
        const char g = v.entries[r].group;
        const int gi = g >= 'a' && g <= 'h' ? g - 'a' : -1;
        setCellText(emails_, r, 2, gi >= 0 ? QString(QChar(g)) : QString());
        emails_->item(r, 2)->setData(Qt::UserRole, gi);
    }
    for (int i = 0; i < 3; ++i)
        servicenumber_[i]->setText(toQString(fieldAnsi(v.entries[i].phone)));
    smsLowBat_->setText(toQString(fieldAnsi(v.lowBatterySms)));
    sendBatlowCheckbox_->setChecked(v.lowBatterySend != 0);
}

void PhonesPage::pageToPlexaEmails()
{
    if (auto* d = qobject_cast<GridDelegate*>(emails_->itemDelegate()))
        d->closeOpenEditor();
    auto& v = cfg_.users.plexa;
    for (int r = 0; r < 3; ++r) {
        putAnsi(v.entries[r].name, toStdString(cellText(emails_, r, 0)), 20);
        putAnsi(v.entries[r].email, toStdString(cellText(emails_, r, 1)), 30);
        const QString g = cellText(emails_, r, 2);
        v.entries[r].group = g.size() == 1 && g[0] >= 'a' && g[0] <= 'h' ? g[0].toLatin1() : 'a';
        putAnsi(v.entries[r].phone, toStdString(servicenumber_[r]->text()), 16);
    }
    putAnsi(v.lowBatterySms, toStdString(smsLowBat_->text()), 20);
    v.lowBatterySend = sendBatlowCheckbox_->isChecked() ? 1 : 0;
}

void PhonesPage::structsToPages()
{
    arvelPhonesToPage();
    plexaEmailsToPage();
}

void PhonesPage::pagesToStructs()
{
    if (boardOf(cfg_.boardType).userList)
        pageToPlexaEmails();
    else
        pageToArvelPhones();
}

void PhonesPage::setBoard(int board)
{
    const Board& b = boardOf(board);
    if (b.groups) {
        // Rows without a valid group get "a"; a group that came with the file stays.
        for (int r = 0; r < emails_->rowCount(); ++r) {
            const QString g = cellText(emails_, r, 2);
            if (g.size() != 1 || g[0] < 'a' || g[0] > 'h') {
                setCellText(emails_, r, 2, "a");
                emails_->item(r, 2)->setData(Qt::UserRole, 0);
            }
        }
    }
    phoneTabs_->setTabVisible(phoneTabs_->indexOf(arvelpage_), !b.userList);
    phoneTabs_->setTabVisible(phoneTabs_->indexOf(plexapage_), b.userList);
    phoneTabs_->setCurrentWidget(b.userList ? plexapage_ : arvelpage_);
}

} // namespace arvel

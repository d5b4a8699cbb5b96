/*
 * Shows the site registry in a window: a table that can be searched, sorted and narrowed to a
 * group, beside the details, backups and event history of one site. refresh reads the registry
 * into SitesModel, then restores the group and the selection; a change of selection leads to
 * showSelected, which fills the right-hand side. Edits, imports and group changes go to the
 * registry first, and the view is read again after they succeed. Remote work, pairing and jobs
 * leave the window as signals. shownId_ carries the current site across model resets, and
 * retranslate ends most updates by renewing texts, counts and buttons.
 */
#include "siteswindow.h"
#include "backupchoice.h"

#include "ui/fieldlimit.h"
#include "rules/pagerules.h"
#include "ui/listwidth.h"
#include "ui/prompter.h"
#include "ui/secretedit.h"
#include "ui/translate.h"

#include "storage/backups.h"
#include "model/board.h"
#include "storage/settingsfile_io.h"
#include "storage/fileio.h"
#include "model/recordtext.h"
#include "translation/translations.h"
#include "formats/usercsv.h"
#include "events/eventdecoder.h"
#include "sites/search.h"
#include "sites/sitecsv.h"
#include "storage/filepath.h"
#include "qt/qtstring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace arvel {

using sites::Site;

namespace {


// A board number that is not known gives an empty text.
QString boardName(int board)
{
    const Board* b = knownBoard(board);
    return b ? QString(b->name) : QString();
}
// Versions are kept in tenths: 25 is shown as "2.5", and 0 as an empty cell.
QString versionText(int v) { return v ? QString::number(v / 10.0, 'f', 1) : QString(); }

// One source for the display, the tool tip and the comparison of text columns, so a text column
// sorts by what it shows.
QString cellText(const Site& s, int column)
{
    switch (column) {
    case SitesModel::Id: return toQString(s.moduleId);
    case SitesModel::Name: return toQString(s.name);
    case SitesModel::Customer: return toQString(s.customer);
    case SitesModel::Address: return toQString(s.address).replace('\n', ", ");
    case SitesModel::Board: return boardName(s.board);
    case SitesModel::Firmware: return versionText(s.firmware);
    case SitesModel::Hardware: return versionText(s.hardware);
    case SitesModel::Phone: return toQString(s.phone);
    case SitesModel::LastContact:
        // A time of 0 leaves the cell empty, without the words for the way of contact.
        if (!s.lastContact)
            return {};
        return SitesModel::timeText(s.lastContact) + " (" +
               T(s.lastVia == sites::Via::Remote ? "sites.via.remote" : "sites.via.usb") + ")";
    case SitesModel::LastRead: return SitesModel::timeText(s.lastRead);
    case SitesModel::LastWrite: return SitesModel::timeText(s.lastWrite);
    default: return {};
    }
}

// Texts sort by their letters; versions and times by their numbers.
bool lessBy(const Site& a, const Site& b, int column)
{
    switch (column) {
    // Boards sort by their number, not by the name in the cell.
    case SitesModel::Board: return a.board < b.board;
    // As text "10.0" would come before "9.0"; the numbers 100 and 90 sort rightly.
    case SitesModel::Firmware: return a.firmware < b.firmware;
    case SitesModel::Hardware: return a.hardware < b.hardware;
    case SitesModel::LastContact: return a.lastContact < b.lastContact;
    case SitesModel::LastRead: return a.lastRead < b.lastRead;
    case SitesModel::LastWrite: return a.lastWrite < b.lastWrite;
    default: return QString::localeAwareCompare(cellText(a, column), cellText(b, column)) < 0;
    }
}

} // namespace

// ---- the table of sites ----

SitesModel::SitesModel(QObject* parent) : QAbstractTableModel(parent) {}
SitesModel::~SitesModel() = default;

QString SitesModel::timeText(int64_t t)
{
    // 0 stands for no time and gives an empty text; other values are seconds since 1970, shown in
    // local time.
    return t ? QDateTime::fromSecsSinceEpoch(t).toString("yyyy-MM-dd HH:mm") : QString();
}

// Replaces the sites and rebuilds what depends on them. rows_ and rank_ hold indexes into sites_,
// so neither may outlive the old vector; the ranks must be ready before applySort reads them.
void SitesModel::setSites(std::vector<Site> sites)
{
    beginResetModel();
    sites_ = std::move(sites);
    search_ = std::make_unique<sites::SiteSearch>(sites_);
    rankSites();
    match();
    applySort();
    endResetModel();
}

// Fills rows_ with the sites that pass both the search text and the group. The sort order is not
// applied here, so callers run applySort next, inside the same model reset.
void SitesModel::match()
{
    // Before the first setSites there is no search, and the table is empty.
    rows_ = search_ ? search_->match(toStdString(filter_)) : std::vector<int>();
    if (members_)
        std::erase_if(rows_, [this](int r) { return !members_->count(sites_[static_cast<size_t>(r)].moduleId); });
}

// No set means no narrowing, while an empty set hides every site.
void SitesModel::setMembers(std::optional<std::set<std::string>> members)
{
    beginResetModel();
    members_ = std::move(members);
    match();
    applySort();
    endResetModel();
}

void SitesModel::setFilter(const QString& text)
{
    // A reset clears the view's selection, so the same text must not cause one.
    if (text == filter_)
        return;
    beginResetModel();
    filter_ = text;
    match();
    applySort();
    endResetModel();
}

void SitesModel::rankSites()
{
    // Sites in the order of the sort column, once per column: a keystroke then sorts by rank.
    rank_.assign(sites_.size(), 0);
    // applySort does not read the ranks for this column, so the zeros can stay.
    if (sortColumn_ == Id)
        return;
    std::vector<int> order(sites_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // Sites with equal cells keep their order in sites_, and each gets a rank of its own. The
    // later sort by rank therefore has no ties and gives the same result each time.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return lessBy(sites_[static_cast<size_t>(a)], sites_[static_cast<size_t>(b)], sortColumn_);
    });
    // Turns the order round, from place to site into site to place: an order of {2, 0, 1} gives
    // the ranks {1, 2, 0}.
    for (size_t r = 0; r < order.size(); ++r)
        rank_[static_cast<size_t>(order[r])] = static_cast<int>(r);
}

void SitesModel::applySort()
{
    // Module IDs are kept in order: the first column needs no sorting.
    if (sortColumn_ != Id)
        std::sort(rows_.begin(), rows_.end(),
                  [this](int a, int b) { return rank_[static_cast<size_t>(a)] < rank_[static_cast<size_t>(b)]; });
    // Reversing is right only for rows that are ascending at this point, whether by rank or by
    // index.
    if (sortOrder_ == Qt::DescendingOrder)
        std::reverse(rows_.begin(), rows_.end());
}

// Called by the view when a heading is clicked. A change of direction alone keeps the ranks, since
// they hold the ascending order.
void SitesModel::sort(int column, Qt::SortOrder order)
{
    beginResetModel();
    const bool newColumn = column != sortColumn_;
    sortColumn_ = column;
    sortOrder_ = order;
    if (newColumn)
        rankSites();
    // rows_ may still be reversed or in the order of the former column. Plain index order is
    // restored first, because applySort takes it as given for the ID column.
    std::sort(rows_.begin(), rows_.end());
    applySort();
    endResetModel();
}

// Maps a row of the table through rows_ to its site, or null outside the table. The pointer goes
// into sites_ and is good until the next setSites.
const Site* SitesModel::siteAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return nullptr;
    return &sites_[static_cast<size_t>(rows_[static_cast<size_t>(row)])];
}

// Gives -1 also for a site that exists but is hidden by the search or the group.
int SitesModel::rowOf(const std::string& moduleId) const
{
    for (size_t r = 0; r < rows_.size(); ++r)
        if (sites_[static_cast<size_t>(rows_[r])].moduleId == moduleId)
            return static_cast<int>(r);
    return -1;
}

int SitesModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a cell has no rows beneath it.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SitesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant SitesModel::data(const QModelIndex& index, int role) const
{
    const Site* s = siteAt(index.row());
    // The tool tip holds the whole text of a cell its column cuts short.
    if (!s || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return cellText(*s, index.column());
}

QVariant SitesModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return T(QString("siteslist.c%1").arg(section));
}

// ---- the event history ----

struct EventHistoryModel::Decoder {
    events::EventDecoder decoder;
    // -1 means that no row is decoded yet. The cache is mutable because data(), which fills it, is
    // const.
    mutable int cachedRow = -1;
    mutable events::EventRow cached;
};

EventHistoryModel::EventHistoryModel(QObject* parent) : QAbstractTableModel(parent) {}
EventHistoryModel::~EventHistoryModel() = default;

// Takes new records together with the board type that decides how they are read. The decoder is
// made anew, so texts of the former records or language cannot stay in its cache.
void EventHistoryModel::setRecords(std::vector<uint8_t> records, int boardType)
{
    beginResetModel();
    records_ = std::move(records);
    board_ = boardType;
    decoder_ = std::make_unique<Decoder>(Decoder{events::EventDecoder(events::tableTexts(language()), board_), -1, {}});
    endResetModel();
}

// Passes the records through setRecords without copying them; the new decoder then takes its texts
// in the language of now.
void EventHistoryModel::retranslate()
{
    setRecords(std::move(records_), board_);
}

int EventHistoryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : recordCount(); }
int EventHistoryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : events::kEventColumns; }

QVariant EventHistoryModel::data(const QModelIndex& index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !decoder_ || index.row() >= recordCount())
        return {};
    // Newest first; a row is decoded once for all its cells.
    if (decoder_->cachedRow != index.row()) {
        // Of 100 records, row 0 shows record 99 and row 99 shows record 0.
        const size_t record = static_cast<size_t>(recordCount() - 1 - index.row());
        decoder_->cached = decoder_->decoder.decode(events::eventAt(records_.data(), record), static_cast<int>(record));
        decoder_->cachedRow = index.row();
    }
    return toQString(decoder_->cached[static_cast<size_t>(index.column())]);
}

QVariant EventHistoryModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole) || !decoder_)
        return {};
    const auto h = decoder_->decoder.headers();
    // A column without a heading gives an empty value instead of reading past the end.
    return section < static_cast<int>(h.size()) ? toQString(h[static_cast<size_t>(section)]) : QVariant();
}

// ---- the window ----

TsitesWindow::TsitesWindow(Prompter& prompter, QWidget* parent) : QDialog(parent), prompter_(prompter)
{
    setObjectName("siteswindow");
    resize(1340, 680);  // brought inside a smaller screen when shown
    model_ = new SitesModel(this);
    history_ = new EventHistoryModel(this);

    search_ = new QLineEdit(this);
    search_->setObjectName("sitessearch");
    search_->setClearButtonEnabled(true);
    count_ = new QLabel(this);
    count_->setObjectName("sitescount");
    enabled_ = new QCheckBox(this);
    enabled_->setObjectName("sitesenabled");
    // The groups beside the search, over the table: one chosen shows only its sites (the
    // table keeps the laptop screen's width it needs).
    groupsLabel_ = new QLabel(this);
    groupsLabel_->setObjectName("sitesgroupslabel");
    groups_ = new QComboBox(this);
    groups_->setObjectName("sitesgroups");
    groups_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    groups_->setMinimumContentsLength(18);
    groupsLabel_->setBuddy(groups_);
    groupAdd_ = new QPushButton(this);
    groupAdd_->setObjectName("sitesgroupadd");
    groupRemove_ = new QPushButton(this);
    groupRemove_->setObjectName("sitesgroupremove");
    auto* top = new QHBoxLayout;
    top->addWidget(groupsLabel_);
    top->addWidget(groups_);
    top->addWidget(groupAdd_);
    top->addWidget(groupRemove_);
    top->addSpacing(12);
    top->addWidget(search_, 1);
    top->addWidget(count_);
    top->addSpacing(12);
    top->addWidget(enabled_);

    table_ = new QTableView(this);
    table_->setObjectName("siteslist");
    table_->setModel(model_);
    // Turning sorting on sorts at once by the header's current mark, so the wanted column and
    // direction are set right after it.
    table_->setSortingEnabled(true);
    table_->sortByColumn(SitesModel::Id, Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several sites at once (Ctrl, Shift) for a group or a job; the details show the current one.
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The columns share the table's width: no sideways scrolling on a laptop's screen.
    tableShares_ = new ColumnShares(table_, {0, 120, 110, 130, 40, 0, 0, 60, 60, 40, 40},
                                    {"ARV2024000000117", {}, {}, {}, {}, {}, {}, "+48600100200", "2026-12-31 23:59"});

    auto* detail = new QWidget(this);
    auto* form = new QFormLayout;
    // The texts are limited in the bytes the registry keeps, as every field of the program is.
    auto field = [this, form](const char* name, QLineEdit*& edit, int maxBytes) {
        edit = new QLineEdit(this);
        edit->setObjectName(name);
        limitEdit(edit, FieldLimit{maxBytes, FieldEncoding::Utf8});
        auto* label = new QLabel(this);
        label->setObjectName(QString(name) + "label");
        // The label's object name carries a suffix, so the key of its text, which is the field's
        // own name, is kept as a property.
        label->setProperty("trKey", name);
        form->addRow(label, edit);
    };
    field("sitename", name_, static_cast<int>(sites::kMaxText));
    field("sitecustomer", customer_, static_cast<int>(sites::kMaxText));
    field("siteaddress", address_, static_cast<int>(sites::kMaxText));
    field("sitephone", phone_, static_cast<int>(PHONE_MAX_CHARS));
    linkKey_ = new QLineEdit(this);
    linkKey_->setObjectName("sitelinkkey");
    // Typing is limited in length only; saveDetails checks the key itself.
    linkKey_->setMaxLength(16);
    showKey_ = secretToggle("siteshowkey", linkKey_, this);
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(linkKey_, 1);
    keyRow->addWidget(showKey_);
    auto* keyLabel = new QLabel(this);
    keyLabel->setObjectName("sitelinkkeylabel");
    keyLabel->setProperty("trKey", "sitelinkkey");
    form->addRow(keyLabel, keyRow);
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName("sitenotes");
    notes_->setMaximumHeight(90);
    limitText(notes_, FieldLimit{static_cast<int>(sites::kMaxText), FieldEncoding::Utf8});
    auto* notesLabel = new QLabel(this);
    notesLabel->setObjectName("sitenoteslabel");
    notesLabel->setProperty("trKey", "sitenotes");
    form->addRow(notesLabel, notes_);
    save_ = new QPushButton(this);
    save_->setObjectName("sitessave");
    form->addRow(QString(), save_);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("sitestabs");
    backups_ = new QListWidget(this);
    backups_->setObjectName("sitesbackups");
    events_ = new QTableView(this);
    events_->setObjectName("sitesevents");
    events_->setModel(history_);
    events_->verticalHeader()->hide();
    events_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    events_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    events_->setSelectionBehavior(QAbstractItemView::SelectRows);
    historyShares_ = new ColumnShares(events_, {0, 0, 170, 60, 90}, {"9999", "2026.12.31 23:59:59"});
    tabs_->addTab(events_, QString());
    tabs_->addTab(backups_, QString());

    auto* detailLay = new QVBoxLayout(detail);
    detailLay->setContentsMargins(0, 0, 0, 0);
    detailLay->addLayout(form);
    detailLay->addWidget(tabs_, 1);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName("sitessplit");
    split->addWidget(table_);
    split->addWidget(detail);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // The table takes what the details leave: they need no more than their fields' room.
    detail->setMaximumWidth(440);

    message_ = new QLabel(this);
    message_->setObjectName("sitesmessage");
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QHBoxLayout;
    auto make = [this, buttons](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    open_ = make("sitesopen");
    compare_ = make("sitescompare");
    remote_ = make("sitesremote");
    qr_ = make("sitesqr");
    jobs_ = make("sitesjobs");
    buttons->addStretch(1);
    add_ = make("sitesadd");
    import_ = make("sitesimport");
    export_ = make("sitesexport");
    remove_ = make("sitesremove");
    close_ = make("sitesclose");

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(split, 1);
    lay->addWidget(message_);
    lay->addLayout(buttons);

    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_->setFilter(text);
        // The site shown before stays selected if it still matches; otherwise the first match is
        // taken.
        if (!selectSite(shownId_) && model_->rowCount() > 0)
            table_->selectRow(0);
        retranslate();
    });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TsitesWindow::showSelected);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // Runs after each reset, and the unique connection keeps showSelected from being called
        // twice for one change.
        connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TsitesWindow::showSelected,
                Qt::UniqueConnection);
    });
    connect(save_, &QPushButton::clicked, this, &TsitesWindow::saveDetails);
    connect(backups_, &QListWidget::itemSelectionChanged, this, &TsitesWindow::updateButtons);
    connectBackupChoice(this, backups_, open_, compare_, &TsitesWindow::selectedBackup);
    connect(remote_, &QPushButton::clicked, this, [this] {
        // selectedSite returns a copy, so receivers may refresh this window while they handle the
        // signal.
        if (const auto s = selectedSite())
            emit remoteRequested(*s, selectedBackup());
    });
    connect(qr_, &QPushButton::clicked, this, [this] {
        if (const auto s = selectedSite())
            emit pairingRequested(*s, selectedBackup());
    });
    connect(add_, &QPushButton::clicked, this, &TsitesWindow::addSiteClick);
    connect(import_, &QPushButton::clicked, this, [this] {
        // An unset file chooser gives an empty path, which is treated like a cancelled choice.
        const QString path = askCsvFile ? askCsvFile(this, false, T("sitesimport"), QString(), "CSV (*.csv)|*.csv") : QString();
        if (!path.isEmpty())
            importCsv(path);
    });
    connect(export_, &QPushButton::clicked, this, [this] {
        const QString path = askCsvFile ? askCsvFile(this, true, T("sitesexport"), "obiekty.csv", "CSV (*.csv)|*.csv") : QString();
        if (!path.isEmpty())
            exportCsv(path);
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        const auto s = selectedSite();
        // The question comes last in the condition: it is asked only when there is a site to
        // remove and a registry to remove it from.
        if (!s || !registry_ || !prompter_.question(this, T("IDS_207"), T("sites.remove.ask").arg(toQString(s->moduleId))))
            return;
        if (!registry_->remove(s->moduleId) && registry_->fault() != sites::Fault::None)
            showProblem(registryProblem());
        refresh();
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(groups_, &QComboBox::currentIndexChanged, this, [this](int row) {
        // The first entry has no data, which chooseGroup takes as a wish for all sites.
        const QVariant name = row < 0 ? QVariant() : groups_->itemData(row);
        chooseGroup(name.isValid() ? std::optional<std::string>(toStdString(name.toString())) : std::nullopt);
    });
    connect(groupAdd_, &QPushButton::clicked, this, [this] {
        const QString name = prompter_.askText(this, T("sitesgroupadd.title"), T("sitesgroupadd.ask"));
        if (!name.isEmpty())
            addSelectedToGroup(name);
    });
    connect(groupRemove_, &QPushButton::clicked, this, &TsitesWindow::removeSelectedFromGroup);
    connect(jobs_, &QPushButton::clicked, this, [this] {
        std::vector<std::string> ids;
        // jobTargets fills ids as well as returning the kind of target, so it must run before the
        // signal is emitted.
        const fleet::Targets targets = jobTargets(ids);
        emit jobsRequested(targets, ids);
    });
    connect(enabled_, &QCheckBox::toggled, this, &TsitesWindow::enabledChanged);
    // The widgets were made without most of their texts; this gives them, and sets which buttons
    // are enabled. It touches nearly all members, so it has to come after they are created.
    retranslate();
}

TsitesWindow::~TsitesWindow() = default;

// The registry may be null; then the table is empty and `problem` tells the user why. The pointer
// is kept and used by later calls, so the registry has to live as long as it is set here.
void TsitesWindow::setRegistry(sites::SiteRegistry* registry, const QString& problem)
{
    registry_ = registry;
    openProblem_ = problem;
    refresh();
}

void TsitesWindow::setEnabledSwitch(bool on)
{
    // Setting the box from code must not be reported as the user's choice through enabledChanged.
    const QSignalBlocker block(enabled_);
    enabled_->setChecked(on);
}

QString sitesProblemText(sites::Fault fault, const std::string& detail)
{
    return T("sites.problem").arg(T(sites::faultTextId(fault)), toQString(detail));
}

// Reads the registry's fault as it stands at this moment, so it is called directly after the call
// that failed. Without a registry it gives the reason passed to setRegistry.
QString TsitesWindow::registryProblem() const
{
    if (!registry_)
        return openProblem_;
    return sitesProblemText(registry_->fault(), registry_->detail());
}

void TsitesWindow::showProblem(const QString& text)
{
    message_->setStyleSheet(text.isEmpty() ? QString() : "color:#b00000;");
    message_->setText(text);
}

// Reads everything again from the registry and puts the view back as it was: sites first, then
// groups, then the selection. It also clears the message when the list is read, so callers set
// their own message afterwards.
void TsitesWindow::refresh()
{
    // Copied first, because the selection changes below overwrite shownId_.
    const std::string keep = shownId_;
    std::vector<Site> all;
    if (registry_) {
        if (auto list = registry_->list()) {
            all = std::move(*list);
            showProblem(QString());
        } else {
            showProblem(registryProblem());
        }
    } else {
        showProblem(openProblem_);
    }
    model_->setSites(std::move(all));
    refreshGroups();
    // With no ID held, selectSite loads the details again even when the same row is already
    // selected, and so shows values changed by the edit just made.
    shownId_.clear();
    if (!selectSite(keep) && model_->rowCount() > 0)
        table_->selectRow(0);
    // With no rows nothing can be selected, so the details are emptied by a direct call.
    if (model_->rowCount() == 0)
        showSelected();
    retranslate();
}

// Selects the site's row and makes sure its details are shown. Returns false, leaving the
// selection alone, when the ID is empty or the table does not show that site; callers then choose
// a row themselves.
bool TsitesWindow::selectSite(const std::string& moduleId)
{
    const int row = moduleId.empty() ? -1 : model_->rowOf(moduleId);
    if (row < 0)
        return false;
    table_->selectRow(row);
    table_->scrollTo(model_->index(row, 0));
    // A changed selection has already run showSelected through its signal. This covers a row that
    // was selected before, where no signal comes.
    if (shownId_ != moduleId)
        showSelected();
    return true;
}

// Returns a copy rather than a pointer, so callers can keep it across a refresh that replaces the
// model's sites.
std::optional<Site> TsitesWindow::selectedSite() const
{
    QItemSelectionModel* selection = table_->selectionModel();
    const auto rows = selection ? selection->selectedRows() : QModelIndexList();
    if (rows.isEmpty())
        return std::nullopt;
    // Of several chosen, the one the cursor is on (the last clicked), else the first.
    const QModelIndex current = selection->currentIndex();
    const int row = current.isValid() && selection->isRowSelected(current.row()) ? current.row() : rows.front().row();
    const Site* s = model_->siteAt(row);
    return s ? std::optional<Site>(*s) : std::nullopt;
}

std::vector<std::string> TsitesWindow::selectedIds() const
{
    std::vector<int> rows;
    if (QItemSelectionModel* selection = table_->selectionModel())
        for (const QModelIndex& i : selection->selectedRows())
            rows.push_back(i.row());
    // The selection lists rows in the order they were chosen; sorting gives the IDs in the order
    // of the table.
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> ids;
    for (int r : rows)
        if (const Site* s = model_->siteAt(r))
            ids.push_back(s->moduleId);
    return ids;
}

// ---- groups ----

std::optional<std::string> TsitesWindow::chosenGroup() const
{
    // The first entry, for all sites, has no data and so gives no group.
    const QVariant name = groups_->currentIndex() < 0 ? QVariant() : groups_->currentData();
    return name.isValid() ? std::optional<std::string>(toStdString(name.toString())) : std::nullopt;
}

// Fills the list of groups anew and applies the choice again, so the table also follows changes in
// the group's members.
void TsitesWindow::refreshGroups()
{
    const std::optional<std::string> keep = chosenGroup();
    std::vector<std::pair<std::string, int>> groups;
    if (registry_) {
        if (auto g = registry_->groups())
            groups = std::move(*g);
        else
            showProblem(registryProblem());
    }
    {
        // Clearing and filling move the current index; without the blocker each move would run
        // chooseGroup on a half-filled list.
        const QSignalBlocker block(groups_);
        groups_->clear();
        // Row 0 stands for all sites. It has no data, and retranslate gives it its text.
        groups_->addItem(QString());
        for (const auto& [name, count] : groups) {
            groups_->addItem(QString(), toQString(name));
            // The count has a role of its own, so retranslate can write the entry anew in another
            // language without asking the registry.
            groups_->setItemData(groups_->count() - 1, count, Qt::UserRole + 1);
        }
        groups_->setCurrentIndex(0);
        // findData gives -1 for a group that is gone, and the maximum turns that into row 0.
        if (keep)
            groups_->setCurrentIndex(std::max(0, groups_->findData(toQString(*keep))));
    }
    // The group shown may have gone with its last site: then every site is shown.
    chooseGroup(chosenGroup());
}

// Narrows the table to one group, or shows all sites when no name is given. A group that is not in
// the list, or whose members cannot be read, also falls back to all sites, and the result is then
// false.
bool TsitesWindow::chooseGroup(const std::optional<std::string>& name)
{
    std::optional<std::set<std::string>> members;
    int row = 0;
    if (name) {
        row = std::max(0, groups_->findData(toQString(*name)));
        // Row 0 is not a group, so a name that was not found is not asked of the registry.
        const auto ids = row && registry_ ? registry_->groupMembers(*name) : std::nullopt;
        if (!ids) {
            if (registry_ && registry_->fault() != sites::Fault::None)
                showProblem(registryProblem());
            row = 0;
        } else {
            members = std::set<std::string>(ids->begin(), ids->end());
        }
    }
    // The box may be what called this, and then it already stands on the row. When it does not,
    // the blocker keeps the change from calling back in here.
    if (groups_->currentIndex() != row) {
        const QSignalBlocker block(groups_);
        groups_->setCurrentIndex(row);
    }
    // Without members the narrowing is lifted.
    model_->setMembers(std::move(members));
    if (!selectSite(shownId_) && model_->rowCount() > 0)
        table_->selectRow(0);
    if (model_->rowCount() == 0)
        showSelected();
    retranslate();
    // True for a group that was found, and for the wish to see all sites.
    return row > 0 || !name;
}

// Puts the selected sites into the group with the typed name. Returns false when there is nothing
// selected, no registry, a name that breaks the rules, or a refusal by the registry.
bool TsitesWindow::addSelectedToGroup(const QString& typed)
{
    const std::vector<std::string> ids = selectedIds();
    if (!registry_ || ids.empty())
        return false;
    const std::string name = toStdString(typed);
    if (!sites::validGroupName(name)) {
        prompter_.error(this, T("IDS_4"), T("fleet.groupname"));
        return false;
    }
    std::vector<std::string> unknown;
    if (!registry_->addToGroup(name, ids, &unknown)) {
        // A site another user removed meanwhile: said, and the group left as it was.
        prompter_.error(this, T("IDS_4"),
                        registry_->fault() != sites::Fault::None
                            ? registryProblem()
                            : T("sites.group.gone").arg(toQString(unknown.empty() ? std::string() : unknown.front())));
        refresh();
        return false;
    }
    refreshGroups();
    message_->setText(QString::fromStdString(
        trn("sites.group.added", static_cast<long long>(ids.size()), {toStdString(typed)})));
    return true;
}

// Works on the group chosen in the box, so it does nothing while all sites are shown.
bool TsitesWindow::removeSelectedFromGroup()
{
    const std::optional<std::string> group = chosenGroup();
    const std::vector<std::string> ids = selectedIds();
    if (!registry_ || !group || ids.empty())
        return false;
    if (!registry_->removeFromGroup(*group, ids)) {
        showProblem(registryProblem());
        return false;
    }
    // Reads the members again, so the removed sites leave the table now.
    refreshGroups();
    message_->setText(QString::fromStdString(
        trn("sites.group.removed", static_cast<long long>(ids.size()), {*group})));
    return true;
}

// Tells what a job is to run on. `ids` gets the sites concerned in each case; the returned target
// says whether they came from a group, a search or a plain list.
fleet::Targets TsitesWindow::jobTargets(std::vector<std::string>& ids) const
{
    // Several sites chosen by hand: those. Else what the table shows: the group, the search.
    ids = selectedIds();
    // One selected row is not taken as a choice, because the window selects a row by itself after
    // a refresh or a search.
    if (ids.size() > 1)
        return {fleet::TargetKind::Ids, {}};
    ids.clear();
    for (int r = 0; r < model_->rowCount(); ++r)
        ids.push_back(model_->siteAt(r)->moduleId);
    const QString search = search_->text().trimmed();
    if (const auto group = chosenGroup(); group && search.isEmpty())
        return {fleet::TargetKind::Group, *group};
    if (!search.isEmpty() && !chosenGroup())
        return {fleet::TargetKind::Search, toStdString(search)};
    // A group and a search together fit neither kind, so the rows shown are given as plain IDs.
    // The same goes for a table that is not narrowed at all.
    return {fleet::TargetKind::Ids, {}};
}

// Gives the path of the selected backup, or of the first in the list when none is selected. It is
// empty only when the site has no backups listed.
QString TsitesWindow::selectedBackup() const
{
    const auto items = backups_->selectedItems();
    if (!items.isEmpty())
        return items.front()->data(Qt::UserRole).toString();
    return backups_->count() > 0 ? backups_->item(0)->data(Qt::UserRole).toString() : QString();
}

// Fills the right-hand side from the selected site, or empties it when there is none. It
// overwrites the form, so edits that were not saved are lost when the selection changes.
void TsitesWindow::showSelected()
{
    const auto s = selectedSite();
    // The values as loaded; saveDetails compares the fields with them to find what the user
    // changed.
    shown_ = s ? *s : Site();
    shownId_ = shown_.moduleId;
    name_->setText(toQString(shown_.name));
    customer_->setText(toQString(shown_.customer));
    address_->setText(toQString(shown_.address));
    phone_->setText(toQString(shown_.phone));
    linkKey_->setText(toQString(shown_.linkKey));
    notes_->setPlainText(toQString(shown_.notes));
    // Nothing can be edited without both a site and a registry to save it in.
    for (QWidget* wgt : std::initializer_list<QWidget*>{name_, customer_, address_, phone_, linkKey_, notes_, save_})
        wgt->setEnabled(s.has_value() && registry_);

    backups_->clear();
    if (s && !backupFolder_.isEmpty()) {
        const BackupStore store(toStdString(backupFolder_));
        for (const BackupEntry& e : store.list(shown_.moduleId)) {
            auto* item = new QListWidgetItem(toQString(e.stamp) + "   " + toQString(utf8Name(e.path.filename())), backups_);
            // selectedBackup reads the full path from here; the visible text has just the time
            // stamp and the file name.
            item->setData(Qt::UserRole, toQString(utf8Name(e.path)));
            item->setToolTip(toQString(utf8Name(e.path)));
        }
    }
    std::vector<uint8_t> records;
    if (s && registry_) {
        if (auto r = registry_->events(shown_.moduleId))
            records = std::move(*r);
        else
            showProblem(registryProblem());
    }
    // Runs also with no records, so the history of the former site does not stay on view. The
    // board's type decides how the records are decoded.
    history_->setRecords(std::move(records), boardOf(shown_.board).type);
    retranslate();
}

// Sets the buttons from the selection, the group and the registry as they are now. retranslate
// calls it, and so does a change in the list of backups.
void TsitesWindow::updateButtons()
{
    const bool site = selectedSite().has_value();
    const bool backup = !selectedBackup().isEmpty();
    open_->setEnabled(backup);
    compare_->setEnabled(backup);
    // These two need just a site, as they pass on the copy already loaded; removing one also needs
    // the registry.
    remote_->setEnabled(site);
    qr_->setEnabled(site);
    remove_->setEnabled(site && registry_);
    const bool chosen = !selectedIds().empty() && registry_;
    groupAdd_->setEnabled(chosen);
    // Removing needs a group to remove from, while adding asks for its name.
    groupRemove_->setEnabled(chosen && chosenGroup().has_value());
    jobs_->setEnabled(registry_ != nullptr && model_->rowCount() > 0);
    add_->setEnabled(registry_ != nullptr);
    import_->setEnabled(registry_ != nullptr);
    export_->setEnabled(registry_ != nullptr);
}

// Finds a field by its object name, and gives null when there is none of that name.
QLineEdit* TsitesWindow::detailField(const char* name) const { return findChild<QLineEdit*>(name); }

// Checks the form and saves what differs from the loaded values. Nothing is written when a check
// fails, and the typed text stays in the fields.
bool TsitesWindow::saveDetails()
{
    const auto s = selectedSite();
    if (!s || !registry_)
        return false;
    const std::string phone = toStdString(phone_->text().trimmed());
    const std::string key = toStdString(linkKey_->text().trimmed());
    if (!validPhoneNumber(phone)) {
        prompter_.error(this, T("IDS_4"), T("sites.badphone"));
        return false;
    }
    // An empty key is allowed, so a key can be taken away.
    if (!key.empty() && !sites::validLinkKey(key)) {
        prompter_.error(this, T("IDS_4"), T("sites.badkey"));
        return false;
    }
    // Only what was changed here: what another program changed meanwhile stays.
    sites::SiteDetails d;
    // A field left unset is one the user did not touch. If only the phone was edited, d.phone is
    // set and the other five stay empty.
    auto changed = [](std::optional<std::string>& field, const std::string& now, const std::string& before) {
        if (now != before)
            field = now;
    };
    changed(d.name, toStdString(name_->text()), shown_.name);
    changed(d.customer, toStdString(customer_->text()), shown_.customer);
    changed(d.address, toStdString(address_->text()), shown_.address);
    changed(d.phone, phone, shown_.phone);
    changed(d.linkKey, key, shown_.linkKey);
    changed(d.notes, toStdString(notes_->toPlainText()), shown_.notes);
    if (!registry_->saveDetails(s->moduleId, d)) {
        showProblem(registryProblem());
        return false;
    }
    refresh();
    const QString id = toQString(s->moduleId);
    // Set after refresh, which would have cleared it.
    message_->setText(T("sites.saved").arg(id));
    return true;
}

// Asks for a new site's ID, name and link key. `take` gets the texts as typed and decides: true
// closes the dialog. Trimming and checking are therefore left to it.
TsiteAdd::TsiteAdd(std::function<bool(const QString&, const QString&, const QString&)> take, QWidget* parent)
    : QDialog(parent)
{
    setObjectName("siteadd");
    setWindowTitle(T("siteadd.title"));
    auto* form = new QFormLayout;
    auto field = [this, form](const char* name, const char* label, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(maxLength);
        auto* l = new QLabel(T(label), this);
        l->setProperty("trKey", "");
        form->addRow(l, e);
        return e;
    };
    id_ = field("siteaddid", "siteslist.c0", 16);
    name_ = field("siteaddname", "sitename", static_cast<int>(sites::kMaxText));
    key_ = new QLineEdit(this);
    key_->setObjectName("siteaddkey");
    key_->setMaxLength(16);
    QPushButton* show = secretToggle("siteaddkeyshow", key_, this);
    show->setText(T("siteaddkeyshow"));
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(key_, 1);
    keyRow->addWidget(show);
    auto* keyLabel = new QLabel(T("sitelinkkey"), this);
    keyLabel->setProperty("trKey", "");
    form->addRow(keyLabel, keyRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(buttons);
    setMinimumWidth(420);
    // A refused site keeps the dialog open with what was typed.
    connect(buttons, &QDialogButtonBox::accepted, this, [this, take] {
        if (take(id_->text(), name_->text(), key_->text()))
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TsitesWindow::addSiteClick()
{
    // addSite runs while the dialog is still open, so its error messages appear before anything
    // typed is lost.
    TsiteAdd d([this](const QString& id, const QString& name, const QString& key) { return addSite(id, name, key); },
               this);
    d.exec();
}

// Adds one site after checking, in this order, the values, that the ID is new, and that the
// registry can be read. Returns false on each refusal, after telling the user why when there is a
// registry.
bool TsitesWindow::addSite(const QString& moduleId, const QString& name, const QString& linkKey)
{
    if (!registry_)
        return false;
    const std::string id = toStdString(moduleId.trimmed());
    const std::string key = toStdString(linkKey.trimmed());
    sites::SiteDetails d;
    // A blank name or key is left unset rather than stored as an empty text.
    if (!name.trimmed().isEmpty())
        d.name = toStdString(name.trimmed());
    if (!key.empty())
        d.linkKey = key;
    // The registry's own rules: the ones its imports and every other way in follow.
    if (const sites::ValueFault v = sites::checkSiteValues(id, d); v != sites::ValueFault::None) {
        prompter_.error(this, T("IDS_4"), T("siteadd.refused").arg(T(sites::valueFaultTextId(v))));
        return false;
    }
    // No site can mean that the ID is free or that reading failed; the fault tells them apart. A
    // failed read must not pass for a free ID.
    const auto existing = registry_->site(id);
    if (!existing && registry_->fault() != sites::Fault::None) {
        prompter_.error(this, T("IDS_4"), registryProblem());
        return false;
    }
    if (existing) {
        prompter_.error(this, T("IDS_4"), T("siteadd.exists").arg(toQString(id)));
        return false;
    }
    // The same call edits existing sites, so without the check above a known ID would have its
    // name and key replaced here.
    if (!registry_->saveDetails(id, d)) {
        prompter_.error(this, T("IDS_4"), registryProblem());
        return false;
    }
    refresh();
    // The search or the group may hide the new site; then the selection stays where refresh put
    // it.
    selectSite(id);
    message_->setText(T("siteadd.done").arg(toQString(id)));
    return true;
}

// Imports sites from a CSV file. A fault of the whole file, such as a missing heading or too many
// rows, stops it before anything is saved; faults of single rows only leave those rows out, and
// they are reported at the end.
bool TsitesWindow::importCsv(const QString& path)
{
    if (!registry_)
        return false;
    // Read as every input is: a regular file, bounded (a FIFO or an endless file is refused).
    std::string why;
    const auto bytes = readInputFile(toStdString(path), sites::kMaxSitesCsv, &why);
    if (!bytes) {
        prompter_.error(this, T("IDS_4"), T("sites.import.cannotread").arg(path, toQString(why)));
        return false;
    }
    // The bytes are viewed, not copied, so they must stay alive while they are read.
    const sites::SiteCsvImport in =
        sites::readSiteCsv(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (in.error != CsvError::None) {
        prompter_.error(this, T("IDS_4"), T("sites.import.broken").arg(in.errorLine).arg(T(csvErrorTextId(in.error))));
        return false;
    }
    if (in.noHeading) {
        prompter_.error(this, T("IDS_4"), T("sites.import.noheading"));
        return false;
    }
    if (!in.twiceColumn.empty()) {
        prompter_.error(this, T("IDS_4"), T("sites.import.twice").arg(toQString(in.twiceColumn)));
        return false;
    }
    if (in.tooMany) {
        prompter_.error(this, T("IDS_4"), T("sites.import.toomany").arg(sites::kMaxImportRows));
        return false;
    }
    std::vector<std::pair<std::string, sites::SiteDetails>> rows;
    for (const auto& r : in.rows)
        rows.emplace_back(r.moduleId, r.details);
    // All accepted rows go to the registry in one call. A file whose rows were all refused skips
    // it and goes on to the report.
    if (!rows.empty() && !registry_->saveDetails(rows)) {
        prompter_.error(this, T("IDS_4"), registryProblem());
        return false;
    }
    refresh();
    QStringList lines;
    lines << T("sites.import.done").arg(rows.size()).arg(in.refusedCount);
    // At most 20 refused rows are listed, to keep the message box readable: of 35 refused, 20 are
    // named and "…" stands for the rest.
    for (size_t i = 0; i < in.refused.size() && i < 20; ++i)
        lines << T("sites.import.line").arg(in.refused[i].line).arg(
                     T(sites::siteCsvFaultTextId(in.refused[i].fault)));
    if (in.refusedCount > 20)
        lines << "…";
    if (in.refusedCount == 0)
        message_->setText(lines.front());
    else
        prompter_.information(this, T("sitesimport"), lines.join('\n'));
    // False here means that some rows were refused; the others have been saved all the same.
    return in.refusedCount == 0;
}

// Writes the whole registry to a CSV file, whatever the search or the group shows at the moment.
bool TsitesWindow::exportCsv(const QString& path)
{
    // The list is read afresh from the registry, not taken from the table. No registry and a
    // failed read end in the same message.
    const auto all = registry_ ? registry_->list() : std::nullopt;
    if (!all) {
        prompter_.error(this, T("IDS_4"), registryProblem());
        return false;
    }
    // Link keys stay in the registry: an exported list may travel by e-mail. Names and
    // addresses are personal data all the same: the file is its owner's alone.
    const std::string text = sites::writeSiteCsv(*all, false);
    std::string why;
    if (!writeFileReplacing(toStdString(path), std::vector<uint8_t>(text.begin(), text.end()), &why, NewFileAccess::Private)) {
        prompter_.error(this, T("IDS_4"), T("sites.export.failed").arg(path, toQString(why)));
        return false;
    }
    message_->setText(QString::fromStdString(trn("sites.export.done", static_cast<long long>(all->size()), {std::string(), QDir::toNativeSeparators(path).toStdString()})));
    return true;
}

// Renews all that depends on the language, and also the counts and buttons, which is why it
// follows changes of the data too.
void TsitesWindow::retranslate()
{
    setWindowTitle(T("siteswindow"));
    retranslateTree(this);
    search_->setPlaceholderText(T("sitessearch.hint"));
    // Makes the view ask for the headings again; a change of language alone does not reset the
    // model.
    emit model_->headerDataChanged(Qt::Horizontal, 0, SitesModel::ColumnCount - 1);
    // The headings' words of the language shown decide the columns' least widths.
    tableShares_->share();
    historyShares_->share();
    // The rows shown now, out of all sites read.
    count_->setText(T("sites.count").arg(model_->rowCount()).arg(model_->siteCount()));
    // Builds the entries from their data: the name "North" with a count of 3 reads "North (3)".
    // Only texts change here, so the chosen entry stays.
    for (int r = 0; r < groups_->count(); ++r)
        groups_->setItemText(r, r == 0 ? T("sitesgroups.all")
                                       : QString("%1 (%2)").arg(groups_->itemData(r).toString())
                                             .arg(groups_->itemData(r, Qt::UserRole + 1).toInt()));
    tabs_->setTabText(0, T("sitestab.events").arg(history_->recordCount()));
    tabs_->setTabText(1, T("sitestab.backups").arg(backups_->count()));
    // Without a registry the reason must stay on view, even after another message took its place.
    if (!registry_ && !openProblem_.isEmpty())
        showProblem(openProblem_);
    updateButtons();
}

} // namespace arvel

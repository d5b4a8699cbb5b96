/*
 * Compares the window's configuration with another one on two tabs: a tree of differences grouped
 * by page, and a table whose ticked fields are saved as a change set. showDifferences() keeps the
 * differences and has retranslate() build the tree, while setSources() keeps the two
 * configurations and has fillChanges() build the table. Both builders start afresh from the kept
 * data, so a change of language needs no new input. The two calls may come in either order, as
 * retranslate() fills the table again with the board then known. The ticks and site values live in
 * the table itself, where pickedChangeSet() reads them.
 */
#include "comparewindow.h"

#include "ui/translate.h"

#include "rules/fieldnames.h"
#include "storage/settingsfile_io.h"
#include "storage/fileio.h"
#include "translation/translations.h"
#include "qt/qtstring.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace arvel {

namespace {

// The page selector's caption of a page, or "Ogólne" for fields no page edits.
QString pageCaption(int page) { return page < 0 ? T("compare.general") : T(QString("zakladki.%1").arg(page)); }
} // namespace

TcompareWindow::TcompareWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("comparewindow");
    resize(1160, 560);  // room for a field named as its page names it, and a change set's site values
    auto* lay = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setObjectName("comparesummary");
    summary_->setWordWrap(true);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("comparetree");
    tree_->setColumnCount(3);
    tree_->setRootIsDecorated(true);
    tree_->setUniformRowHeights(true);
    tree_->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    tree_->setColumnWidth(0, 500);
    // The values are as wide as they are (a list of control sources is long): the tree
    // scrolls sideways rather than cutting them.
    tree_->header()->setStretchLastSection(false);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The change set of chosen fields.
    auto* builder = new QWidget(this);
    auto* builderLay = new QVBoxLayout(builder);
    changeHint_ = new QLabel(this);
    changeHint_->setObjectName("comparechangehint");
    changeHint_->setWordWrap(true);
    fromOther_ = new QRadioButton(this);
    fromOther_->setObjectName("comparefromother");
    fromOther_->setProperty("trKey", "");
    // Set before toggled() is connected, and in step with takeOther_, which starts as true; no
    // table is filled here.
    fromOther_->setChecked(true);
    fromWindow_ = new QRadioButton(this);
    fromWindow_->setObjectName("comparefromwindow");
    auto* from = new QHBoxLayout;
    from->addWidget(fromOther_);
    from->addWidget(fromWindow_);
    from->addStretch(1);
    changes_ = new QTableWidget(0, 3, this);
    changes_->setObjectName("comparechanges");
    changes_->verticalHeader()->hide();
    changes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    changes_->setSelectionMode(QAbstractItemView::NoSelection);
    changes_->setWordWrap(false);
    changes_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    changes_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    changes_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Interactive);
    changes_->setColumnWidth(1, 200);
    changes_->setColumnWidth(2, 230);
    changeMessage_ = new QLabel(this);
    changeMessage_->setObjectName("comparechangemessage");
    changeMessage_->setProperty("trKey", "");
    changeMessage_->setWordWrap(true);
    changeMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    saveChange_ = new QPushButton(this);
    saveChange_->setObjectName("comparesavechange");
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(changeMessage_, 1);
    saveRow->addWidget(saveChange_);
    builderLay->addWidget(changeHint_);
    builderLay->addLayout(from);
    builderLay->addWidget(changes_, 1);
    builderLay->addLayout(saveRow);

    auto* differences = new QWidget(this);
    auto* diffLay = new QVBoxLayout(differences);
    diffLay->setContentsMargins(0, 0, 0, 0);
    diffLay->addWidget(tree_);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("comparetabs");
    tabs_->addTab(differences, QString());
    tabs_->addTab(builder, QString());
    lay->addWidget(summary_);
    lay->addWidget(tabs_, 1);
    lay->addWidget(buttons);

    // One connection serves both buttons: they exclude each other, so choosing either toggles this
    // one.
    connect(fromOther_, &QRadioButton::toggled, this, [this](bool on) { takeFrom(on); });
    connect(saveChange_, &QPushButton::clicked, this, [this] {
        const QString path = askChangeFile ? askChangeFile(this, "zmiany.txt") : QString();
        if (!path.isEmpty())
            saveChangeSet(path);
    });
}

void TcompareWindow::setSources(std::shared_ptr<const Configuration> window, std::shared_ptr<const Configuration> other)
{
    window_ = std::move(window);
    other_ = std::move(other);
    // Cleared first, since fillChanges() may put a message of its own in the same line.
    showChangeMessage(QString(), false);
    fillChanges();
}

void TcompareWindow::takeFrom(bool other)
{
    // Called from code, the buttons are still on the old side: they are switched, and toggled()
    // calls takeFrom() again. That second call finds them in step with `other`, sets takeOther_
    // and fills the table, so it is filled once.
    if (other != fromOther_->isChecked()) {
        fromOther_->setChecked(other);
        // A checked exclusive button ignores setChecked(false), so takeFrom(false) has its effect
        // here, where checking fromWindow_ unchecks fromOther_.
        fromWindow_->setChecked(!other);
        return;   // toggled() comes back here
    }
    if (other == takeOther_)
        return;
    takeOther_ = other;
    fillChanges();
}

void TcompareWindow::fillChanges()
{
    // The fields ticked, and the site values chosen, stay ticked when the side changes.
    std::map<std::string, int> kept;
    for (int r = 0; r < changes_->rowCount(); ++r) {
        const QTableWidgetItem* item = changes_->item(r, 0);
        auto* site = qobject_cast<QComboBox*>(changes_->cellWidget(r, 2));
        // Kept by path, since row numbers may shift with the side. The index of the site value is
        // enough, as the same path gives the same list of them; a row not ticked loses its choice
        // and starts at 0 again.
        if (item->checkState() == Qt::Checked)
            kept[toStdString(item->data(Qt::UserRole).toString())] = site ? site->currentIndex() : 0;
    }
    set_ = {};
    leftOut_.clear();
    changes_->setRowCount(0);
    const bool boardsDiffer = window_ && other_ && window_->boardType != other_->boardType;
    if (window_ && other_ && !boardsDiffer) {
        // The second argument is the side the values come from: with takeOther_, a field that is 1
        // in the window and 2 on the other side becomes a change to 2.
        fleet::ChangeSetDifference d = takeOther_ ? fleet::changeSetFromDifference(*window_, *other_)
                                                  : fleet::changeSetFromDifference(*other_, *window_);
        set_ = std::move(d.set);
        leftOut_ = std::move(d.leftOut);
    }
    changes_->setRowCount(static_cast<int>(set_.changes.size()));
    for (int r = 0; r < changes_->rowCount(); ++r) {
        const fleet::Change& c = set_.changes[static_cast<size_t>(r)];
        const QString path = toQString(c.path);
        auto* field = new QTableWidgetItem(toQString(fieldCaption(c.path, board_)));
        field->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        field->setCheckState(kept.count(c.path) ? Qt::Checked : Qt::Unchecked);
        // The caption follows the language; the path does not, and is what fillChanges() and
        // pickedChangeSet() go by.
        field->setData(Qt::UserRole, path);
        field->setToolTip(field->text() + "\n" + path);
        changes_->setItem(r, 0, field);
        // A secret says only that it changes, as the list of differences does.
        const bool secret = fleet::holdsSecret({set_.board, {c}});
        const QString value = secret ? T("compare.changed")
                                     : toQString(fieldValueText(c.path, fleet::dumpValueOf(c.value), board_,
                                                                valueContext(c.path)));
        // The tooltip repeats the cell, so a secret does not come out there either.
        auto* shown = new QTableWidgetItem(value);
        shown->setToolTip(value);
        changes_->setItem(r, 1, shown);
        const auto& sites = fleet::siteValuesFor(c.path);
        // With no combo box in the row, pickedChangeSet() takes SiteField::None for it.
        if (sites.empty()) {
            changes_->setItem(r, 2, new QTableWidgetItem);
            continue;
        }
        auto* site = new QComboBox(changes_);
        site->setObjectName("comparesitevalue");
        // Index 0 is always "none", which a row without a kept choice gets. A field with two site
        // values has indexes 0 to 2; the enum value is the item's data, and pickedChangeSet()
        // reads that rather than the index.
        site->addItem(T("comparesite.none"), static_cast<int>(fleet::SiteField::None));
        for (fleet::SiteField f : sites)
        {
            site->addItem(T(fleet::siteFieldTextId(f)), static_cast<int>(f));
            site->setItemData(site->count() - 1, QString(fleet::siteFieldWord(f)), Qt::ToolTipRole);
        }
        const auto k = kept.find(c.path);
        site->setCurrentIndex(k == kept.end() ? 0 : k->second);
        changes_->setCellWidget(r, 2, site);
    }
    // Goes by the set, not the ticks: with rows but no tick the button works, and saveChangeSet()
    // says that nothing is chosen.
    saveChange_->setEnabled(!set_.changes.empty());
    // Boards that differ leave the table empty, and the line says why. Otherwise a single field
    // left out is named alone; with three, the first is named and ", …" follows.
    if (boardsDiffer)
        showChangeMessage(T("cli.fleet.boards"), true);
    else if (!leftOut_.empty())
        showChangeMessage(T("cli.fleet.leftout").arg(toQString(leftOut_.front()) +
                                                     (leftOut_.size() > 1 ? QString(", …") : QString())), false);
}

// Reads the choice off the table at the moment of the call; the changes themselves come from set_,
// picked by path.
fleet::ChangeSet TcompareWindow::pickedChangeSet() const
{
    std::vector<fleet::ChangePick> picks;
    for (int r = 0; r < changes_->rowCount(); ++r) {
        const QTableWidgetItem* item = changes_->item(r, 0);
        if (item->checkState() != Qt::Checked)
            continue;
        auto* site = qobject_cast<QComboBox*>(changes_->cellWidget(r, 2));
        picks.push_back({toStdString(item->data(Qt::UserRole).toString()),
                         site ? static_cast<fleet::SiteField>(site->currentData().toInt()) : fleet::SiteField::None});
    }
    return fleet::pickChanges(set_, picks);
}

void TcompareWindow::showChangeMessage(const QString& text, bool fault)
{
    // The empty style sheet takes back the red of an earlier fault.
    changeMessage_->setStyleSheet(fault ? "color:#b00000;" : QString());
    changeMessage_->setText(text);
}

bool TcompareWindow::saveChangeSet(const QString& path)
{
    const fleet::ChangeSet set = pickedChangeSet();
    // Nothing is ticked: it stops before any file is touched.
    if (set.changes.empty()) {
        showChangeMessage(T("compare.change.none"), true);
        return false;
    }
    fleet::ChangeSetOrigin origin;
    origin.date = QDateTime::currentDateTime().toString("yyyy-MM-dd").toStdString();
    const std::string window = toStdString(T("compare.window"));
    const std::string other = toStdString(what_);
    // The same order as the arguments in fillChanges(): `to` is the side whose values the set
    // holds.
    origin.from = takeOther_ ? window : other;
    origin.to = takeOther_ ? other : window;
    const std::string text = fleet::writeChangeSet(set, language(), origin);
    std::string why;
    // A station key or a password in it: the file is the user's alone.
    if (!writeFileReplacing(toStdString(path), std::vector<uint8_t>(text.begin(), text.end()), &why,
                            fleet::holdsSecret(set) ? NewFileAccess::Private : NewFileAccess::Shared)) {
        // Both texts go in with one arg() call, so a "%2" in the path is not replaced by the
        // reason.
        showChangeMessage(T("compare.change.failed").arg(path, toQString(why)), true);
        return false;
    }
    showChangeMessage(QString::fromStdString(trn("compare.change.saved", static_cast<long long>(set.changes.size()),
                                                  {QDir::toNativeSeparators(path).toStdString()})),
                      false);
    return true;
}


void TcompareWindow::showDifferences(const std::vector<ConfigDifference>& diffs, const QString& otherKey,
                                     const QString& what, int board)
{
    // The tree is built from these members, so they are set before retranslate(). otherKey_ stays
    // a key for T(), to follow the language; what_ is put in as given.
    board_ = board;
    diffs_ = diffs;
    otherKey_ = otherKey;
    what_ = what;
    retranslate();
}

void TcompareWindow::retranslate()
{
    setWindowTitle(T("comparewindow"));
    retranslateTree(this);
    tabs_->setTabText(0, T("comparetab.differences"));
    tabs_->setTabText(1, T("comparetab.changeset"));
    fromOther_->setText(T("comparefromother").arg(what_));
    changes_->setHorizontalHeaderLabels({T("comparechanges.c0"), T("comparechanges.c1"), T("comparechanges.c2")});
    tree_->setHeaderLabels({T("comparetree.c0"), T("compare.window"), T(otherKey_)});
    // The namespace is needed: inside the class the plain name means the member function.
    const std::vector<ShownDifference> shown = arvel::showDifferences(diffs_, board_);
    summary_->setText(shown.empty() ? T("compare.same").arg(what_) : T("compare.count").arg(what_).arg(shown.size()));
    tree_->clear();
    // Pages in selector order, fields in record order within each page.
    std::map<int, QTreeWidgetItem*> groups;
    for (const ShownDifference& d : shown) {
        // A reference into the map: a page met for the first time yields a null pointer, and the
        // group created below is stored in the map through it.
        QTreeWidgetItem*& group = groups[d.page];
        if (!group) {
            group = new QTreeWidgetItem({pageCaption(d.page)});
            QFont f = group->font(0);
            f.setBold(true);
            group->setFont(0, f);
        }
        // Secrets only say that they differ; values read as their pages show them.
        const QString caption = toQString(d.field);
        auto* item = new QTreeWidgetItem(group, {caption, toQString(d.before), toQString(d.after)});
        for (int c = 0; c < 3; ++c)
            item->setToolTip(c, item->text(c));
    }
    for (auto& [page, group] : groups) {
        // Groups join the tree in the map's order, not in the order their first difference came
        // up; a negative page, the general group, comes first. They must be in the tree before
        // setExpanded() has an effect.
        tree_->addTopLevelItem(group);
        group->setExpanded(true);
        group->setText(0, group->text(0) + QString(" (%1)").arg(group->childCount()));
    }
    // Room between the columns, so that one value does not run into the next.
    for (int c : {1, 2}) {
        tree_->resizeColumnToContents(c);
        tree_->setColumnWidth(c, tree_->columnWidth(c) + 2 * fontMetrics().averageCharWidth());
    }
    // The change set's fields named in the language shown, the ticks kept.
    if (window_ && other_)
        fillChanges();
}

} // namespace arvel

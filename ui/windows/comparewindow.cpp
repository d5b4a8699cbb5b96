#include "comparewindow.h"

#include "ui/translate.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace arvel {

namespace {
QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The page selector's caption of a page, or "Ogólne" for fields no page edits.
QString pageCaption(int page) { return page < 0 ? T("compare.general") : T(QString("zakladki.%1").arg(page)); }
} // namespace

TcompareWindow::TcompareWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("comparewindow");
    resize(760, 520);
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
    tree_->setColumnWidth(0, 320);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(summary_);
    lay->addWidget(tree_, 1);
    lay->addWidget(buttons);
}

int TcompareWindow::pageOf(const ConfigDifference& d)
{
    const std::string& r = d.record;
    if (r == "OptStruct")
        return startsWith(d.path, "OptStruct.simPin") || startsWith(d.path, "OptStruct.modemNumber") ||
                       startsWith(d.path, "OptStruct.smsCenter")
                   ? 0
                   : 6;
    static const std::map<std::string, int> pages = {
        {"UsersStruct", 1}, {"users", 1},         {"userCount", 1},    {"notes", 1},        {"InputStruct", 2},
        {"OutStruct", 3},   {"TimrStruct", 4},    {"TestStruct", 5},   {"TimesStruct", 5},  {"CountStruct", 5},
        {"SmtpStruct", 5},  {"CommStruct", 5},    {"GprsCfgStruct", 5}, {"EvntStruct", 5},  {"AninpStruct", 7},
        {"WireStruct", 7},  {"HumStruct", 7},     {"LogTxtStruct", 9}, {"LogBinStruct", 9}, {"ScreenStruct", 9}};
    const auto it = pages.find(r);
    return it == pages.end() ? -1 : it->second;
}

QString TcompareWindow::describe(const ConfigDifference& d)
{
    const QString none = T("compare.none");
    // The page says where; the record's name in front of the field adds nothing to a short line.
    QString field = q(d.path);
    if (field.startsWith(q(d.record) + "."))
        field = field.mid(static_cast<qsizetype>(d.record.size()) + 1);
    return QString("%1 › %2: %3 → %4")
        .arg(pageCaption(pageOf(d)), field,
             d.inOld ? q(d.oldValue) : none, d.inNew ? q(d.newValue) : none);
}

void TcompareWindow::showDifferences(const std::vector<ConfigDifference>& diffs, const QString& otherKey,
                                     const QString& what)
{
    diffs_ = diffs;
    otherKey_ = otherKey;
    what_ = what;
    retranslate();
}

void TcompareWindow::retranslate()
{
    setWindowTitle(T("comparewindow"));
    tree_->setHeaderLabels({T("comparetree.c0"), T("compare.window"), T(otherKey_)});
    summary_->setText(diffs_.empty() ? T("compare.same").arg(what_)
                                     : T("compare.count").arg(what_).arg(diffs_.size()));
    tree_->clear();
    // Pages in selector order, fields in record order within each page.
    std::map<int, QTreeWidgetItem*> groups;
    for (const auto& d : diffs_) {
        const int page = pageOf(d);
        QTreeWidgetItem*& group = groups[page];
        if (!group) {
            group = new QTreeWidgetItem({pageCaption(page)});
            QFont f = group->font(0);
            f.setBold(true);
            group->setFont(0, f);
        }
        const QString none = T("compare.none");
        auto* item = new QTreeWidgetItem(
            group, {q(d.path), d.inOld ? q(d.oldValue) : none, d.inNew ? q(d.newValue) : none});
        item->setToolTip(0, q(d.path));
    }
    for (auto& [page, group] : groups) {
        tree_->addTopLevelItem(group);
        group->setExpanded(true);
        group->setText(0, group->text(0) + QString(" (%1)").arg(group->childCount()));
    }
}

} // namespace arvel

#include "comparewindow.h"

#include "ui/translate.h"

#include "rules/fieldnames.h"
#include "qt/qtstring.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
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
    resize(940, 520);  // room for a field named as its page names it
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
    lay->addWidget(summary_);
    lay->addWidget(tree_, 1);
    lay->addWidget(buttons);
}


void TcompareWindow::showDifferences(const std::vector<ConfigDifference>& diffs, const QString& otherKey,
                                     const QString& what, int board)
{
    board_ = board;
    diffs_ = diffs;
    otherKey_ = otherKey;
    what_ = what;
    retranslate();
}

void TcompareWindow::retranslate()
{
    setWindowTitle(T("comparewindow"));
    tree_->setHeaderLabels({T("comparetree.c0"), T("compare.window"), T(otherKey_)});
    const std::vector<ShownDifference> shown = arvel::showDifferences(diffs_, board_);
    summary_->setText(shown.empty() ? T("compare.same").arg(what_) : T("compare.count").arg(what_).arg(shown.size()));
    tree_->clear();
    // Pages in selector order, fields in record order within each page.
    std::map<int, QTreeWidgetItem*> groups;
    for (const ShownDifference& d : shown) {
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
        tree_->addTopLevelItem(group);
        group->setExpanded(true);
        group->setText(0, group->text(0) + QString(" (%1)").arg(group->childCount()));
    }
    // Room between the columns, so that one value does not run into the next.
    for (int c : {1, 2}) {
        tree_->resizeColumnToContents(c);
        tree_->setColumnWidth(c, tree_->columnWidth(c) + 2 * fontMetrics().averageCharWidth());
    }
}

} // namespace arvel

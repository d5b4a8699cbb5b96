/*
 * Runs a rule whenever a line edit's text or a grid cell's data changes, and shows a refusal
 * through colours and a tool tip. Each watcher is a child of the widget it watches, and both kinds
 * share one object name by which a recheck finds them. The reason is also stored in a widget
 * property or in the cell's own data, where the query functions read it without running the rule
 * again. The question before a save examines the configuration, not these marks.
 */
#include "fieldmarks.h"

#include "tokno.h"
#include "translate.h"

#include "rules/fieldnames.h"
#include "qt/qtstring.h"

#include <QBrush>
#include <QColor>
#include <QLineEdit>
#include <QTableWidget>

namespace arvel {

namespace {

constexpr int kProblemRole = Qt::UserRole + 77;
const QColor kRefusedCell(255, 214, 214);

QString hintOf(const QObject* o)
{
    // A widget without a hint text gets an empty tool tip, which clears the reason shown before.
    const QString key = translationKey(o) + ".hint";
    return hasText(key) ? T(key) : QString();
}

class EditWatcher : public QObject {
public:
    EditWatcher(QLineEdit* edit, FieldRule rule) : QObject(edit), edit_(edit), rule_(std::move(rule))
    {
        setObjectName("fieldcheck");
        connect(edit, &QLineEdit::textChanged, this, [this] { apply(); });
        // Judges the text already in the edit, since textChanged reports only later changes.
        apply();
    }
    void apply()
    {
        const FieldVerdict v = rule_(edit_->text().toStdString());
        // An empty reason means the value was accepted; the property, frame and tool tip all
        // follow from that.
        const QString reason = toQString(v.text());
        edit_->setProperty("fieldProblem", reason);
        edit_->setStyleSheet(reason.isEmpty() ? QString()
                                              : "QLineEdit { border: 2px solid #c00000; background: #fff0f0; }");
        edit_->setToolTip(reason.isEmpty() ? hintOf(edit_) : reason);
    }

private:
    QLineEdit* edit_;
    FieldRule rule_;
};

class GridWatcher : public QObject {
public:
    GridWatcher(QTableWidget* grid, std::function<FieldRule(int, int)> ruleFor)
        : QObject(grid), grid_(grid), ruleFor_(std::move(ruleFor))
    {
        setObjectName("fieldcheck");
        connect(grid->model(), &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& a, const QModelIndex& b) {
                    // One signal can cover a block of cells: rows 2 to 4 and columns 0 to 1 give
                    // six checks.
                    for (int r = a.row(); r <= b.row(); ++r)
                        for (int c = a.column(); c <= b.column(); ++c)
                            apply(r, c);
                });
        applyAll();
    }
    void applyAll()
    {
        for (int r = 0; r < grid_->rowCount(); ++r)
            for (int c = 0; c < grid_->columnCount(); ++c)
                apply(r, c);
    }
    void apply(int row, int column)
    {
        // The setData calls below emit dataChanged, which leads back here; the flag ends that
        // nested call before it marks the cell again.
        if (busy_)
            return;
        const FieldRule rule = ruleFor_(row, column);
        QTableWidgetItem* item = grid_->item(row, column);
        if (!rule || !item)
            return;
        const FieldVerdict v = rule(item->text().toStdString());
        const QString reason = toQString(v.text());
        busy_ = true;  // the marks change the cell's data too
        item->setData(kProblemRole, reason.isEmpty() ? QVariant() : QVariant(reason));
        item->setData(Qt::ToolTipRole, reason.isEmpty() ? QVariant() : QVariant(reason));
        // An empty QVariant removes the cell's own background, so the view's normal colours
        // return.
        if (reason.isEmpty())
            item->setData(Qt::BackgroundRole, QVariant());
        else
            item->setBackground(QBrush(kRefusedCell));
        busy_ = false;
    }

private:
    QTableWidget* grid_;
    std::function<FieldRule(int, int)> ruleFor_;
    bool busy_ = false;
};

} // namespace

void checkAsTyped(QLineEdit* edit, FieldRule rule)
{
    // The edit owns the watcher as its parent, so both are destroyed together.
    new EditWatcher(edit, std::move(rule));
}

void checkCellsAsTyped(QTableWidget* grid, std::function<FieldRule(int row, int column)> ruleFor)
{
    new GridWatcher(grid, std::move(ruleFor));
}

QString fieldProblem(const QLineEdit* edit)
{
    return edit->property("fieldProblem").toString();
}

QString cellProblem(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->data(kProblemRole).toString() : QString();
}

void recheckFields(QWidget* root)
{
    for (QObject* o : root->findChildren<QObject*>("fieldcheck")) {
        // The watchers declare no Q_OBJECT, so qobject_cast cannot tell them apart.
        if (auto* e = dynamic_cast<EditWatcher*>(o))
            e->apply();
        else if (auto* g = dynamic_cast<GridWatcher*>(o))
            g->applyAll();
    }
}

bool confirmInvalidFields(Tokno& w, const char* goOnKey)
{
    // Comes first because the check below reads w.config(), not the widgets.
    w.PagesToStructs();
    const auto refused = invalidFields(w.config());
    if (refused.empty())
        return true;
    // Every refused value, in the list that scrolls as the changes before a write do.
    QStringList lines;
    for (const InvalidField& f : refused)
        lines << "• " + toQString(fieldCaption(f.path, w.boardType())) + ": " + toQString(f.value) + " — " + toQString(f.verdict.text());
    w.beep(BeepKind::Error);
    return w.prompter().questionWithList(&w, "invalidfields", T("IDS_207"), T("check.list").arg(refused.size()), lines,
                                         T(goOnKey));
}

} // namespace arvel

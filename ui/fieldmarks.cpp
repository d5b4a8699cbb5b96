#include "fieldmarks.h"

#include "translate.h"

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
    const QString key = translationKey(o) + ".hint";
    return hasText(key) ? T(key) : QString();
}

// The rule of a checked field of the records; one that refuses nothing (and says so on the
// console) for a field the table does not hold, which the table's test finds.
FieldRule ruleOf(const std::string& path)
{
    if (const CheckedField* f = checkedField(path))
        return f->rule;
    qWarning("no check is kept for %s", path.c_str());
    return [](std::string_view) { return FieldVerdict{}; };
}

class EditWatcher : public QObject {
public:
    EditWatcher(QLineEdit* edit, FieldRule rule, std::string path = {})
        : QObject(edit), edit_(edit), rule_(std::move(rule)), path_(std::move(path))
    {
        setObjectName("fieldcheck");
        connect(edit, &QLineEdit::textChanged, this, [this] { apply(); });
        apply();
    }
    void apply()
    {
        const FieldVerdict v = rule_(edit_->text().toStdString());
        const QString reason = toQString(v.text());
        edit_->setProperty("fieldProblem", reason);
        edit_->setStyleSheet(reason.isEmpty() ? QString()
                                              : "QLineEdit { border: 2px solid #c00000; background: #fff0f0; }");
        edit_->setToolTip(reason.isEmpty() ? hintOf(edit_) : reason);
    }

    QLineEdit* edit() const { return edit_; }
    const std::string& path() const { return path_; }

private:
    QLineEdit* edit_;
    FieldRule rule_;
    std::string path_;  // the field of the records, when it is one
};

class GridWatcher : public QObject {
public:
    GridWatcher(QTableWidget* grid, std::function<std::string(int, int)> pathOf)
        : QObject(grid), grid_(grid), pathOf_(std::move(pathOf))
    {
        setObjectName("fieldcheck");
        connect(grid->model(), &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& a, const QModelIndex& b) {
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
        if (busy_)
            return;
        const std::string path = pathOf_(row, column);
        QTableWidgetItem* item = grid_->item(row, column);
        if (path.empty() || !item)
            return;
        const FieldVerdict v = ruleOf(path)(item->text().toStdString());
        const QString reason = toQString(v.text());
        busy_ = true;  // the marks change the cell's data too
        item->setData(kProblemRole, reason.isEmpty() ? QVariant() : QVariant(reason));
        item->setData(Qt::ToolTipRole, reason.isEmpty() ? QVariant() : QVariant(reason));
        if (reason.isEmpty())
            item->setData(Qt::BackgroundRole, QVariant());
        else
            item->setBackground(QBrush(kRefusedCell));
        busy_ = false;
    }

    QTableWidget* grid() const { return grid_; }
    std::string pathOf(int row, int column) const { return pathOf_(row, column); }

private:
    QTableWidget* grid_;
    std::function<std::string(int, int)> pathOf_;
    bool busy_ = false;
};

} // namespace

void markField(QLineEdit* edit, std::string path)
{
    FieldRule rule = ruleOf(path);
    new EditWatcher(edit, std::move(rule), std::move(path));
}

void markCells(QTableWidget* grid, std::function<std::string(int row, int column)> pathOf)
{
    new GridWatcher(grid, std::move(pathOf));
}

void checkAsTyped(QLineEdit* edit, FieldRule rule)
{
    new EditWatcher(edit, std::move(rule));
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
        if (auto* e = dynamic_cast<EditWatcher*>(o))
            e->apply();
        else if (auto* g = dynamic_cast<GridWatcher*>(o))
            g->applyAll();
    }
}

std::vector<FieldMark> fieldMarks(QWidget* root)
{
    std::vector<FieldMark> out;
    for (QObject* o : root->findChildren<QObject*>("fieldcheck")) {
        if (auto* e = dynamic_cast<EditWatcher*>(o); e && !e->path().empty()) {
            out.push_back({e->path(), e->edit(), -1, -1, fieldProblem(e->edit())});
        } else if (auto* g = dynamic_cast<GridWatcher*>(o)) {
            for (int r = 0; r < g->grid()->rowCount(); ++r)
                for (int c = 0; c < g->grid()->columnCount(); ++c)
                    if (std::string path = g->pathOf(r, c); !path.empty())
                        out.push_back({std::move(path), g->grid(), r, c, cellProblem(g->grid(), r, c)});
        }
    }
    return out;
}

} // namespace arvel

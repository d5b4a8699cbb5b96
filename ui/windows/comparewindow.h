// "Porównanie ustawień": the differences between the window's configuration and a
// settings file or the module, field by field, grouped by the page that edits them.
#pragma once

#include "model/compare.h"

#include <QDialog>

class QLabel;
class QTreeWidget;

namespace arvel {

class TcompareWindow : public QDialog {
    Q_OBJECT
public:
    explicit TcompareWindow(QWidget* parent = nullptr);

    // Shows `diffs` (old = the window, new = `otherKey`'s side: "compare.file" or
    // "compare.module") under the name of what was compared.
    // `board` decides how recipients are named (columns 1-8 or groups a-h).
    void showDifferences(const std::vector<ConfigDifference>& diffs, const QString& otherKey, const QString& what,
                         int board);

    void retranslate();

    QTreeWidget* tree() const { return tree_; }
    QLabel* summary() const { return summary_; }

private:
    QLabel* summary_;
    QTreeWidget* tree_;
    std::vector<ConfigDifference> diffs_;
    QString otherKey_;
    QString what_;
    int board_ = 0;
};

} // namespace arvel

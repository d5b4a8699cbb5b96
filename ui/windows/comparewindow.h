// "Porównanie ustawień": the differences between the window's configuration and a
// settings file or the module, field by field, grouped by the page that edits them; and,
// on its second tab, a change set of the fields one ticks, their values taken from the file
// (or the module) or from the window, a site's own value from the registry where a field takes
// one, saved as a change-set file for a job over many modules.
#pragma once

#include "model/compare.h"
#include "fleet/changeset.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTabWidget;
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

    // The two configurations compared (the window's and the other side's), for the change set.
    void setSources(std::shared_ptr<const Configuration> window, std::shared_ptr<const Configuration> other);
    // The values of the change set: the other side's (true) or the window's.
    void takeFrom(bool other);
    // The change set of the fields ticked, each with the site value chosen for it.
    fleet::ChangeSet pickedChangeSet() const;
    // Writes it (the user's alone when it holds a secret); the builder's line says how it went.
    bool saveChangeSet(const QString& path);
    // The save dialog, given by the manager (empty: cancelled).
    std::function<QString(QWidget* parent, const QString& name)> askChangeFile;

    QTreeWidget* tree() const { return tree_; }
    QLabel* summary() const { return summary_; }
    QTabWidget* tabs() const { return tabs_; }
    QTableWidget* changeTable() const { return changes_; }
    QLabel* changeMessage() const { return changeMessage_; }

private:
    void fillChanges();
    void showChangeMessage(const QString& text, bool fault);

    QLabel* summary_;
    QTreeWidget* tree_;
    std::vector<ConfigDifference> diffs_;
    QString otherKey_;
    QString what_;
    int board_ = 0;

    QTabWidget* tabs_;
    QRadioButton *fromOther_, *fromWindow_;
    QTableWidget* changes_;
    QLabel *changeHint_, *changeMessage_;
    QPushButton* saveChange_;
    std::shared_ptr<const Configuration> window_, other_;
    fleet::ChangeSet set_;
    std::vector<std::string> leftOut_;
    bool takeOther_ = true;
};

} // namespace arvel

// "Kopie zapasowe ustawień modułów": the backups kept before module writes and
// firmware updates, newest first; one can be opened or compared with the window.
#pragma once

#include "storage/backups.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace arvel {

class TbackupsWindow : public QDialog {
    Q_OBJECT
public:
    explicit TbackupsWindow(QWidget* parent = nullptr);

    // Lists the backups in `folder` again; `enabled` is the backup setting as it stands.
    void showFolder(const QString& folder, bool enabled);
    void refresh();
    void retranslate();

    QTreeWidget* list() const { return list_; }
    QCheckBox* enabledBox() const { return enabled_; }
    // The selected backup's path (empty when none is selected).
    QString selectedPath() const;

signals:
    void openRequested(const QString& path);
    void compareRequested(const QString& path);
    void enabledChanged(bool on);

private:
    void updateButtons();

    QString folder_;
    QLabel* summary_;
    QTreeWidget* list_;
    QCheckBox* enabled_;
    QPushButton* open_;
    QPushButton* compare_;
    QPushButton* folderButton_;
    QPushButton* close_;
};

} // namespace arvel

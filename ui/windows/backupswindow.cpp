/*
 * Shows the backups kept in one folder and passes the chosen one's path on through signals,
 * leaving the opening and comparing to whoever connects to them. showFolder() sets the folder and
 * calls refresh(), which rebuilds the rows from the store and ends in retranslate() and
 * updateButtons(). Column 0 of a row carries the backup's path, and selectedPath() reads it back
 * for the buttons, the double click and the reselection after a rebuild.
 */
#include "backupswindow.h"
#include "backupchoice.h"

#include "ui/translate.h"
#include "storage/filepath.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace arvel {

TbackupsWindow::TbackupsWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("backupswindow");
    resize(640, 460);
    auto* lay = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setObjectName("backupssummary");
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    list_ = new QTreeWidget(this);
    list_->setObjectName("backupslist");
    list_->setColumnCount(3);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setStretchLastSection(false);
    enabled_ = new QCheckBox(this);
    enabled_->setObjectName("backupsenabled");

    auto* buttons = new QHBoxLayout;
    auto make = [this, buttons](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    open_ = make("backupopen");
    compare_ = make("backupcompare");
    folderButton_ = make("backupfolder");
    buttons->addStretch(1);
    close_ = make("backupclose");

    lay->addWidget(summary_);
    lay->addWidget(list_, 1);
    lay->addWidget(enabled_);
    lay->addLayout(buttons);

    connect(list_, &QTreeWidget::itemSelectionChanged, this, &TbackupsWindow::updateButtons);
    connectBackupChoice(this, list_, open_, compare_, &TbackupsWindow::selectedPath);
    connect(folderButton_, &QPushButton::clicked, this, [this] {
        // Created first, so that there is a folder to open even before a backup has been kept in
        // it.
        QDir().mkpath(folder_);
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder_));
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(enabled_, &QCheckBox::toggled, this, &TbackupsWindow::enabledChanged);
    retranslate();
}

void TbackupsWindow::showFolder(const QString& folder, bool enabled)
{
    folder_ = folder;
    // setChecked() would otherwise emit toggled() and so enabledChanged(), as though the user had
    // changed the setting.
    const QSignalBlocker block(enabled_);
    enabled_->setChecked(enabled);
    refresh();
}

void TbackupsWindow::refresh()
{
    // Read before clear(), which deletes the items that hold the paths.
    const QString selected = selectedPath();
    list_->clear();
    const BackupStore store(folder_.toStdString());
    const QLocale locale;
    for (const BackupEntry& e : store.list()) {
        const QString path = QString::fromStdString(utf8Name(e.path));
        auto* item = new QTreeWidgetItem(list_, {QString::fromStdString(e.moduleId), QString::fromStdString(e.stamp),
                                                 locale.formattedDataSize(static_cast<qint64>(e.size))});
        item->setData(0, Qt::UserRole, path);
        item->setToolTip(0, path);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        if (path == selected)
            list_->setCurrentItem(item);
    }
    // There is no current item when nothing was selected before or the selected backup is gone
    // from the folder: the first row is taken then. In single selection the current item becomes
    // the selected one too, so the buttons have a path to work on.
    if (!list_->currentItem() && list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
    list_->resizeColumnToContents(1);
    list_->resizeColumnToContents(2);
    retranslate();
}

void TbackupsWindow::retranslate()
{
    setWindowTitle(T("backupswindow"));
    list_->setHeaderLabels({T("backupslist.c0"), T("backupslist.c1"), T("backupslist.c2")});
    const int n = list_->topLevelItemCount();
    // The folder is put in last, so a "%1" in its name is not taken for a place to fill.
    summary_->setText(n == 0 ? T("backups.none").arg(QDir::toNativeSeparators(folder_))
                             : T("backups.count").arg(n).arg(QDir::toNativeSeparators(folder_)));
    // A button's object name is also the key of its text, so renaming one changes the text looked
    // up.
    for (QPushButton* b : {open_, compare_, folderButton_, close_})
        b->setText(T(b->objectName()));
    enabled_->setText(T("backupsenabled"));
    updateButtons();
}

QString TbackupsWindow::selectedPath() const
{
    const auto items = list_->selectedItems();
    return items.isEmpty() ? QString() : items.front()->data(0, Qt::UserRole).toString();
}

void TbackupsWindow::updateButtons()
{
    const bool any = !selectedPath().isEmpty();
    open_->setEnabled(any);
    compare_->setEnabled(any);
}

} // namespace arvel

// Everyday habits with settings files: the recent files in the File menu and a file
// dropped on the window, both opened as File → Open opens a file.
#include "pages.h"

#include "ui/tokno.h"
#include "ui/translate.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace arvel {

namespace {

// The one settings file a drag carries, or empty.
QString droppedSettingsFile(const QMimeData* mime)
{
    // Exactly one file is taken; when two are dragged together, neither is opened.
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return {};
    const QUrl url = mime->urls().front();
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    // Only the part after the last dot counts, in either case: "dom.v2.TVK" is taken,
    // "dom.tvk.bak" is not.
    return QFileInfo(path).suffix().compare("tvk", Qt::CaseInsensitive) == 0 ? path : QString();
}

// Handles file drags for the main window, which is also its parent and so deletes it. Returning
// true ends the handling of an event here; false passes it on, so drags of other things reach the
// window as usual.
class DropFilter : public QObject {
public:
    explicit DropFilter(Tokno& w) : QObject(&w), w_(w) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != &w_)
            return false;
        // Drag enter and drag move events both derive from QDropEvent, so one cast serves for
        // either.
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            auto* d = static_cast<QDropEvent*>(e);
            if (droppedSettingsFile(d->mimeData()).isEmpty())
                return false;
            d->acceptProposedAction();
            return true;
        }
        if (e->type() == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(e);
            const QString path = droppedSettingsFile(d->mimeData());
            if (path.isEmpty())
                return false;
            d->acceptProposedAction();
            // Opened once the drag has ended: the question about unsaved changes is modal.
            QMetaObject::invokeMethod(&w_, [this, path] {
                if (w_.confirmDiscardChanges())
                    w_.openSettingsFile(path);
            }, Qt::QueuedConnection);
            return true;
        }
        return false;
    }

private:
    Tokno& w_;
};

// Builds the menu anew on each call. clear() also deletes the old entries the menu owns, and their
// connections go with them.
void fillRecentMenu(Tokno& w, QMenu* menu)
{
    menu->clear();
    const QStringList files = w.settings().recentFiles;
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        // The entry keeps the path itself and not its position, because the list may have changed
        // by the time it is clicked. A first file "dom.tvk" gets the text "&1 dom.tvk", which
        // makes 1 its access key.
        auto* a = menu->addAction(QString("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
        a->setToolTip(QDir::toNativeSeparators(path));
        a->setStatusTip(QDir::toNativeSeparators(path));
        QObject::connect(a, &QAction::triggered, &w, [&w, path] {
            // The list is not checked while the menu is built, so a file that has since gone is
            // noticed only here. Its path is then dropped and the list saved, and the entry is
            // missing the next time the menu opens.
            if (!QFileInfo(path).isFile()) {
                w.beep(BeepKind::Error);
                w.prompter().error(&w, T("IDS_4"), T("recent.missing").arg(QDir::toNativeSeparators(path)));
                w.settings().recentFiles.removeAll(path);
                w.settings().save();
                return;
            }
            if (w.confirmDiscardChanges())
                w.openSettingsFile(path);
        });
    }
    if (files.isEmpty())
        menu->addAction(T("compare.none"))->setEnabled(false);
    menu->addSeparator();
    auto* clear = menu->addAction(T("recent.clear"));
    clear->setObjectName("recentclear");
    clear->setEnabled(!files.isEmpty());
    QObject::connect(clear, &QAction::triggered, &w, [&w] {
        w.settings().recentFiles.clear();
        w.settings().save();
    });
}

} // namespace

void installFileHabits(Tokno& w)
{
    if (auto* file = w.findChild<QMenu*>("Plik1")) {
        auto* recent = new QMenu(file);
        recent->setObjectName("recentfiles");
        QAction* before = nullptr;  // right under "Otwórz"
        for (QAction* a : file->actions())
            if (a->objectName() == "Za1")
                before = a;
        // If no action is named "Za1", before is still null and insertMenu puts the submenu at the
        // end.
        file->insertMenu(before, recent);
        // Built when it opens, so it always shows the list as it stands, in this language.
        QObject::connect(recent, &QMenu::aboutToShow, &w, [&w, recent] { fillRecentMenu(w, recent); });
        // Filled now as well, so the submenu has entries before it is opened for the first time.
        fillRecentMenu(w, recent);
        // Only the title needs a hook; the entries get their language when the menu opens.
        w.languageHooks.push_back([recent] { recent->setTitle(T("recentfiles")); });
        recent->setTitle(T("recentfiles"));
    }
    w.fileHooks.push_back([&w](const QString& path) {
        w.settings().addRecentFile(path);
        w.settings().save();
    });
    // Without this the window would receive no drag events, and the filter would have nothing to
    // act on.
    w.setAcceptDrops(true);
    w.installEventFilter(new DropFilter(w));
}

} // namespace arvel

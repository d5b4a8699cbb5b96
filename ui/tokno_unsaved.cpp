// Unsaved changes: the window compares the configuration the pages hold with what
// was last loaded, read, saved or written, marks the title while they differ, and
// asks before an action would drop them.
#include "tokno.h"
#include "pages/phonespage.h"

#include "formgrid.h"
#include "translate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>

#include <memory>

namespace arvel {

namespace {

// Starts the window's check a moment after the user typed or clicked in it, so that
// the mark follows edits without rebuilding the configuration on every key.
class EditWatcher : public QObject {
public:
    EditWatcher(QWidget* window, QTimer* check) : QObject(window), window_(window), check_(check) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::FocusOut:
            if (auto* w = qobject_cast<QWidget*>(o); w && w->window() == window_)
                check_->start();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* window_;
    QTimer* check_;
};

} // namespace

QByteArray Tokno::configurationFingerprint()
{
    PagesToStructs();
    // The records as the module would get them: the data area of a fresh image, built
    // aside so that the current image (and its header with the versions) stays as it is.
    auto copy = std::make_unique<Configuration>(cfg_);
    copy->pagesToStructs = nullptr;
    copy->statusMessage = nullptr;
    copy->StructsToDatabase();
    QByteArray fp(reinterpret_cast<const char*>(copy->image.data), sizeof copy->image.data);
    fp += static_cast<char>(cfg_.boardType);
    fp += phones_->notesMemo()->toPlainText().toUtf8();
    if (board().userList)
        for (int r = 0; r < phones_->plexaPhones()->rowCount(); ++r)
            for (int c = 1; c <= 4; ++c)
                fp += '\x1f' + cellText(phones_->plexaPhones(), r, c).toUtf8();
    return fp;
}

bool Tokno::hasUnsavedChanges()
{
    const bool changed = configurationFingerprint() != savedFingerprint_;
    setWindowModified(changed);
    return changed;
}

void Tokno::markSaved()
{
    savedFingerprint_ = configurationFingerprint();
    setWindowModified(false);
    updateCaption();
    if (!modifiedCheck_) {
        modifiedCheck_ = new QTimer(this);
        modifiedCheck_->setSingleShot(true);
        modifiedCheck_->setInterval(600);
        connect(modifiedCheck_, &QTimer::timeout, this, [this] { refreshModifiedMark(); });
        editWatcher_ = new EditWatcher(this, modifiedCheck_);
        qApp->installEventFilter(editWatcher_);
    }
}

void Tokno::refreshModifiedMark()
{
    if (linkBusy_ || closing_)
        return;
    // Collecting the pages closes open cell editors: wait until the user has left the cell.
    for (GridDelegate* d : findChildren<GridDelegate*>())
        if (d->openEditor())
            return;
    if (QWidget* f = QApplication::focusWidget(); f && f->parentWidget() &&
                                                  qobject_cast<QAbstractItemView*>(f->parentWidget()->parentWidget()))
        return;
    hasUnsavedChanges();
}

void Tokno::markChanged()
{
    if (!closing_)
        setWindowModified(true);
}

bool Tokno::confirmDiscardChanges()
{
    const QByteArray shown = configurationFingerprint();
    setWindowModified(shown != savedFingerprint_);
    if (shown == savedFingerprint_)
        return true;
    // Written to the module but not to the window's file: the question says which it lacks.
    const bool inModuleOnly = !currentFileName.isEmpty() && shown == moduleFingerprint_;
    const QString question = inModuleOnly ? T("IDS_UNSAVED_FILE").arg(QFileInfo(currentFileName).fileName())
                                          : T("IDS_UNSAVED");
    switch (prompter_->askSave(this, T("IDS_207"), question)) {
    case SaveAnswer::Save:
        if (!zapisplik(currentFileName, askFileName))
            return false;
        askFileName = false;
        return true;
    case SaveAnswer::Discard:
        return true;
    case SaveAnswer::Cancel:
        break;
    }
    return false;
}

} // namespace arvel

/*
 * Edits one notification record in a modal dialog built around a shared editor widget. Opening it
 * fills the editor from the record, and only an accepted dialog writes the editor's content back,
 * so a cancelled one never touches the caller's record. One instance is reused for all openings,
 * which is why everything that depends on the record is set again by each load.
 */
#include "sendreqwindow.h"

#include "ui/notifyeditor.h"
#include "ui/tokno.h"
#include "ui/translate.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace arvel {

Tsendreqwindow::Tsendreqwindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("sendreqwindow");
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    caption_ = new QLabel(this);
    caption_->setObjectName("req_caption");
    caption_->setProperty("trKey", "");  // the opener's title, not a translated caption
    QFont f = caption_->font();
    f.setBold(true);
    caption_->setFont(f);
    caption_->setWordWrap(true);
    lay->addWidget(caption_);
    editor_ = new NotifyEditor("inputs", "viol", this);
    // The push box and its class carry the names this window gives them; their texts stay shared.
    editor_->pushBox()->setObjectName("en_push");
    editor_->pushClassList()->setObjectName("push_class_viol");
    lay->addWidget(editor_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("sendreq_buttons");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
    resize(560, 420);
}

void Tsendreqwindow::load(const QString& title, const NotifyStruct& record, int boardType)
{
    setWindowTitle(T("sendreqwindow"));
    caption_->setText(title);
    editor_->setBoard(boardType);
    editor_->NotifyToGrids(record);
}

void Tsendreqwindow::store(NotifyStruct& record)
{
    // The cell editor is closed first: text still being typed lives in that editor and not in the
    // grid, so reading the grids earlier could miss it.
    editor_->closeCellEditor();
    editor_->GridsToNotify(record);
}

bool Tsendreqwindow::OpenSendRequest(const QString& title, NotifyStruct& record)
{
    // Under a parent that is not the main window the board type stays 0.
    int board = 0;
    if (auto* w = qobject_cast<Tokno*>(parentWidget()))
        board = w->boardType();
    load(title, record, board);
    if (exec() != QDialog::Accepted)
        return false;
    store(record);
    return true;
}

Tsendreqwindow* sendRequestWindow(QWidget* mainWindow)
{
    if (auto* existing = mainWindow->findChild<Tsendreqwindow*>("sendreqwindow", Qt::FindDirectChildrenOnly))
        return existing;
    auto* w = new Tsendreqwindow(mainWindow);
    w->setWindowFlag(Qt::Window);
    // Captions are filled once, at creation; the window title is also set by each load.
    retranslateTree(w);
    return w;
}

} // namespace arvel

/*
 * Shows the failures flagged in three bytes as translated texts, and keeps the last bytes so that
 * a language switch can show them again.
 */
#include "failurelist.h"

#include "events/logdecoder.h"
#include "ui/translate.h"

#include "translation/translations.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace arvel {

FailureList::FailureList(QWidget* parent) : QGroupBox(parent)
{
    setObjectName("awariapcb_label");
    auto* lay = new QVBoxLayout(this);
    awariapcb_ = new QListWidget(this);
    awariapcb_->setObjectName("awariapcb");
    awariapcb_->setSelectionMode(QAbstractItemView::NoSelection);
    lay->addWidget(awariapcb_);
    setTitle(T("awariapcb_label"));
}

void FailureList::ShowFailures(uint8_t f0, uint8_t f1, uint8_t f2)
{
    last_ = {f0, f1, f2};
    const auto keys = events::failureKeys(f0, f1, f2);
    QStringList texts;
    for (const char* k : keys)
        texts << T(k);
    // Redrawing an unchanged list at every poll would reset the user's scrolling.
    bool same = awariapcb_->count() == texts.size();
    // Runs only when the counts match, so item(i) exists for each i, and stops at the first
    // difference.
    for (int i = 0; same && i < texts.size(); ++i)
        same = awariapcb_->item(i)->text() == texts[i];
    if (same)
        return;
    awariapcb_->clear();
    awariapcb_->addItems(texts);
}

void FailureList::retranslate()
{
    setTitle(T("awariapcb_label"));
    // The texts now differ from those listed, so the comparison lets the list be refilled.
    ShowFailures(last_[0], last_[1], last_[2]);
}

} // namespace arvel

#include "recordpages.h"

#include "ui/tokno.h"
#include "ui/translate.h"

#include "translation/translations.h"
#include "link/komunikacja.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace arvel {

events::TextLookup activeTexts()
{
    // The text is looked up at each call, not when the function object is made.
    return [](std::string_view key) { return tr(key); };
}

QTableView* recordTable(QWidget* parent, const char* name, QAbstractItemModel* model, const int* widths, int columns)
{
    auto* t = new QTableView(parent);
    t->setObjectName(name);
    t->setModel(model);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setDefaultSectionSize(22);
    t->setWordWrap(false);
    for (int c = 0; c < columns; ++c)
        t->setColumnWidth(c, widths[c]);
    return t;
}

void scrollToLastRow(QTableView* table)
{
    // The scroll range follows the new rows only after the view's delayed layout: run it now.
    table->doItemsLayout();
    table->scrollTo(table->model()->index(table->model()->rowCount() - 1, 0), QAbstractItemView::PositionAtCenter);
}

QList<QPushButton*> buttonRow(Tokno& w, QWidget* parent, QHBoxLayout* row, const QStringList& moduleButtons,
                              const QStringList& otherButtons)
{
    QList<QPushButton*> out;
    for (const QString& name : moduleButtons + otherButtons) {
        // The stretch goes in just before the first of the other buttons; value(0) also copes with
        // an empty list, where first() would not.
        if (name == otherButtons.value(0))
            row->addStretch();
        auto* b = new QPushButton(parent);
        b->setObjectName(name);
        if (moduleButtons.contains(name)) {
            b->setProperty("needsModule", true);
            b->setEnabled(w.moduleConnected());
        }
        row->addWidget(b);
        out << b;
    }
    return out;
}

bool queueForModule(Tokno& w, int code, int arg)
{
    Komunikacja* c = w.comm();
    if (!c || !w.moduleConnected()) {
        w.beep(BeepKind::Error);
        return false;
    }
    // Commands still waiting are dropped, so pressing buttons quickly leaves just the last one
    // queued.
    c->clearQueue();
    c->queueCommand(code, arg);
    return true;
}

bool confirmModuleErase(Tokno& w, QWidget* parent, const char* questionKey)
{
    if (!w.comm() || !w.moduleConnected()) {
        w.beep(BeepKind::Error);
        return false;
    }
    return w.prompter().question(parent, T("IDS_207"), T(questionKey) + "\n" + T("module.erase.final"));
}

} // namespace arvel

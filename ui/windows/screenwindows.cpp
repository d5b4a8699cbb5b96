/*
 * Opens the two mobile-app windows of the main window and collects the data for the pairing one.
 * An existing window is recognised by its object name among the main window's direct children, so
 * no pointer is kept here.
 */
#include "screenwindows.h"

#include "androidscreen.h"
#include "winscreen.h"

#include "model/recordtext.h"
#include "translation/translations.h"
#include "ui/tokno.h"
#include "ui/translate.h"

#include <QLineEdit>
#include <QTableWidget>

namespace arvel {

Twinscreen* screenEditor(Tokno& w)
{
    if (auto* existing = w.findChild<Twinscreen*>("Twinscreen", Qt::FindDirectChildrenOnly))
        return existing;
    // The board type is asked through a function, so a later change in the main window is seen.
    auto* s = new Twinscreen(w.config(), [&w] { return w.boardType(); }, &w);
    // With a parent it would otherwise be drawn inside the main window.
    s->setWindowFlag(Qt::Window);
    return s;
}

Tandroidscreen* pairingScreen(Tokno& w)
{
    if (auto* existing = w.findChild<Tandroidscreen*>("Tandroidscreen", Qt::FindDirectChildrenOnly))
        return existing;
    return new Tandroidscreen(&w);
}

screens::PairingData pairingDataOf(Tokno& w)
{
    const Configuration& c = w.config();
    auto field = [&w](const char* name, const std::string& fromRecord) {
        const auto* e = w.findChild<QLineEdit*>(name);
        return e ? e->text().toStdString() : fromRecord;
    };
    // The configuration's values come first; text in the fields, perhaps not stored yet, then
    // replaces them.
    screens::PairingData d = screens::pairingDataOf(c, c.identityText());
    d.userPassword = field("userpassword", d.userPassword);
    d.tcpipPassword = field("tcpippassword", d.tcpipPassword);
    d.modemNumber = field("nrmodemu", d.modemNumber);
    d.moduleId = field("boardID", d.moduleId);
    if (w.boardType() == BoardPlexa) {
        d.telephone = field("servicenumber1", d.telephone);
    } else if (const auto* grid = w.findChild<QTableWidget*>("telefony")) {
        // The first entry's number (the grid's columns: name, number, e-mail, key fob).
        const QTableWidgetItem* item = grid->item(0, 1);
        // An empty cell gives an empty number, not the configuration's.
        d.telephone = item ? item->text().toStdString() : std::string();
    }
    return d;
}

void openScreenEditor(Tokno& w)
{
    screenEditor(w)->showModal();
}

void openPairingScreen(Tokno& w)
{
    pairingScreen(w)->showModal(pairingDataOf(w), language() == LangPolish);
}

} // namespace arvel

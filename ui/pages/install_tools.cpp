// The key fob window, the virtual SMS window and the voice-message group join
// the main window: menu items, page buttons, status records and the link's replies.
#include "pages.h"

#include "ui/tokno.h"
#include "ui/windows/keyfobform.h"
#include "ui/windows/virtualsms.h"
#include "ui/windows/voicemessages.h"

#include "emulator/modulesim/modulesim.h"
#include "link/status.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace arvel {

namespace {

// A "Dodawanie pilotów" button for a telephone page.
QPushButton* keyFobButton(const char* name, QWidget* parent, TkeyFobForm* form)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setProperty("trKey", "E1");
    QObject::connect(b, &QPushButton::clicked, form, [form] { form->toggleShown(); });
    return b;
}

} // namespace

void installToolWindows(Tokno& w)
{
    auto* keyFob = new TkeyFobForm(w);
    auto* sms = new Tvirtualsms(w);
    QWidget* simPage = w.page("telefonypage");
    auto* voice = new VoiceMessagesGroup(w, simPage ? simPage : &w);

    // Key fob window: every status record, the telephone rows the user selects, the
    // menu item and a button on each telephone page.
    w.statusHooks.push_back([keyFob](StatusRecord& s) { keyFob->Online(s); });
    w.onPhoneRowSelected = [keyFob](int row) { keyFob->GridToForm(row + 1); };
    if (QTableWidget* plexa = w.plexaPhones())
        QObject::connect(plexa, &QTableWidget::currentCellChanged, keyFob, [&w, keyFob](int row) {
            if (w.board().userList && row >= 0)
                keyFob->GridToForm(row + 1);
        });
    w.boardSwitchHooks.push_back([keyFob](int) { keyFob->GridToForm(1); });
    if (QAction* a = w.action("E1")) {
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, keyFob, [keyFob] { keyFob->toggleShown(); });
    }
    if (QWidget* arvel = w.arvelPhonePage())
        if (auto* lay = qobject_cast<QBoxLayout*>(arvel->layout()))
            lay->addWidget(keyFobButton("keyfobbutton_arvel", arvel, keyFob), 0, Qt::AlignLeft);
    if (QWidget* plexa = w.plexaPhonePage())
        if (auto* lay = qobject_cast<QBoxLayout*>(plexa->layout())) {
            // Beside the list's buttons in the right-hand column, above its stretch.
            QLayoutItem* last = lay->count() ? lay->itemAt(lay->count() - 1) : nullptr;
            auto* column = last ? qobject_cast<QBoxLayout*>(last->layout()) : nullptr;
            QPushButton* b = keyFobButton("keyfobbutton_plexa", plexa, keyFob);
            if (column)
                column->insertWidget(std::max(0, column->count() - 1), b);
            else
                lay->addWidget(b);
        }

    // Virtual SMS window: the menu item, the online page's button and the module's replies.
    w.onVirtualSmsReply = [sms](const std::string& text) { sms->addReply(text); };
    if (QAction* a = w.action("smssender")) {
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, sms, [sms] { sms->open(); });
    }
    if (auto* b = w.findChild<QPushButton*>("smsemulation")) {
        b->setEnabled(true);
        QObject::connect(b, &QPushButton::clicked, sms, [sms] { sms->open(); });
    }

    // Voice messages: on the SIM card page, where the modem's settings are; the buttons
    // follow the modem's ready bit and hold the upload buffer until the file went out.
    if (auto* lay = simPage ? qobject_cast<QBoxLayout*>(simPage->layout()) : nullptr)
        lay->insertWidget(std::max(0, lay->count() - 1), voice);
    else
        voice->hide();
    w.statusHooks.push_back([voice](StatusRecord& s) { voice->statusSeen(s); });
    w.connectionHooks.push_back([voice](bool connected) { voice->connectionChanged(connected); });

    w.languageHooks.push_back([keyFob, sms] {
        keyFob->retranslate();
        sms->retranslate();
    });

    w.namedViews.push_back({"keyfobform", [&w, keyFob]() -> QWidget* {
                                // A key fob heard by the demo module shows how a reading looks.
                                if (sim::ModuleSimulator* m = w.demoModule())
                                    m->pressKeyFob(0x123456, 0x01, false);
                                if (!keyFob->isVisible())
                                    keyFob->toggleShown();
                                return keyFob;
                            }});
    w.namedViews.push_back({"virtualsms", [&w, sms]() -> QWidget* {
                                sms->open();
                                const int stan = sms->commands()->findText("stan");
                                sms->commands()->setCurrentIndex(stan);
                                sms->commandPicked(stan);
                                if (w.moduleConnected())
                                    sms->send();
                                return sms;
                            }});
}

} // namespace arvel

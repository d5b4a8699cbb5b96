#include "pages.h"

#include "ui/tokno.h"
#include "ui/windows/androidscreen.h"
#include "ui/windows/screenwindows.h"
#include "ui/windows/winscreen.h"

#include "translation/translations.h"

#include <QAbstractButton>
#include <QTimer>

namespace arvel {

namespace {

// The mobile-access group's buttons live on the communication page; join them once they exist.
void connectButtons(Tokno& w)
{
    const std::pair<const char*, void (*)(Tokno&)> buttons[] = {{"apk_screen", openScreenEditor},
                                                                {"appsettings", openPairingScreen}};
    for (const auto& [name, open] : buttons) {
        auto* b = w.findChild<QAbstractButton*>(name);
        if (!b || b->property("screensJoined").toBool())
            continue;
        b->setProperty("screensJoined", true);
        QObject::connect(b, &QAbstractButton::clicked, &w, [&w, open] { open(w); });
    }
}

} // namespace

void installScreenWindows(Tokno& w)
{
    // Both windows exist from the start, as the program's other forms do.
    Twinscreen* editor = screenEditor(w);
    pairingScreen(w);
    w.languageHooks.push_back([editor] { editor->retranslate(); });

    connectButtons(w);
    // A page installed after this one still gets its buttons joined.
    QTimer::singleShot(0, &w, [&w] { connectButtons(w); });

    w.namedViews.push_back({"winscreen", [&w]() -> QWidget* {
        Twinscreen* s = screenEditor(w);
        s->load();
        s->show();
        return s;
    }});
    w.namedViews.push_back({"androidscreen", [&w]() -> QWidget* {
        Tandroidscreen* s = pairingScreen(w);
        s->load(pairingDataOf(w), language() == LangPolish);
        s->show();
        return s;
    }});
}

} // namespace arvel

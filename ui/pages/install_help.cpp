// The manual behind "Pomoc" and F1: F1 opens the section of the page or window that has
// the focus, found by walking up from the focused control to the first object name the
// manual carries as a section identifier, so no map is kept by hand.
#include "install_help.h"

#include "ui/tokno.h"
#include "ui/translate.h"
#include "ui/windows/helpwindow.h"

#include "translation/translations.h"

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QKeyEvent>
#include <QListWidget>
#include <QTabWidget>

namespace arvel {

QString helpFolderOf(const AppSettings& settings)
{
    const QString folder = settingsValue(settings, "Help/Folder");
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() + "/help" : folder;
}

QString helpSectionFor(const HelpWindow& help, QWidget* focus)
{
    for (QWidget* x = focus; x; x = x->parentWidget()) {
        // On a tab (its bar or the tab widget), the tab shown is what the user looks at:
        // its page is not among the bar's parents.
        if (auto* tabs = qobject_cast<QTabWidget*>(x))
            if (QWidget* shown = tabs->currentWidget(); shown && help.knows(shown->objectName()))
                return shown->objectName();
        if (help.knows(x->objectName()))
            return x->objectName();
    }
    return {};
}

namespace {

HelpWindow* helpWindow(Tokno& w)
{
    auto* h = w.findChild<HelpWindow*>("helpwindow", Qt::FindDirectChildrenOnly);
    if (!h) {
        h = new HelpWindow(helpFolderOf(w.settings()), &w);
        h->setPrompter(&w.prompter());
    }
    return h->setLanguage(language()) ? h : nullptr;
}

// F1 anywhere in the main window or in a window that belongs to it.
class F1Filter : public QObject {
public:
    explicit F1Filter(Tokno& w) : QObject(&w), w_(w) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || !o->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !belongsToWindow(static_cast<QWidget*>(o)))
            return false;
        showHelpFor(static_cast<QWidget*>(o));
        return true;
    }

private:
    bool belongsToWindow(QWidget* x) const
    {
        for (; x; x = x->parentWidget())
            if (x == &w_)
                return true;
        return false;
    }
    void showHelpFor(QWidget* target)
    {
        HelpWindow* h = helpWindow(w_);
        if (!h) {
            openHelpAt(w_, QString());   // says that the manual is missing
            return;
        }
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != target->window())
            focus = target;
        QString section = helpSectionFor(*h, focus);
        // Focus on the page list or the tool bar: the page shown is what the user looks at.
        if (section.isEmpty() && focus->window() == &w_ && h->knows(w_.currentPageName()))
            section = w_.currentPageName();
        openHelpAt(w_, section);
    }

    Tokno& w_;
};

} // namespace

bool openHelpAt(Tokno& w, const QString& section)
{
    HelpWindow* h = helpWindow(w);
    if (!h) {
        w.beep(BeepKind::Error);
        w.statusFailure(Message("IDS_774"));
        return false;
    }
    if (!h->showSection(section))
        h->showSection(QString());
    h->show();
    h->raise();
    h->activateWindow();
    return true;
}

void installHelp(Tokno& w)
{
    // "Pomoc" and the tool bar's button open the program's own manual.
    w.openHelp = [&w] { openHelpAt(w, QString()); };
    // F1 reaches the window from any of the program's windows, a modal one too.
    qApp->installEventFilter(new F1Filter(w));
    w.languageHooks.push_back([&w] {
        auto* h = w.findChild<HelpWindow*>("helpwindow", Qt::FindDirectChildrenOnly);
        if (!h)
            return;
        h->retranslate();
        if (h->isVisible()) {
            const QString section = h->currentUrl().fragment();
            if (h->setLanguage(language()) && !h->showSection(section))
                h->showSection(QString());
        }
    });
    w.namedViews.push_back({"helpwindow", [&w]() -> QWidget* {
        auto* h = helpWindow(w);
        if (!h)
            return nullptr;
        openHelpAt(w, "wejsciapage");
        return h;
    }});
    // The search tab with an answer, for the manual's pictures and a look at it.
    w.namedViews.push_back({"helpsearch", [&w]() -> QWidget* {
        auto* h = helpWindow(w);
        if (!h)
            return nullptr;
        openHelpAt(w, "wejsciapage");
        if (auto* tabs = h->findChild<QTabWidget*>("help_tabs"))
            tabs->setCurrentIndex(2);
        h->showSearch("dialout");
        // The first chapter found, its words marked.
        if (auto* found = h->findChild<QListWidget*>("help_results"); found && found->count())
            emit found->itemActivated(found->item(0));
        return h;
    }});
    w.namedViews.push_back({"helpindex", [&w]() -> QWidget* {
        auto* h = helpWindow(w);
        if (!h)
            return nullptr;
        openHelpAt(w, "commtab_email");
        h->showIndex("e-mail");
        return h;
    }});
    // F1 in the e-mail tab's first field, as a user presses it.
    w.namedViews.push_back({"helpf1", [&w]() -> QWidget* {
        if (!helpWindow(w))
            return nullptr;
        w.showPage("commpage");
        auto* tab = w.page("commpage")->findChild<QWidget*>("commtab_email");
        auto* tabs = tab ? qobject_cast<QTabWidget*>(tab->parentWidget()->parentWidget()) : nullptr;
        if (!tabs)
            return nullptr;
        tabs->setCurrentWidget(tab);
        QWidget* field = tab;
        for (QWidget* c : tab->findChildren<QWidget*>())
            if (c->focusPolicy() & Qt::TabFocus) {
                field = c;
                break;
            }
        field->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &press);
        return w.findChild<HelpWindow*>("helpwindow", Qt::FindDirectChildrenOnly);
    }});
}

} // namespace arvel

/*
 * Creates one CommPage, installs it in the main window and ties it to the window's hooks for
 * collecting and showing the configuration, for board switches and for language switches. The
 * hooks keep the plain pointer, so the page must live as long as they can be called.
 */
#include "pages.h"

#include "commpage.h"

#include "ui/tokno.h"

namespace arvel {

void installCommPages(Tokno& w)
{
    auto* page = new CommPage(w);
    w.installPage("commpage", page);
    w.addPageConverter({[page] { page->pagesToStructs(); }, [page] { page->structsToPages(); }});
    w.boardSwitchHooks.push_back([page](int board) { page->setBoard(board); });
    w.languageHooks.push_back([page] { page->retranslateTabs(); });
    // The first tab is the page's own picture; the others are views of their own.
    const std::pair<const char*, CommPage::Tab> tabs[] = {{"commpage-events", CommPage::EventsTab},
                                                          {"commpage-access", CommPage::AccessTab},
                                                          {"commpage-monitoring", CommPage::MonitoringTab},
                                                          {"commpage-email", CommPage::EmailTab}};
    // The lambda takes its own copy of the tab, because it runs later, when the local array is
    // gone.
    for (const auto& [name, tab] : tabs)
        w.namedViews.push_back({name, [&w, page, tab = tab]() -> QWidget* {
                                    w.showPage("commpage");
                                    page->setCurrentIndex(tab);
                                    return &w;
                                }});
}

} // namespace arvel

#include "pages.h"

#include "remoteaccess.h"
#include "servicepage.h"

#include "ui/tokno.h"
#include "ui/translate.h"
#include "ui/windows/bridgesettings.h"

#include <QAction>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

namespace arvel {

namespace {

// The online page becomes the first tab of a tab set whose other tab is the
// service tab: the live view stays as it was, only one level deeper.
QTabWidget* onlineTabs(Tokno& w)
{
    QWidget* online = w.page("onlinepage");
    if (!online)
        return nullptr;
    if (auto* tabs = online->findChild<QTabWidget*>("onlinetabs", Qt::FindDirectChildrenOnly))
        return tabs;
    auto* live = new QWidget;
    live->setObjectName("onlinelive");
    if (QLayout* l = online->layout())
        live->setLayout(l);  // takes the layout and its widgets over
    auto* tabs = new QTabWidget(online);
    tabs->setObjectName("onlinetabs");
    tabs->addTab(live, QString());
    auto* lay = new QVBoxLayout(online);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(tabs);
    return tabs;
}

} // namespace

void installServicePages(Tokno& w)
{
    auto* remote = new RemoteAccess(w);
    QObject::connect(w.action("remoteconnect"), &QAction::triggered, remote, &RemoteAccess::remoteconnectClick);

    // The module ID of a remote connection is typed here (identification fills it too).
    if (auto* id = w.findChild<QLineEdit*>("boardID")) {
        id->setReadOnly(false);
        id->setMaxLength(16);
    }

    QTabWidget* tabs = onlineTabs(w);
    if (!tabs)
        return;
    auto* service = new ServicePage(w, *remote);
    tabs->addTab(service, QString());
    auto retitle = [tabs, service] {
        tabs->setTabText(0, T("onlinepage_tab"));
        tabs->setTabText(tabs->indexOf(service), T("servicetab"));
        service->retranslateResults();
    };
    retitle();
    w.languageHooks.push_back(retitle);
    w.demoHooks.push_back([remote] { remote->startDemoBridge(); });
    // The bridge's settings, beside the module's other remote work (placed after "Zapis";
    // the comparison, backups and sites that come later go before it).
    if (auto* module = w.findChild<QMenu*>("Modul1"))
        QObject::connect(addMenuActionAfter(w, module, "Zapismenu", "bridgesettings"), &QAction::triggered, remote,
                         [remote] { remote->openSettings(); });
    w.languageHooks.push_back([remote] { remote->settingsWindow()->retranslate(); });
    w.namedViews.push_back({"remotesms",
                            [&w, remote]() -> QWidget* {
                                DialRequest r = remote->windowRequest();
                                r.phone = "+48600700800";
                                remote->showSmsBar(r);
                                w.showPage("onlinepage");
                                return &w;
                            },
                            [remote] { remote->smsBar()->hide(); }});
    w.namedViews.push_back({"bridgesettings", [&w, remote]() -> QWidget* {
                                TbridgeSettings* d = remote->settingsWindow();
                                d->load(w.demoModule() != nullptr);
                                d->show();
                                return d;
                            }});
    w.namedViews.push_back({"servicetab", [&w, tabs, service]() -> QWidget* {
                                w.showPage("onlinepage");
                                tabs->setCurrentWidget(service);
                                return &w;
                            }});
}

} // namespace arvel

// The sites registry in the window: "Obiekty" (menu Moduł and the tool bar), and what is
// kept without asking: every identification, configuration read and write (with the
// backup taken before it), event-memory and log read of the connected module.
#include "pages.h"

#include "remoteaccess.h"

#include "ui/filedialogs.h"
#include "ui/tokno.h"
#include "ui/translate.h"
#include "ui/windows/androidscreen.h"
#include "ui/windows/screenwindows.h"
#include "ui/windows/jobswindow.h"
#include "ui/windows/siteswindow.h"
#include "fleet/run/jobrunner.h"

#include "storage/backups.h"
#include "rules/moduleid.h"
#include "storage/settingsfile_io.h"
#include "model/recordtext.h"
#include "translation/translations.h"
#include "link/komunikacja.h"
#include "screens/pairing.h"
#include "sites/configdetails.h"
#include "sites/registry.h"
#include "storage/filepath.h"
#include "qt/qtstring.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

#include <ctime>
#include <memory>

namespace arvel {

namespace {

using sites::SiteRegistry;


// Holds the registry for the run; opened at its first use, and again after it could not be.
class SitesKeeper {
public:
    explicit SitesKeeper(Tokno& w) : w_(w) {}

    SiteRegistry* registry(bool retryNow = true)
    {
        // A server that cannot be reached is not asked again at every event of the link
        // (each attempt may wait for its connection time-out); the window asks at once.
        if (!registry_ && (retryNow || !lastAttempt_.isValid() || lastAttempt_.hasExpired(kRetryMs))) {
            lastAttempt_.start();
            const QString url = w_.settings().sitesDatabase;
            sites::Fault fault = sites::Fault::None;
            std::string detail;
            registry_ = SiteRegistry::open(url.isEmpty() ? SiteRegistry::defaultUrl() : toStdString(url), fault, detail);
            problem_ = registry_ ? QString() : sitesProblemText(fault, detail);
        }
        return registry_.get();
    }
    const QString& problem() const { return problem_; }

    // The module now connected, as the registry keys it (empty: none).
    std::string moduleId() const
    {
        Komunikacja* c = w_.comm();
        return c && c->linkRunning() ? cleanModuleId(c->buffers().identity.moduleId) : std::string();
    }

    // Runs `work` on the registry when it is switched on and a module is known. A registry
    // that cannot be used is said in the status bar: the module's work goes on.
    void keep(const std::function<bool(SiteRegistry&, const std::string& id)>& work)
    {
        if (!w_.settings().sitesEnabled)
            return;
        const std::string id = moduleId();
        if (id.empty())
            return;
        // An ID outside the one rule is not kept (altered, it could be another module's).
        if (!validModuleId(id)) {
            const QString shown = QString::fromStdString(ansiToUtf8(id));
            w_.statusText([shown] { return T("sites.moduleid").arg(shown); });
            return;
        }
        SiteRegistry* r = registry(false);
        QString problem = r ? QString() : problem_;
        if (r && !work(*r, id))
            problem = sitesProblemText(r->fault(), r->detail());
        if (!problem.isEmpty()) {
            w_.statusFailure([problem] { return problem; });
            return;
        }
        if (window && window->isVisible())
            window->refresh();
    }

    std::string pendingBackup;   // the backup taken before the write that runs
    TsitesWindow* window = nullptr;
    TjobsWindow* jobs = nullptr;
    std::unique_ptr<fleet::JobRunner> runner;

private:
    static constexpr qint64 kRetryMs = 30000;
    Tokno& w_;
    std::unique_ptr<SiteRegistry> registry_;
    QString problem_;
    QElapsedTimer lastAttempt_;
};

int64_t now() { return static_cast<int64_t>(std::time(nullptr)); }

// The configuration a site's backup holds (null when there is none or it cannot be read).
std::unique_ptr<Configuration> backupConfiguration(Tokno& w, const QString& backup)
{
    if (backup.isEmpty())
        return nullptr;
    auto c = std::make_unique<Configuration>();
    c->NewConfiguration();
    if (!loadSettingsFile(*c, backup.toStdString(), std::nullopt, w.settings().settingsFileKey()).ok)
        return nullptr;
    return c;
}

// The pairing data of a site: the access codes of its newest backup (when there is one),
// with the site's own module ID, link key and SIM number over them.
screens::PairingData pairingOf(Tokno& w, const sites::Site& site, const QString& backup)
{
    screens::PairingData d;
    if (const auto c = backupConfiguration(w, backup))
        d = screens::pairingDataOf(*c, site.moduleId);
    d.moduleId = site.moduleId;
    if (!site.linkKey.empty())
        d.tcpipPassword = site.linkKey;
    if (!site.phone.empty())
        d.modemNumber = site.phone;
    return d;
}

// Remote access to a site: dialled with its ID and link key (the window's key when the site
// keeps none), and the SMS begins with the user password of the site's configuration, not
// with the window's, which may be another module's. The window's fields stay as they are,
// but for the module ID, which shows what is dialled.
void connectRemotely(Tokno& w, TsitesWindow* window, const sites::Site& site, const QString& backup)
{
    auto* remote = w.findChild<RemoteAccess*>("remoteaccess");
    if (!remote || remote->busy()) {
        w.beep(BeepKind::Error);
        window->messageLabel()->setText(T("sites.remote.busy"));
        return;
    }
    DialRequest r = remote->windowRequest();
    r.moduleId = QString::fromStdString(site.moduleId);
    if (!site.linkKey.empty())
        r.linkKey = QString::fromStdString(site.linkKey);
    const auto c = backupConfiguration(w, backup);
    r.userPassword = c ? QString::fromStdString(fieldAnsi(c->comm.userPassword)) : QString();
    r.phone = QString::fromStdString(site.phone);
    if (auto* id = w.findChild<QLineEdit*>("boardID"))
        id->setText(r.moduleId);
    if (!remote->dial(r))
        return;
    const QString phone = QString::fromStdString(site.phone);
    window->messageLabel()->setText(phone.isEmpty() ? T("sites.remote.started").arg(QString::fromStdString(site.moduleId))
                                                    : T("sites.remote.sms").arg(QString::fromStdString(site.moduleId), phone));
}

} // namespace

void installSitesTools(Tokno& w)
{
    auto keeper = std::make_shared<SitesKeeper>(w);
    auto* window = new TsitesWindow(w.prompter(), &w);
    keeper->window = window;
    window->askCsvFile = [&w](QWidget* parent, bool save, const QString& title, const QString& name,
                              const QString& filter) {
        return save ? askSaveFile(w, parent, FileKind::Csv, title, name, filter, "csv")
                    : askOpenFile(w, parent, FileKind::Csv, title, filter);
    };

    auto showWindow = [&w, keeper, window] {
        window->setBackupFolder(w.settings().backupFolderPath());
        window->setEnabledSwitch(w.settings().sitesEnabled);
        window->setRegistry(keeper->registry(), keeper->problem());
        // The connected module's site first.
        window->selectSite(keeper->moduleId());
        window->show();
        window->raise();
    };

    // ---- kept without asking ----
    w.connectionHooks.push_back([&w, keeper](bool connected) {
        if (!connected)
            return;
        keeper->keep([&w](SiteRegistry& r, const std::string& id) {
            const ModuleIdentity& m = w.comm()->buffers().identity;
            return r.recordIdentification({id, m.boardType, m.firmwareVersion, m.hardwareVersion, m.structVersion,
                                           w.comm()->remoteMode() ? sites::Via::Remote : sites::Via::Usb, now()});
        });
    });
    w.configurationHooks.push_back([&w, keeper](bool written) {
        keeper->keep([&](SiteRegistry& r, const std::string& id) {
            bool ok = true;
            if (!written) {
                ok = r.recordRead(id, now());
            } else {
                const std::string backup = std::exchange(keeper->pendingBackup, std::string());
                ok = r.recordWrite(id, now(), backup);
            }
            // The SIM number and link key the module now holds: the site can be dialled
            // remotely without typing them.
            const sites::SiteDetails learnt = sites::detailsFromConfiguration(w.config());
            return ok && (!sites::anyDetail(learnt) || r.saveDetails(id, learnt));
        });
    });
    // The backup taken before a write: the newest of this module's once the backup hook has run.
    if (auto previous = w.backupHook) {
        w.backupHook = [&w, keeper, previous](const DatabaseImage* image, int purpose) {
            const bool goOn = previous(image, purpose);
            const std::string id = keeper->moduleId();
            keeper->pendingBackup.clear();
            if (!id.empty() && w.settings().backupsEnabled) {
                const auto list = BackupStore(toStdString(w.settings().backupFolderPath())).list(id);
                if (!list.empty())
                    keeper->pendingBackup = utf8Name(list.front().path);
            }
            return goOn;
        };
    }
    auto previousEvents = w.onEventsRead;
    w.onEventsRead = [&w, keeper, previousEvents](int count) {
        if (previousEvents)
            previousEvents(count);
        keeper->keep([&w, count](SiteRegistry& r, const std::string& id) {
            return r.mergeEvents(id, w.comm()->buffers().events.data(), count).ok;
        });
    };
    auto previousLogs = w.onLogsRead;
    w.onLogsRead = [&w, keeper, previousLogs](int count) {
        if (previousLogs)
            previousLogs(count);
        keeper->keep([&w, count](SiteRegistry& r, const std::string& id) {
            return r.mergeLog(id, w.comm()->buffers().log.data(), count).ok;
        });
    };

    // The report names the site the registry keeps (a registry that cannot be used names none).
    w.siteNameOf = [keeper](const std::string& moduleId) {
        SiteRegistry* r = keeper->registry(false);
        const auto site = r ? r->site(cleanModuleId(moduleId)) : std::nullopt;
        return site ? site->name : std::string();
    };

    // ---- the window ----
    QObject::connect(window, &TsitesWindow::enabledChanged, &w, [&w](bool on) {
        w.settings().sitesEnabled = on;
        w.settings().save();
    });
    QObject::connect(window, &TsitesWindow::openRequested, &w, [&w](const QString& path) {
        if (w.confirmDiscardChanges())
            w.openSettingsFile(path, false);
    });
    QObject::connect(window, &TsitesWindow::compareRequested, &w, [&w](const QString& path) {
        if (w.compareWithFile)
            w.compareWithFile(path);
    });
    // "Zadania": its runner made once, when the window first opens.
    auto* jobs = new TjobsWindow(w.prompter(), window);
    keeper->jobs = jobs;
    jobs->beep = [&w](bool ok) { w.beep(ok ? BeepKind::Information : BeepKind::Error); };
    auto showJobs = [&w, keeper, jobs](const fleet::Targets& targets, const std::vector<std::string>& ids) {
        if (!keeper->runner && w.makeJobRunner) {
            keeper->runner = w.makeJobRunner(jobs->observer());
            jobs->setRunner(keeper->runner.get());
        }
        jobs->setTargets(targets, ids);
        jobs->setRegistry(keeper->registry(), keeper->problem());
        jobs->show();
        jobs->raise();
    };
    QObject::connect(window, &TsitesWindow::jobsRequested, &w, showJobs);
    w.shutdownHooks.push_back([keeper] {
        // The runner stops before the window it reports to goes.
        if (keeper->runner && keeper->runner->running())
            keeper->runner->stop();
        if (keeper->jobs)
            keeper->jobs->setRunner(nullptr);
        keeper->runner.reset();
    });
    w.languageHooks.push_back([jobs] { jobs->retranslate(); });
    // The sites window showing its first group, and the jobs window of that group.
    w.namedViews.push_back({"sitesgroup", [showWindow, keeper, window] {
                                showWindow();
                                SiteRegistry* r = keeper->registry(false);
                                const auto groups = r ? r->groups() : std::nullopt;
                                if (groups && !groups->empty())
                                    window->chooseGroup(groups->front().first);
                                return static_cast<QWidget*>(window);
                            },
                            [window] { window->chooseGroup(std::nullopt); }});
    w.namedViews.push_back({"jobswindow", [showWindow, showJobs, keeper, window, jobs] {
                                showWindow();
                                SiteRegistry* r = keeper->registry(false);
                                const auto groups = r ? r->groups() : std::nullopt;
                                if (groups && !groups->empty())
                                    window->chooseGroup(groups->front().first);
                                std::vector<std::string> ids;
                                for (int row = 0; row < window->model()->rowCount(); ++row)
                                    ids.push_back(window->model()->siteAt(row)->moduleId);
                                const auto group = window->chosenGroup();
                                showJobs(group ? fleet::Targets{fleet::TargetKind::Group, *group} : fleet::Targets{}, ids);
                                return static_cast<QWidget*>(jobs);
                            },
                            [window] { window->chooseGroup(std::nullopt); }});
    QObject::connect(window, &TsitesWindow::remoteRequested, &w,
                     [&w, window](const sites::Site& site, const QString& backup) {
                         connectRemotely(w, window, site, backup);
                     });
    QObject::connect(window, &TsitesWindow::pairingRequested, &w,
                     [&w](const sites::Site& site, const QString& backup) {
                         Tandroidscreen* s = pairingScreen(w);
                         s->showModal(pairingOf(w, site, backup), language() == LangPolish);
                     });

    QAction* action = nullptr;
    if (auto* module = w.findChild<QMenu*>("Modul1"))
        action = addMenuActionAfter(w, module, "kopiezapasowe", "obiekty");
    if (action) {
        action->setIcon(w.style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        QObject::connect(action, &QAction::triggered, &w, showWindow);
        // The tool-bar button, beside the remote connection that it often leads to.
        if (auto* bar = w.findChild<QToolBar*>("pasek")) {
            QAction* before = w.action("module_read");
            bar->insertAction(before, action);
        }
    }
    w.languageHooks.push_back([window] {
        window->retranslate();
        window->history()->retranslate();
    });
    w.namedViews.push_back({"sites", [showWindow, window] {
                                showWindow();
                                return static_cast<QWidget*>(window);
                            }});
    w.namedViews.push_back({"siteadd", [window] {
                                auto* d = new TsiteAdd([](const QString&, const QString&, const QString&) { return true; },
                                                       window);
                                d->setAttribute(Qt::WA_DeleteOnClose);
                                d->idEdit()->setText("ARV2501140007");
                                d->nameEdit()->setText("Magazyn, ul. Przemysłowa 12");
                                d->keyEdit()->setText("Qq12Rr34Ss56Tt78");
                                d->show();
                                return static_cast<QWidget*>(d);
                            }});
}

} // namespace arvel

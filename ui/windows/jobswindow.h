// "Zadania": one action over many modules. A new job (its action, the sites the sites window
// chose, a change set or a reference file, over the bridge several at once or on USB one after
// another), the jobs the registry keeps, and the chosen job's modules each with its state and
// progress bar, the totals, stop and resume, and its report as PDF or CSV. The window only
// shows and collects: a job runs in the JobRunner it is given, whose observer calls arrive
// from the runner's threads and are handed to this window's thread.
#pragma once

#include "fleet/job.h"
#include "fleet/run/jobrunner.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QDoubleSpinBox;
class QSpinBox;
class QTableWidget;

namespace arvel {

class Prompter;
namespace sites {
class SiteRegistry;
}

class TjobsWindow : public QDialog {
    Q_OBJECT
public:
    TjobsWindow(Prompter& prompter, QWidget* parent = nullptr);
    ~TjobsWindow() override;

    // The registry the jobs are kept in (null: none can be used, `problem` says why).
    void setRegistry(sites::SiteRegistry* registry, const QString& problem = {});
    // What runs a job (null: none in this program; a job can be made and reported, not run).
    // It must call observer(); it is stopped when the window closes.
    void setRunner(fleet::JobRunner* runner);
    fleet::JobObserver& observer();
    // The sites a new job takes, as the sites window chose them.
    void setTargets(const fleet::Targets& targets, std::vector<std::string> moduleIds);
    // The clock (seconds since 1970) and the beep of a module done or failed.
    std::function<int64_t()> now;
    std::function<void(bool ok)> beep;

    // Reads the jobs again, keeping the one shown.
    void refresh();
    void retranslate();
    // Makes the job the form holds (false, after saying why, when refused); its id in *id.
    bool createJob(int64_t* id = nullptr);
    // Shows job `id`; false when the registry has none.
    bool showJob(int64_t id);
    int64_t shownJob() const { return shown_; }
    // Runs (or resumes) the job shown; stops it.
    bool startJob();
    void stopJob();
    // The shown job's report.
    bool writeReport(const QString& path);

    QComboBox* actionBox() const { return action_; }
    QComboBox* viaBox() const { return via_; }
    QSpinBox* parallelBox() const { return parallel_; }
    QDoubleSpinBox* versionBox() const { return version_; }
    QLineEdit* fileField() const { return file_; }
    QCheckBox* retryBox() const { return retry_; }
    QListWidget* jobList() const { return jobs_; }
    QTableWidget* moduleTable() const { return modules_; }
    QLabel* totalsLabel() const { return totals_; }
    QLabel* messageLabel() const { return message_; }

protected:
    void done(int r) override;

private:
    class Observer;
    void showModules();
    void updateRow(int row);
    void updateButtons();
    void showProblem(const QString& text);
    QString registryProblem() const;
    void moduleChanged(int64_t jobId, const fleet::ModuleProgress& m, fleet::Phase phase, int percent);
    void moduleFinished(int64_t jobId, const fleet::ModuleProgress& m);
    void waiting(int64_t jobId);
    void jobChanged(int64_t jobId, fleet::JobState state);
    int rowOf(const std::string& moduleId) const;

    Prompter& prompter_;
    sites::SiteRegistry* registry_ = nullptr;
    QString openProblem_;
    fleet::JobRunner* runner_ = nullptr;
    std::unique_ptr<Observer> observer_;
    fleet::Targets targets_;
    std::vector<std::string> targetIds_;

    int64_t shown_ = 0;
    fleet::JobSpec job_;
    std::vector<fleet::ModuleProgress> progress_;
    std::map<std::string, std::string> siteNames_;
    // Per module of the shown job: the step this run gives it and how far it is.
    std::map<std::string, fleet::Step> steps_;
    std::map<std::string, int> percent_;

    QComboBox *action_, *via_;
    QLabel *targetsText_, *fileLabel_, *versionLabel_, *parallelLabel_;
    QLineEdit* file_;
    QPushButton *browse_, *create_;
    QSpinBox* parallel_;
    QDoubleSpinBox* version_;
    QListWidget* jobs_;
    QTableWidget* modules_;
    QLabel *heading_, *totals_, *message_;
    QCheckBox* retry_;
    QPushButton *start_, *stop_, *reportPdf_, *reportCsv_, *close_;
};

} // namespace arvel

// "Obiekty": the sites registry. A table of every module kept (searched as one types,
// sorted by any column) and, for the chosen site, a pane with the details a person
// keeps (name, customer, address, SIM number, link key, notes), the site's backups and
// its event history. The window only shows and collects: what it asks of the manager
// (open or compare a backup, connect remotely, the pairing code) goes out as signals.
#pragma once

#include "fleet/job.h"
#include "sites/registry.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace arvel {

class ColumnShares;
class Prompter;
namespace sites {
class SiteSearch;
}

// The sites as the table shows them: filtered by the search text, sorted by a column.
class SitesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Id, Name, Customer, Address, Board, Firmware, Hardware, Phone, LastContact, LastRead, LastWrite,
                  ColumnCount };
    explicit SitesModel(QObject* parent = nullptr);
    ~SitesModel() override;

    void setSites(std::vector<sites::Site> sites);
    void setFilter(const QString& text);
    // Only these sites (a group's), or every site (nullopt); the search filters within them.
    void setMembers(std::optional<std::set<std::string>> members);
    const sites::Site* siteAt(int row) const;
    int rowOf(const std::string& moduleId) const;
    int siteCount() const { return static_cast<int>(sites_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    static QString timeText(int64_t t);

private:
    void rankSites();
    void applySort();
    void match();

    std::vector<sites::Site> sites_;
    std::vector<int> rank_;   // place of each site in the order of the sort column
    std::unique_ptr<sites::SiteSearch> search_;
    std::vector<int> rows_;
    QString filter_;
    std::optional<std::set<std::string>> members_;
    int sortColumn_ = Id;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

// The kept event records of one module, newest first, decoded as the rows are shown.
class EventHistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit EventHistoryModel(QObject* parent = nullptr);
    ~EventHistoryModel() override;
    void setRecords(std::vector<uint8_t> records, int boardType);
    int recordCount() const { return static_cast<int>(records_.size() / sites::kEventBytes); }
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    struct Decoder;
    std::vector<uint8_t> records_;
    int board_ = 0;
    std::unique_ptr<Decoder> decoder_;
};

// "Nowy obiekt": the module ID, name and link key of a site typed by hand. OK hands them to
// `take`, which says whether they were stored; a refused site keeps the dialog open.
class TsiteAdd : public QDialog {
    Q_OBJECT
public:
    TsiteAdd(std::function<bool(const QString& id, const QString& name, const QString& key)> take,
             QWidget* parent = nullptr);
    QLineEdit* idEdit() const { return id_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* keyEdit() const { return key_; }

private:
    QLineEdit *id_, *name_, *key_;
};

// "Rejestr obiektów: <what went wrong> (<the database's words>)".
QString sitesProblemText(sites::Fault fault, const std::string& detail);

class TsitesWindow : public QDialog {
    Q_OBJECT
public:
    TsitesWindow(Prompter& prompter, QWidget* parent = nullptr);
    ~TsitesWindow() override;

    // The registry shown (null: none could be opened; `problem` says why), the backups
    // folder and the registry switch as they stand.
    void setRegistry(sites::SiteRegistry* registry, const QString& problem);
    void setBackupFolder(const QString& folder) { backupFolder_ = folder; }
    void setEnabledSwitch(bool on);
    // Reads every site again, keeping the chosen one.
    void refresh();
    void retranslate();
    // Chooses the site of `moduleId` (false when it is not listed).
    bool selectSite(const std::string& moduleId);
    std::optional<sites::Site> selectedSite() const;
    // The module IDs of every site chosen in the table (several with Ctrl or Shift), in table order.
    std::vector<std::string> selectedIds() const;
    // The group whose sites the table shows (nullopt: every site).
    std::optional<std::string> chosenGroup() const;
    // Shows only the sites of group `name` (nullopt: every site); false when there is no such group.
    bool chooseGroup(const std::optional<std::string>& name);
    // "Dodaj do grupy…": the chosen sites go into the group named (made by its first site);
    // "Usuń z grupy": they leave the group shown. A name outside the rule is refused, said.
    bool addSelectedToGroup(const QString& name);
    bool removeSelectedFromGroup();
    // The backup chosen in the detail pane (the newest when none is chosen).
    QString selectedBackup() const;

    // The file dialog of the CSV import (`save` false) and export, given by the manager: its
    // dialogs start in the folder last used for CSV files. Without it the buttons do nothing.
    std::function<QString(QWidget* parent, bool save, const QString& title, const QString& name, const QString& filter)>
        askCsvFile;
    // CSV import and export (the file dialogs asked already).
    bool importCsv(const QString& path);
    bool exportCsv(const QString& path);
    // Stores what the detail pane holds; only the fields that were changed.
    bool saveDetails();
    // "Dodaj obiekt…": a site typed by hand (module ID, name, link key), checked by the
    // registry's own rules; `addSite` stores it (false, after saying why, when refused).
    void addSiteClick();
    bool addSite(const QString& moduleId, const QString& name, const QString& linkKey);

    SitesModel* model() const { return model_; }
    EventHistoryModel* history() const { return history_; }
    QLineEdit* searchField() const { return search_; }
    QTableView* table() const { return table_; }
    QLineEdit* detailField(const char* name) const;
    QPlainTextEdit* notesField() const { return notes_; }
    QLabel* messageLabel() const { return message_; }
    QComboBox* groupList() const { return groups_; }

signals:
    void openRequested(const QString& backupPath);
    void compareRequested(const QString& backupPath);
    // `backup`: the chosen backup (the newest when none is chosen), whose configuration
    // holds the user password the SMS begins with; empty when the site has none.
    void remoteRequested(const sites::Site& site, const QString& backup);
    void pairingRequested(const sites::Site& site, const QString& newestBackup);
    void enabledChanged(bool on);
    // "Zadania…": the jobs window, a new job's sites as chosen here (the group shown, the
    // search typed, or the sites chosen in the table).
    void jobsRequested(const fleet::Targets& targets, const std::vector<std::string>& moduleIds);

private:
    void showSelected();
    void showProblem(const QString& text);
    void updateButtons();
    void refreshGroups();
    // The sites a job from here would take and how they were chosen.
    fleet::Targets jobTargets(std::vector<std::string>& ids) const;
    QString registryProblem() const;

    Prompter& prompter_;
    sites::SiteRegistry* registry_ = nullptr;
    QString openProblem_;
    QString backupFolder_;
    std::string shownId_;
    sites::Site shown_;

    SitesModel* model_;
    EventHistoryModel* history_;
    QLineEdit* search_;
    QLabel* count_;
    QCheckBox* enabled_;
    QTableView* table_;
    QLineEdit *name_, *customer_, *address_, *phone_, *linkKey_;
    QPushButton* showKey_;
    QPlainTextEdit* notes_;
    QPushButton* save_;
    QTabWidget* tabs_;
    QListWidget* backups_;
    QTableView* events_;
    QComboBox* groups_;
    QLabel* groupsLabel_;
    QPushButton *groupAdd_, *groupRemove_, *jobs_;
    ColumnShares *tableShares_, *historyShares_;
    QLabel* message_;
    QPushButton *open_, *compare_, *remote_, *qr_, *add_, *import_, *export_, *remove_, *close_;
};

} // namespace arvel

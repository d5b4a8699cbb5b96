// "Numery telefonów, adresy e-mail": on the Arvel board eight telephones (name, number,
// e-mail, key fob); on the Plexa board the user list of up to 1000 people, three service
// numbers, three e-mail rows and the key fobs' low-battery SMS; the notes under both.
// Shown from and stored into the users' record and the Plexa list. The list's buttons
// ask the window, which keeps the file and module actions.
#pragma once

#include "rules/pagerules.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;

namespace arvel {

class Configuration;
class RowButtons;

class PhonesPage : public QWidget {
    Q_OBJECT
public:
    explicit PhonesPage(Configuration& cfg, QWidget* parent = nullptr);

    // Records → controls and back (the window's two whole-configuration passes); the
    // Plexa list travels apart from them (userListToPage, userListFromPage).
    void structsToPages();
    void pagesToStructs();
    // The tab of the board shown; e-mail rows without a valid group get "a".
    void setBoard(int board);

    // ---- the Plexa list ----
    void userListToPage();
    // Rows 0..count-1 of the list into its records, as its users in use (the ones deleted
    // from the end of what was in use are cleared), and the three service numbers.
    void userListFromPage(int count);
    // Closes an open cell editor of the list, so that its rows hold what is typed.
    void closeListEditor();
    int listRowCount() const;
    std::vector<PlexaRow> listRows() const;
    void showListRows(const std::vector<PlexaRow>& rows);
    // One empty row in group "a".
    void clearList();
    // Selects the first row holding `text` in a cell (any case); false when none does.
    bool selectListRow(const QString& text);

    QTabWidget* phoneTabs() const { return phoneTabs_; }
    QWidget* arvelPhonePage() const { return arvelpage_; }
    QWidget* plexaPhonePage() const { return plexapage_; }
    QTableWidget* arvelPhones() const { return telefony_; }
    QTableWidget* plexaPhones() const { return telefonyplexa_; }
    QTableWidget* plexaEmails() const { return emails_; }
    RowButtons* plexaRowButtons() const { return plexaButtons_; }
    QLineEdit* serviceNumber(int i) const { return servicenumber_[i]; }
    QPlainTextEdit* notesMemo() const { return infomemo_; }

signals:
    // A row of the Arvel telephones was chosen.
    void phoneRowSelected(int row);
    // The list's buttons.
    void saveListToModule();
    void readListFromModule();
    void clearListAsked();
    void exportListAsked();
    void importListAsked();
    void findInListAsked();

private:
    QWidget* buildArvelPhones();
    QWidget* buildPlexaPhones();
    void arvelPhonesToPage();
    void pageToArvelPhones();
    void plexaEmailsToPage();
    void pageToPlexaEmails();
    void initPlexaRow(int row, const QString& group);
    void setPlexaRow(int row, const PlexaRow& r);
    PlexaRow plexaRow(int row) const;

    Configuration& cfg_;
    const QStringList groupKeys_ = {"a", "b", "c", "d", "e", "f", "g", "h"};
    QTabWidget* phoneTabs_ = nullptr;
    QWidget* arvelpage_ = nullptr;
    QWidget* plexapage_ = nullptr;
    QTableWidget* telefony_ = nullptr;
    QTableWidget* telefonyplexa_ = nullptr;
    RowButtons* plexaButtons_ = nullptr;
    QTableWidget* emails_ = nullptr;
    QLineEdit* servicenumber_[3] = {};
    QLineEdit* smsLowBat_ = nullptr;
    QCheckBox* sendBatlowCheckbox_ = nullptr;
    QPlainTextEdit* infomemo_ = nullptr;
};

} // namespace arvel

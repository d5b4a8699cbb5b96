// The logic page ("LogicProcessor"): the wizard's grids (rules, conditions,
// then and else actions, initial values, timer relays), the script view with
// its generation, method and files, and the simulator tab. The grids show the
// rule on screen; the wizard model keeps the rest in the configuration.
#pragma once

#include "ui/formgrid.h"

#include "logic/wizard.h"

#include <QWidget>

#include <memory>
#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace arvel {

class CodeEditor;
class RowButtons;
class SimulatorPanel;
class Tokno;

class LogicPage : public QWidget {
    Q_OBJECT
public:
    LogicPage(Tokno& window, logic::WordLists lists, QWidget* parent = nullptr);
    ~LogicPage() override;

    // The page's conversions (joined to the window's whole-configuration passes).
    void InitLogic();
    void ShowLogic();
    void StoreLogic();

    // "Wygeneruj skrypt z kreatora".
    void generateClick();
    // The method radio group: 0 wizard, 1 text editor.
    void setMethod(int method);
    int method() const { return wizard_.method; }
    // "Zapisz skrypt do pliku" / "Wczytaj skrypt z pliku" (the file comes from the window's dialogs).
    void saveScriptClick();
    void loadScriptClick();

    // Puts an example rule on screen when the wizard is empty (screenshots).
    void showExampleRule();
    void retranslate();

    QTabWidget* tabs() const { return tabs_; }
    QWidget* wizardTab() const { return wizardTab_; }
    QTableWidget* rulesGrid() const { return logiclist_; }
    QTableWidget* conditionGrid() const { return warunek_; }
    QTableWidget* thenGrid() const { return funkcja_; }
    QTableWidget* elseGrid() const { return else_; }
    QTableWidget* initGrid() const { return init_; }
    QTableWidget* timersGrid() const { return timers_; }
    QLabel* ruleLabel() const { return labellogic_; }
    QLabel* sizeLabel() const { return codesize_; }
    CodeEditor* programView() const { return programview_; }
    SimulatorPanel* simulator() const { return simulator_; }
    RowButtons* rowButtons(logic::WizardGrid grid) const;
    const logic::LogicWizard& wizard() const { return wizard_; }

private:
    QWidget* buildWizardTab();
    QWidget* buildScriptTab();
    // A grid of the wizard with "+"/"-" in its last two columns; `widths` from column 1 on.
    QTableWidget* rowGrid(const QString& name, int columns, int maxRows, const std::vector<int>& widths,
                          GridDelegate::SpecFn spec, RowButtons*& buttons, QWidget* parent);
    QTableWidget* functionGrid(const QString& name, int maxRows, RowButtons*& buttons, QWidget* parent);
    QStringList words(const logic::WordList& list) const;

    // grids <-> model
    void gridsToModel();
    void modelToRuleGrids();
    void modelToNames();
    void modelToTimers();
    void editorToModel();
    void modelToEditor();
    void fillFunctionRow(QTableWidget* t, int row, const logic::FunctionRowCells& c);
    logic::FunctionRowCells functionRow(const QTableWidget* t, int row) const;
    void emptyRow(QTableWidget* t, int row);
    void showRuleLabel();

    void selectRule(int row);
    void ruleInserted(int fromRow);
    void ruleRemoved(int row);
    void ruleNameTyped(int row, const QString& name);

    // Shows what an operation of the wizard reports; true when it went well.
    bool report(const logic::WizardStatus& s);
    std::string scriptForRun(bool fromEditor);
    void runFailed(int line, const QString& what);

    Tokno& w_;
    logic::LogicWizard wizard_;
    bool updating_ = false;
    bool storeSuppressed_ = false;
    std::optional<size_t> shownSize_;

    QTabWidget* tabs_ = nullptr;
    QWidget* wizardTab_ = nullptr;
    QTableWidget* logiclist_ = nullptr;
    QTableWidget* warunek_ = nullptr;
    QTableWidget* funkcja_ = nullptr;
    QTableWidget* else_ = nullptr;
    QTableWidget* init_ = nullptr;
    QTableWidget* timers_ = nullptr;
    RowButtons* rulesButtons_ = nullptr;
    RowButtons* condButtons_ = nullptr;
    RowButtons* thenButtons_ = nullptr;
    RowButtons* elseButtons_ = nullptr;
    RowButtons* initButtons_ = nullptr;
    RowButtons* timerButtons_ = nullptr;
    QLabel* labellogic_ = nullptr;
    QLabel* codesize_ = nullptr;
    CodeEditor* programview_ = nullptr;
    QButtonGroup* methodGroup_ = nullptr;
    QPushButton* generate_ = nullptr;
    SimulatorPanel* simulator_ = nullptr;
};

} // namespace arvel

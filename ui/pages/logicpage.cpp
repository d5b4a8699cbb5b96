/*
 * Shows a logic configuration as word grids and as script text, and moves it between screen,
 * wizard model and configuration records. User input sits in the grid cells and the script view
 * until gridsToModel() and editorToModel() copy it into wizard_; wizard_ then works on the
 * records, and the modelTo...() methods bring its result back. Anything that asks wizard_ to
 * store, generate or switch rules therefore has to collect the grids first, or recent edits are
 * lost. The page's own cell writes run with updating_ set, so that their signals are not taken for
 * user edits. The simulator tab gets its script through scriptForRun(), which brings the records
 * up to date before a run.
 */
#include "logicpage.h"

#include "ui/listwidth.h"
#include "ui/filedialogs.h"

#include "codeeditor.h"
#include "simulatorpanel.h"

#include "ui/fieldlimit.h"
#include "ui/formgrid.h"
#include "ui/rowbuttons.h"
#include "ui/tokno.h"
#include "ui/translate.h"

#include "model/recordtext.h"
#include "logic/scanner.h"
#include "qt/qtstring.h"

#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arvel {

using namespace logic;

namespace {

// Columns of the grids.
constexpr int kNo = 0;
// In these grids the last two columns hold the "+" and "-" buttons, and other code finds them as
// columns - 2 and columns - 1. Here the eight arguments fill columns 3 to 10 and the buttons 11
// and 12, which gives 13. A column added to a grid must also raise its count.
constexpr int kFnTarget = 1, kFnFunction = 2, kFnArg1 = 3, kFnColumns = 13;
constexpr int kIfVariable = 1, kIfRelation = 2, kIfValue = 3, kIfJoiner = 4, kIfColumns = 7;
constexpr int kRuleName = 1, kRulePlus = 2, kRuleMinus = 3, kRuleColumns = 4;
constexpr int kTmKind = 1, kTmTrigger = 2, kTmReset = 3, kTmResult = 4, kTmTime = 5, kTmColumns = 8;
// The text slot of a function row travels with its row number cell.
constexpr int kSlotRole = Qt::UserRole + 1;
// Serves both as the real row height and in the minimum height worked out in wizardGrid(), so the
// two stay in step.
constexpr int kRowHeight = 22;

// A word cell shown by its text; the list index is looked up when its editor opens.
void setWord(QTableWidget* t, int row, int column, const QString& text)
{
    setCellText(t, row, column, text);
    // Drops an index that belonged to an earlier word, which would no longer match the text. The
    // item is used without a check, so setCellText() has to come first and leave an item in the
    // cell.
    t->item(row, column)->setData(Qt::UserRole, QVariant());
}

QTableWidget* wizardGrid(const QString& name, int columns, int maxRows, QWidget* parent)
{
    auto* t = new QTableWidget(0, columns, parent);
    t->setObjectName(name);
    t->verticalHeader()->hide();
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setDefaultSectionSize(kRowHeight);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Room for every row the grid may hold, so the page does not jump as rows come and go.
    t->setMinimumHeight(t->horizontalHeader()->sizeHint().height() + maxRows * kRowHeight + 6);
    // The grid may grow just 20 pixels past its minimum. The rule list lifts this cap again in
    // buildWizardTab().
    t->setMaximumHeight(t->minimumHeight() + 20);
    t->setColumnWidth(kNo, 32);
    // The "+" and "-" columns carry no heading.
    for (int c = columns - 2; c < columns; ++c)
        t->setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
    return t;
}

QLabel* caption(const QString& name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// One invalid UTF-8 sequence sends the whole file through the code page conversion, so a text is
// never decoded half one way and half the other. Plain ASCII passes the first test, and so would
// code page text whose bytes happen to form valid UTF-8.
QString utf8OrAnsi(const QByteArray& bytes)
{
    // A script file written here is UTF-8; one from elsewhere may be in the module's code page.
    QStringDecoder decode(QStringDecoder::Utf8);
    // The decoder does its work when the result is turned into a QString, so hasError() means
    // something only after this line.
    const QString text = decode(bytes);
    if (!decode.hasError())
        return text;
    return toQString(ansiToUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
}

} // namespace

// The tabs are built from the word lists, so wizard_ must already own them when the body runs. The
// tab order wizard, script, simulator is a fixed rule, because retranslate() names the tabs by
// index.
LogicPage::LogicPage(Tokno& window, WordLists lists, QWidget* parent)
    : QWidget(parent), w_(window), wizard_(std::move(lists))
{
    setObjectName("LogicProcessor");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("logictabs");
    tabs_->addTab(buildWizardTab(), QString());
    tabs_->addTab(buildScriptTab(), QString());

    // The callbacks read w_.config() when they are called, so the simulator works with the
    // configuration of that moment and not with the one present at construction.
    SimulatorPanel::Host host;
    host.prepareScript = [this](bool fromEditor) { return scriptForRun(fromEditor); };
    host.calendarTimers = [this] { return w_.config().timr; };
    host.timerCount = [this] { return static_cast<int>(w_.config().logBin.timerRowCount); };
    host.failed = [this](const RunResult& r) {
        // The message takes its values in this order: error text, line, offending token. The token
        // comes in the module's code page and is converted before display.
        runFailed(r.errorLine, T("IDS_LOGIC_RUN_ERROR")
                                   .arg(toQString(scriptErrorText(r.errorIndex)))
                                   .arg(r.errorLine)
                                   .arg(toQString(ansiToUtf8(r.errorToken))));
    };
    simulator_ = new SimulatorPanel(std::move(host), this);
    tabs_->addTab(simulator_, QString());
    lay->addWidget(tabs_);
    // Has to come last, since it uses simulator_ without a check and sets the texts of tabs added
    // above with empty titles.
    retranslate();
}

LogicPage::~LogicPage() = default;

// Returns a converted copy. The grid delegates keep such copies from the time they are built, so a
// later change to the word lists would not reach their drop-downs.
QStringList LogicPage::words(const WordList& list) const
{
    QStringList out;
    for (const std::string& w : list.words())
        out << toQString(w);
    return out;
}

// ---- building ----------------------------------------------------------------------

QTableWidget* LogicPage::rowGrid(const QString& name, int columns, int maxRows, const std::vector<int>& widths,
                                  GridDelegate::SpecFn spec, RowButtons*& buttons, QWidget* parent)
{
    auto* t = wizardGrid(name, columns, maxRows, parent);
    // The list of widths starts at column 1, because wizardGrid() has already sized the number
    // column: widths[0] goes to column 1, widths[1] to column 2.
    for (size_t c = 0; c < widths.size(); ++c)
        t->setColumnWidth(static_cast<int>(c) + 1, widths[c]);
    t->setColumnWidth(columns - 2, 26);
    t->setColumnWidth(columns - 1, 26);
    installEditors(t, std::move(spec));
    buttons = new RowButtons(t, kNo, columns - 2, columns - 1, maxRows);
    // Both hooks blank the row through emptyRow(), which recognises a grid by comparing it with
    // the page's members. They must not fire before the caller has stored the returned pointer, or
    // the grid would be treated like the rule list.
    buttons->initRow = [this, t](int row, int) { emptyRow(t, row); };
    buttons->clearRow = [this, t](int row) { emptyRow(t, row); };
    return t;
}

// Builds the "then", "else" and start-value grids alike, which lets emptyRow(), functionRow() and
// fillFunctionRow() handle the three with one column layout. The word lists are captured by value
// because the delegate outlives this call.
QTableWidget* LogicPage::functionGrid(const QString& name, int maxRows, RowButtons*& buttons, QWidget* parent)
{
    const QStringList results = words(wizard_.lists().results);
    const QStringList functions = words(wizard_.lists().functions);
    const QStringList args = words(wizard_.lists().arguments);
    return rowGrid(name, kFnColumns, maxRows, {64, 72, 66, 66, 66, 66, 66, 66, 66, 66},
                   [results, functions, args](int, int c) {
                       if (c == kFnTarget)
                           return CellSpec::words(results);
                       if (c == kFnFunction)
                           return CellSpec::words(functions);
                       if (c >= kFnArg1 && c < kFnArg1 + 8) {
                           // A list word, a number or the row's free text (an SMS, a push message, a printout).
                           CellSpec s = CellSpec::words(args, true);
                           // Typed text is cut to what a text slot can hold in the module's code
                           // page, so the limit shows during editing and not first when the rule
                           // is stored.
                           s.filter = [](const QString& typed) {
                               return fitToField(typed, {LogicWizard::kSlotChars, FieldEncoding::Ansi});
                           };
                           return s;
                       }
                       return CellSpec::readOnly();
                   },
                   buttons, parent);
}

QWidget* LogicPage::buildWizardTab()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName("logictab");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setObjectName("logictabcontent");
    auto* lay = new QVBoxLayout(content);
    // setMethod() enables and disables this outer widget, which covers the rules, timers and start
    // values in one step.
    wizardTab_ = scroll;

    // "Kreator logiki": the rule list beside the rule on screen.
    auto* kreator = new QGroupBox(content);
    kreator->setObjectName("kreatorgroup");
    auto* kl = new QHBoxLayout(kreator);

    logiclist_ = wizardGrid("logiclist", kRuleColumns, LogicWizard::kMaxRules, kreator);
    // Undoes the cap set by wizardGrid(), so the list can stretch to the height of the rule beside
    // it.
    logiclist_->setMaximumHeight(QWIDGETSIZE_MAX);
    logiclist_->setColumnWidth(kRuleName, 150);
    logiclist_->setColumnWidth(kRulePlus, 26);
    logiclist_->setColumnWidth(kRuleMinus, 26);
    // Number column 32, name 150, two button columns of 26 each and 8 spare pixels make 242.
    // Changing a column width above means changing this sum too.
    logiclist_->setFixedWidth(32 + 150 + 52 + 8);
    auto* nameDelegate = installEditors(logiclist_, [](int, int c) {
        if (c != kRuleName)
            return CellSpec::readOnly();
        CellSpec s = CellSpec::text(LogicWizard::kRuleNameChars);
        s.filter = [](const QString& typed) {
            return fitToField(typed, {LogicWizard::kRuleNameChars, FieldEncoding::Ansi});
        };
        return s;
    });
    // A name reaches the model by two routes, the delegate's typed signal here and itemChanged
    // below. The same text may arrive twice, which does no harm because ruleNameTyped() merely
    // assigns it.
    connect(nameDelegate, &GridDelegate::typed, this, [this](int row, int column, const QString& text) {
        if (column == kRuleName)
            ruleNameTyped(row, text);
    });
    connect(logiclist_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (!updating_ && it->column() == kRuleName)
            ruleNameTyped(it->row(), it->text());
    });
    // A row below 0 means there is no current cell, and an unchanged row means the cursor moved
    // sideways within one rule. Neither may trigger a store and reload of the rule.
    connect(logiclist_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous) {
        // While "+" or "-" reshapes the list its rows and the rules disagree for a moment;
        // the row operation itself then shows the right rule.
        if (updating_ || row < 0 || row == previous ||
            logiclist_->rowCount() != static_cast<int>(wizard_.ruleNames.size()))
            return;
        selectRule(row);
    });
    rulesButtons_ = new RowButtons(logiclist_, kNo, kRulePlus, kRuleMinus, LogicWizard::kMaxRules);
    // Inserting or removing here concerns a whole rule and not just a grid row, so these hooks go
    // through the model instead of emptyRow().
    rulesButtons_->initRow = [this](int, int from) { ruleInserted(from); };
    rulesButtons_->rowRemoved = [this](int row) { ruleRemoved(row); };
    kl->addWidget(logiclist_);

    auto* rule = new QVBoxLayout;
    labellogic_ = caption("Labellogic", kreator);
    rule->addWidget(labellogic_);
    rule->addWidget(caption("Stringwarunek_caption", kreator));
    {
        const QStringList vars = words(wizard_.lists().conditionVars);
        const QStringList relations = words(wizard_.lists().relations);
        const QStringList args = words(wizard_.lists().arguments);
        const QStringList joiners = words(wizard_.lists().joiners);
        warunek_ = rowGrid("Stringwarunek", kIfColumns, LogicWizard::kMaxConditionRows, {90, 70, 90, 70},
                           [=](int, int c) {
                               switch (c) {
                               case kIfVariable: return CellSpec::words(vars);
                               case kIfRelation: return CellSpec::words(relations);
                               // The compared value accepts typed entries besides the list words,
                               // whereas variable, relation and joiner are limited to their lists.
                               case kIfValue: return CellSpec::words(args, true);
                               case kIfJoiner: return CellSpec::words(joiners);
                               default: return CellSpec::readOnly();
                               }
                           },
                           condButtons_, kreator);
    }
    rule->addWidget(warunek_);
    rule->addWidget(caption("StringFunkcja_caption", kreator));
    funkcja_ = functionGrid("StringFunkcja", LogicWizard::kMaxThenRows, thenButtons_, kreator);
    rule->addWidget(funkcja_);
    rule->addWidget(caption("logicelse_caption", kreator));
    else_ = functionGrid("logicelse", LogicWizard::kMaxElseRows, elseButtons_, kreator);
    rule->addWidget(else_);
    kl->addLayout(rule, 1);
    lay->addWidget(kreator);

    // "Przekaźniki czasowe".
    auto* timersBox = new QGroupBox(content);
    timersBox->setObjectName("ltimersgroup");
    auto* tl = new QVBoxLayout(timersBox);
    {
        const QStringList kinds = words(wizard_.lists().timerKinds);
        const QStringList args = words(wizard_.lists().arguments);
        const QStringList results = words(wizard_.lists().results);
        timers_ = rowGrid("ltimersgrid", kTmColumns, LogicWizard::kMaxTimerRows, {330, 90, 90, 90, 90},
                          [=](int, int c) {
                              switch (c) {
                              case kTmKind: return CellSpec::words(kinds);
                              case kTmTrigger:
                              case kTmReset: return CellSpec::words(args);
                              case kTmResult: return CellSpec::words(results);
                              // The time is the one timer cell that also takes a typed entry;
                              // trigger and reset draw on the same argument words but accept
                              // nothing else.
                              case kTmTime: return CellSpec::words(args, true);
                              default: return CellSpec::readOnly();
                              }
                          },
                          timerButtons_, timersBox);
    }
    tl->addWidget(timers_);
    lay->addWidget(timersBox);

    // "Wartości startowe".
    auto* initBox = new QGroupBox(content);
    initBox->setObjectName("initgroup");
    auto* il = new QVBoxLayout(initBox);
    init_ = functionGrid("initgrid", LogicWizard::kMaxInitRows, initButtons_, initBox);
    il->addWidget(init_);
    lay->addWidget(initBox);
    lay->addStretch();

    // A word picked, a text typed or a row added marks the window at once, while the
    // cell's editor may still be open (the full comparison waits until it is left).
    for (QTableWidget* t : {logiclist_, warunek_, funkcja_, else_, init_, timers_})
        connect(t, &QTableWidget::itemChanged, this, [this, t](QTableWidgetItem* it) {
            // The limits leave out the number column and the two button columns, whose items
            // change when rows are decorated or renumbered. In a function grid columns 1 to 10
            // count as edits.
            if (!updating_ && it->column() > kNo && it->column() < t->columnCount() - 2)
                w_.markChanged();
        });
    for (RowButtons* b : {rulesButtons_, condButtons_, thenButtons_, elseButtons_, initButtons_, timerButtons_})
        connect(b, &RowButtons::rowsChanged, this, [this] { w_.markChanged(); });
    // The scroll area takes ownership of the content here. Qt wants the content's layout to be in
    // place before this call, otherwise the content may stay invisible.
    scroll->setWidget(content);
    return scroll;
}

QWidget* LogicPage::buildScriptTab()
{
    auto* tab = new QWidget;
    tab->setObjectName("scripttab");
    auto* lay = new QHBoxLayout(tab);
    programview_ = new CodeEditor(tab);
    programview_->setObjectName("programview");
    // Matches method 0, which is checked below: the script is then made by the wizard and can't be
    // typed into.
    programview_->setReadOnly(true);
    lay->addWidget(programview_, 1);

    auto* side = new QVBoxLayout;
    auto* methodBox = new QGroupBox(tab);
    methodBox->setObjectName("scriptcreationmethod");
    auto* ml = new QVBoxLayout(methodBox);
    methodGroup_ = new QButtonGroup(methodBox);
    // The button ids are the values of wizard_.method: 0 for the wizard, 1 for the text editor.
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(methodBox);
        b->setObjectName(QString("scriptcreationmethod%1").arg(i));
        methodGroup_->addButton(b, i);
        ml->addWidget(b);
    }
    methodGroup_->button(0)->setChecked(true);
    // idClicked is sent for clicks by the user and not for setChecked(), so setMethod() can
    // correct the buttons without calling itself again.
    connect(methodGroup_, &QButtonGroup::idClicked, this, [this](int id) { setMethod(id); });
    side->addWidget(methodBox);

    generate_ = new QPushButton(tab);
    generate_->setObjectName("generatescript");
    connect(generate_, &QPushButton::clicked, this, &LogicPage::generateClick);
    side->addWidget(generate_);
    codesize_ = new QLabel(tab);
    codesize_->setObjectName("codesizelabel");
    codesize_->setWordWrap(true);
    side->addWidget(codesize_);
    auto* load = new QPushButton(tab);
    load->setObjectName("loadscript");
    connect(load, &QPushButton::clicked, this, &LogicPage::loadScriptClick);
    auto* save = new QPushButton(tab);
    save->setObjectName("savescript");
    connect(save, &QPushButton::clicked, this, &LogicPage::saveScriptClick);
    side->addWidget(load);
    side->addWidget(save);
    side->addStretch();
    auto* sideBox = new QWidget(tab);
    sideBox->setLayout(side);
    // As wide as its captions need (the method choices), the script view takes the rest.
    sideBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    lay->addWidget(sideBox);
    return tab;
}

void LogicPage::retranslate()
{
    // Must follow the order in which the constructor adds the tabs.
    const char* tabKeys[3] = {"logictab", "scripttab", "simulatortab"};
    for (int i = 0; i < 3 && i < tabs_->count(); ++i)
        tabs_->setTabText(i, T(tabKeys[i]));
    // No size is known before the first successful count in generateClick(); the kept number lets
    // the label be rebuilt in a new language without generating again.
    if (shownSize_)
        codesize_->setText(toQString(LogicWizard::sizeLabel(*shownSize_)));
    for (QTableWidget* t : {logiclist_, warunek_, funkcja_, else_, init_, timers_})
        if (t)
            fitColumnsToHeadings(t);
    simulator_->retranslate();
}

RowButtons* LogicPage::rowButtons(WizardGrid grid) const
{
    switch (grid) {
    case WizardGrid::Rules: return rulesButtons_;
    case WizardGrid::Conditions: return condButtons_;
    case WizardGrid::Then: return thenButtons_;
    case WizardGrid::Else: return elseButtons_;
    case WizardGrid::Init: return initButtons_;
    case WizardGrid::Timers: return timerButtons_;
    }
    return nullptr;
}

// ---- grids and model -----------------------------------------------------------------

void LogicPage::emptyRow(QTableWidget* t, int row)
{
    // The earlier value is put back rather than false, because a row hook may run while a caller
    // is already holding the flag.
    const bool wasUpdating = updating_;
    updating_ = true;
    // One past the last word cell, so the button columns stay untouched: 11 for the function
    // grids, 5 for conditions, 6 for timers and 2 for the rule list.
    const int last = t == funkcja_ || t == else_ || t == init_ ? kFnArg1 + 8
                     : t == warunek_                          ? kIfJoiner + 1
                     : t == timers_                           ? kTmTime + 1
                                                              : kRuleName + 1;
    for (int c = 1; c < last; ++c)
        setWord(t, row, c, t == logiclist_ ? QString() : toQString(kEmptyWord));
    // A blanked row must give up its text slot, otherwise functionRow() would still report the
    // slot of the text that stood here before.
    if (auto* n = t->item(row, kNo))
        n->setData(kSlotRole, QVariant());
    updating_ = wasUpdating;
}

// Expects a decorated row, because the number cell is used without a check, and a caller that
// holds updating_, because the flag is not set here.
void LogicPage::fillFunctionRow(QTableWidget* t, int row, const FunctionRowCells& c)
{
    setWord(t, row, kFnTarget, toQString(c.target));
    setWord(t, row, kFnFunction, toQString(c.function));
    for (int i = 0; i < 8; ++i)
        setWord(t, row, kFnArg1 + i, toQString(c.args[static_cast<size_t>(i)]));
    // Slot 0 means the row has no text. It is kept as an empty value, which functionRow() reads
    // back as 0.
    t->item(row, kNo)->setData(kSlotRole, c.textSlot ? QVariant(int(c.textSlot)) : QVariant());
}

FunctionRowCells LogicPage::functionRow(const QTableWidget* t, int row) const
{
    FunctionRowCells c;
    c.target = toStdString(cellText(t, row, kFnTarget));
    c.function = toStdString(cellText(t, row, kFnFunction));
    for (int i = 0; i < 8; ++i)
        c.args[static_cast<size_t>(i)] = toStdString(cellText(t, row, kFnArg1 + i));
    const QTableWidgetItem* n = t->item(row, kNo);
    c.textSlot = n ? static_cast<uint8_t>(n->data(kSlotRole).toInt()) : 0;
    return c;
}

namespace {
// Gives a grid `rows` decorated rows.
void shapeRows(QTableWidget* t, RowButtons* b, int rows)
{
    // Rows are added or dropped at the bottom and remaining cells keep their old texts, so the
    // caller has to overwrite the cells afterwards.
    t->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        b->decorateRow(r);
    b->renumber();
}

void closeEditors(const std::initializer_list<QTableWidget*>& grids)
{
    // Cells are about to be read, and an editor left open could hold typing that has not reached
    // its cell. A grid with some other delegate gives a null cast and is skipped.
    for (QTableWidget* t : grids)
        if (auto* d = qobject_cast<GridDelegate*>(t->itemDelegate()))
            d->closeOpenEditor();
}
} // namespace

// Replaces the model's row lists with what the grids show, row n becoming element n. It touches
// wizard_ alone; the configuration changes only when a wizard_ call stores it. The cells belong to
// wizard_.currentRule, so this has to run before that index moves.
void LogicPage::gridsToModel()
{
    closeEditors({logiclist_, warunek_, funkcja_, else_, init_, timers_});
    wizard_.conditions.clear();
    for (int r = 0; r < warunek_->rowCount(); ++r) {
        ConditionRowCells c;
        c.variable = toStdString(cellText(warunek_, r, kIfVariable));
        c.relation = toStdString(cellText(warunek_, r, kIfRelation));
        c.value = toStdString(cellText(warunek_, r, kIfValue));
        c.joiner = toStdString(cellText(warunek_, r, kIfJoiner));
        wizard_.conditions.push_back(std::move(c));
    }
    const auto functionRows = [this](QTableWidget* t, std::vector<FunctionRowCells>& rows) {
        rows.clear();
        for (int r = 0; r < t->rowCount(); ++r)
            rows.push_back(functionRow(t, r));
    };
    functionRows(funkcja_, wizard_.thenRows);
    functionRows(else_, wizard_.elseRows);
    functionRows(init_, wizard_.initRows);
    wizard_.timerRows.clear();
    for (int r = 0; r < timers_->rowCount(); ++r) {
        TimerRowCells c;
        c.kind = toStdString(cellText(timers_, r, kTmKind));
        c.trigger = toStdString(cellText(timers_, r, kTmTrigger));
        c.reset = toStdString(cellText(timers_, r, kTmReset));
        c.result = toStdString(cellText(timers_, r, kTmResult));
        c.time = toStdString(cellText(timers_, r, kTmTime));
        wizard_.timerRows.push_back(std::move(c));
    }
    // The number of rules is the model's to decide, so names are overwritten but not added or
    // removed. Row n must still stand for rule n, which is why ruleInserted() and ruleRemoved()
    // first restore the list to its former shape.
    for (int r = 0; r < logiclist_->rowCount() && r < static_cast<int>(wizard_.ruleNames.size()); ++r)
        wizard_.ruleNames[static_cast<size_t>(r)] = toStdString(cellText(logiclist_, r, kRuleName));
}

// Ends by clearing updating_ outright, so it must not be called from a section that still needs
// the flag. The start values are refilled too, since their rows carry text slots; names and timers
// have methods of their own.
void LogicPage::modelToRuleGrids()
{
    updating_ = true;
    shapeRows(warunek_, condButtons_, static_cast<int>(wizard_.conditions.size()));
    for (int r = 0; r < warunek_->rowCount(); ++r) {
        const ConditionRowCells& c = wizard_.conditions[static_cast<size_t>(r)];
        setWord(warunek_, r, kIfVariable, toQString(c.variable));
        setWord(warunek_, r, kIfRelation, toQString(c.relation));
        setWord(warunek_, r, kIfValue, toQString(c.value));
        setWord(warunek_, r, kIfJoiner, toQString(c.joiner));
    }
    const auto functionRows = [this](QTableWidget* t, RowButtons* b, const std::vector<FunctionRowCells>& rows) {
        shapeRows(t, b, static_cast<int>(rows.size()));
        for (int r = 0; r < t->rowCount(); ++r)
            fillFunctionRow(t, r, rows[static_cast<size_t>(r)]);
    };
    functionRows(funkcja_, thenButtons_, wizard_.thenRows);
    functionRows(else_, elseButtons_, wizard_.elseRows);
    functionRows(init_, initButtons_, wizard_.initRows);
    updating_ = false;
    showRuleLabel();
}

void LogicPage::modelToNames()
{
    updating_ = true;
    shapeRows(logiclist_, rulesButtons_, static_cast<int>(wizard_.ruleNames.size()));
    for (int r = 0; r < logiclist_->rowCount(); ++r)
        setWord(logiclist_, r, kRuleName, toQString(wizard_.ruleNames[static_cast<size_t>(r)]));
    // Done under updating_, because moving the current cell would otherwise call selectRule() and
    // store and reload a rule in the middle of the refresh.
    logiclist_->setCurrentCell(wizard_.currentRule, kNo);
    updating_ = false;
}

void LogicPage::modelToTimers()
{
    updating_ = true;
    shapeRows(timers_, timerButtons_, static_cast<int>(wizard_.timerRows.size()));
    for (int r = 0; r < timers_->rowCount(); ++r) {
        const TimerRowCells& c = wizard_.timerRows[static_cast<size_t>(r)];
        setWord(timers_, r, kTmKind, toQString(c.kind));
        setWord(timers_, r, kTmTrigger, toQString(c.trigger));
        setWord(timers_, r, kTmReset, toQString(c.reset));
        setWord(timers_, r, kTmResult, toQString(c.result));
        setWord(timers_, r, kTmTime, toQString(c.time));
    }
    updating_ = false;
}

void LogicPage::editorToModel()
{
    wizard_.editorLines.clear();
    for (const QString& l : programview_->lines())
        wizard_.editorLines.push_back(toStdString(l));
}

void LogicPage::modelToEditor()
{
    QStringList lines;
    for (const std::string& l : wizard_.editorLines)
        lines << toQString(l);
    // Lines that have not changed are not set again, so a store or generation that leaves the
    // script alone also leaves the view alone.
    if (lines != programview_->lines())
        programview_->setLines(lines);
}

void LogicPage::showRuleLabel()
{
    labellogic_->setText(toQString(wizard_.ruleLabel()));
}

// ---- rules -------------------------------------------------------------------------------

void LogicPage::selectRule(int row)
{
    // The list already points at the new row, but wizard_.currentRule is still the old one, so the
    // cells are saved to the rule they belong to before the switch.
    gridsToModel();
    if (!report(wizard_.selectRule(w_.config().logBin, row))) {
        // The shown rule could not be stored: it stays on screen.
        updating_ = true;
        // Moves the highlight back to the rule that is still shown. Without the guard this move
        // would itself ask for another switch.
        logiclist_->setCurrentCell(wizard_.currentRule, kNo);
        updating_ = false;
        return;
    }
    modelToRuleGrids();
}

void LogicPage::ruleInserted(int fromRow)
{
    // The grid already holds the new row below `fromRow`; the model follows.
    updating_ = true;
    // The fresh row is taken out again so that rows and names match while the grids are read. With
    // three rules and "+" on row 1, the grid has four rows, drops back to three here, and
    // modelToNames() shows four once the model has inserted the rule.
    logiclist_->removeRow(fromRow + 1);
    updating_ = false;
    gridsToModel();
    // On failure just the name list is rebuilt, and the rule's grids stay as the user left them.
    if (wizard_.insertRule(w_.config().logBin, fromRow)) {
        modelToNames();
        modelToRuleGrids();
    } else {
        modelToNames();
    }
}

void LogicPage::ruleRemoved(int row)
{
    // The grid row is gone; its name and rule go from the model, the later rules move up.
    const std::string name = row < static_cast<int>(wizard_.ruleNames.size())
                                 ? wizard_.ruleNames[static_cast<size_t>(row)]
                                 : std::string();
    // The removed row is put back with its name so that gridsToModel() pairs names correctly. With
    // rules A, B, C, D and row 1 removed, reading the short list would write C and D over B and C,
    // and the deletion would then leave A, D, D instead of A, C, D.
    updating_ = true;
    logiclist_->insertRow(row);
    rulesButtons_->decorateRow(row);
    setWord(logiclist_, row, kRuleName, toQString(name));
    updating_ = false;
    gridsToModel();
    wizard_.deleteRule(w_.config().logBin, row);
    modelToNames();
    modelToRuleGrids();
}

void LogicPage::ruleNameTyped(int row, const QString& name)
{
    // While the list is being reshaped it can hold a row for which the model has no name yet.
    if (row < 0 || row >= static_cast<int>(wizard_.ruleNames.size()))
        return;
    wizard_.ruleNames[static_cast<size_t>(row)] = toStdString(name);
    if (row == wizard_.currentRule)
        showRuleLabel();
}

// ---- page operations ---------------------------------------------------------------------

bool LogicPage::report(const WizardStatus& s)
{
    // Success shows nothing. Every failure returns false after telling the user, so a caller such
    // as selectRule() can simply stop.
    if (s.ok)
        return true;
    const QString id = toQString(s.messageId);
    // This one goes to the status line without a message box, so the user's work is not
    // interrupted.
    if (id == "IDS_813") {
        w_.statusFailure(Message("IDS_813"));
        return false;
    }
    QString text = T(id);
    if (!s.detail.empty() && id != "IDS_815")
        text += "\n" + toQString(s.detail);
    w_.beep(BeepKind::Error);
    if (id == "IDS_815")
        w_.prompter().errorOkCancel(this, T("IDS_816"), text);
    else
        w_.prompter().error(this, T("IDS_4"), text);
    return false;
}

void LogicPage::InitLogic()
{
    // The script view is not refilled here, unlike in ShowLogic().
    wizard_.initLogic(w_.config().logBin);
    modelToNames();
    modelToRuleGrids();
    modelToTimers();
}

void LogicPage::ShowLogic()
{
    const WizardStatus s = wizard_.showLogic(w_.config());
    // Runs before the button lookup below because it reduces the method to 0 or 1, the two ids for
    // which a button exists.
    setMethod(wizard_.method);
    methodGroup_->button(wizard_.method)->setChecked(true);
    modelToNames();
    modelToRuleGrids();
    modelToTimers();
    modelToEditor();
    // Reported last, so the message appears over a page that already shows what was loaded.
    report(s);
}

void LogicPage::StoreLogic()
{
    // Set while scriptForRun() gathers the window for a run from the editor, whose text is about
    // to be written to the script record instead.
    if (storeSuppressed_)
        return;
    gridsToModel();
    editorToModel();
    const WizardStatus s = wizard_.storeLogic(w_.config());
    // Text slots handed out while storing now belong to their rows on screen.
    modelToRuleGrids();
    modelToEditor();
    report(s);
}

void LogicPage::generateClick()
{
    // Generating would replace the script while the simulator is running one, so the request is
    // refused before anything is read or changed.
    if (simulator_->active()) {
        w_.beep(BeepKind::Error);
        w_.ShowPopUp(T("IDS_686"));
        w_.statusFailure(Message("IDS_686"));
        return;
    }
    // In the text editor the wizard's script replaces a typed one only when the user agrees.
    if (wizard_.method == 1 && !programview_->toPlainText().trimmed().isEmpty() &&
        !w_.prompter().question(this, T("IDS_207"), T("logic_generate_replace")))
        return;
    gridsToModel();
    editorToModel();
    const GenerationOutcome out = wizard_.generate(w_.config());
    modelToRuleGrids();
    // A script with issues leaves the previous size on the label. One that is merely too long
    // still has its size shown although it was not stored, since the size is then what the user
    // needs to know.
    if (out.script.issues.empty() && (out.stored || out.script.tooLong())) {
        shownSize_ = out.script.text.size();
        codesize_->setText(toQString(LogicWizard::sizeLabel(*shownSize_)));
    }
    modelToEditor();
    report(out.status);
}

void LogicPage::setMethod(int method)
{
    // Any value other than 1 counts as the wizard, so 5 becomes 0. The two lines below then keep
    // exactly one side editable: the grids for 0, the script view for 1.
    wizard_.method = method == 1 ? 1 : 0;
    programview_->setReadOnly(wizard_.method == 0);
    wizardTab_->setEnabled(wizard_.method == 0);
    if (methodGroup_->checkedId() != wizard_.method)
        methodGroup_->button(wizard_.method)->setChecked(true);
}

void LogicPage::saveScriptClick()
{
    const QString name = askSaveFile(w_, this, FileKind::Script, QString(), T("IDS_247"),
                                          T("IDS_739") + " (*.txt)|*.txt", ".txt");
    if (name.isEmpty())
        return;
    QFile f(name);
    // Lines a and b are written as "a\nb\n", and loadScriptClick() takes one final newline off
    // again, so saving and loading do not add a line. An empty script gives an empty file.
    QByteArray bytes = programview_->lines().join('\n').toUtf8();
    if (!bytes.isEmpty())
        bytes += '\n';
    // QFile buffers its writes, so a full disk may show up only at the flush. That is why the byte
    // count alone does not prove success.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        w_.beep(BeepKind::Error);
}

void LogicPage::loadScriptClick()
{
    const QString name =
        askOpenFile(w_, this, FileKind::Script, QString(), T("IDS_818") + " (*.txt)|*.txt");
    if (name.isEmpty())
        return;
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) {
        w_.beep(BeepKind::Error);
        return;
    }
    QString text = utf8OrAnsi(f.readAll());
    // The pair goes first; replacing single carriage returns first would turn each "\r\n" into two
    // line ends and put blank lines between the script's lines.
    text.replace("\r\n", "\n").replace('\r', '\n');
    // Just one newline goes, so "a\n\n" keeps its empty second line.
    if (text.endsWith('\n'))
        text.chop(1);
    // Splitting an empty string gives one empty line, so an empty file is passed on as no lines at
    // all. The text reaches the model with the next editorToModel().
    programview_->setLines(text.isEmpty() ? QStringList() : text.split('\n'));
}

// ---- simulator -----------------------------------------------------------------------------

std::string LogicPage::scriptForRun(bool fromEditor)
{
    Configuration& cfg = w_.config();
    // The calendar-timer pages and the rest of the window into the records; the
    // script itself as the start button asks.
    storeSuppressed_ = fromEditor;
    // The suppress flag must cover exactly this call. Left set, it would make later stores skip
    // the logic page without a word.
    w_.PagesToStructs();
    storeSuppressed_ = false;
    if (fromEditor) {
        editorToModel();
        bool cut = false;
        // A run from the editor also replaces the script in the configuration. If the text does
        // not fit, the shortened script is what runs, and the status line says so.
        LogicWizard::putScript(cfg.logTxt, wizard_.editorScript(&cut));
        if (cut)
            w_.statusFailure(Message("IDS_813"));
    } else if (wizard_.method == 0 && cfg.logTxt.text[0] != '\0') {
        // The view shows the script that runs, so that an error's line can be marked in it.
        wizard_.editorLines = scriptLines(ansiToUtf8(fieldBytes(cfg.logTxt.text)));
        modelToEditor();
    }
    // Clears the mark of an earlier failure, which runFailed() sets again if this run fails as
    // well.
    programview_->markLine(0);
    // Both paths read the script back from the record, so what runs is what is stored, including
    // any cut. The bytes stay in the module's code page and are not converted to UTF-8.
    return fieldBytes(cfg.logTxt.text);
}

void LogicPage::runFailed(int line, const QString& what)
{
    // Marked before the message opens, so the line can already be seen behind it.
    programview_->markLine(line);
    w_.beep(BeepKind::Error);
    w_.prompter().error(this, T("IDS_4"), T("IDS_903") + "\n" + what);
}

// ---- screenshots -----------------------------------------------------------------------------

void LogicPage::showExampleRule()
{
    // The test below looks at the model, so the grids are read into it first. Anything but a
    // single rule with one blank condition is left as it is.
    gridsToModel();
    const bool empty = wizard_.ruleNames.size() == 1 && wizard_.conditions.size() == 1 &&
                       wizard_.conditions[0].variable == kEmptyWord;
    if (!empty)
        return;
    wizard_.ruleNames[0] = "Alarm wejscia 1";
    wizard_.conditions[0] = {"I1", "__|", std::string(kEmptyWord), std::string(kEmptyWord)};
    // Sets the row count to exactly three and clears earlier contents, so the cells not filled
    // below hold their defaults.
    wizard_.thenRows.assign(3, {});
    wizard_.thenRows[0].target = "O1";
    wizard_.thenRows[0].function = "=";
    wizard_.thenRows[0].args[0] = "1";
    wizard_.thenRows[1].target = "M1";
    wizard_.thenRows[1].function = "=";
    wizard_.thenRows[1].args[0] = "1";
    wizard_.thenRows[2].function = "SMS";
    wizard_.thenRows[2].args[0] = "Alarm wejscia 1";
    wizard_.thenRows[2].args[1] = "I1";
    // Fills the model and the grids but does not store. Both calls write under updating_, so the
    // example alone does not mark the window as changed.
    modelToNames();
    modelToRuleGrids();
}

} // namespace arvel

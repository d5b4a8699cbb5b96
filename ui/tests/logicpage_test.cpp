// The logic page driven through its widgets: the wizard's grids, generation
// (compared with the command line's), the script view's method, limit and
// files, the simulator running a script on its own thread, and a settings
// file that keeps rules, timers and script.
#include "testsupport.h"

#include "ui/pages/codeeditor.h"
#include "ui/pages/logicpage.h"
#include "ui/pages/scripthighlighter.h"
#include "ui/pages/simulatorpanel.h"
#include "ui/rowbuttons.h"
#include "ui/translate.h"

#include "model/recordtext.h"
#include "translation/translations.h"
#include "tests/support/runprogram_qt.h"

#include <QHeaderView>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <cstring>

using namespace arvel;
using namespace arvel::testing;
using logic::WizardGrid;

namespace {

// Works the logic page as a user does, through cells, drop-downs and buttons, then checks the
// grids, the configuration and the script. The tests mostly start from LogicFixture, a window with
// a folder of its own, and several fill it with buildTwoRules, so that generation, simulation and
// saving are tried on the same two rules. PagesToStructs carries the page into the configuration
// and StructsToPages brings it back; a test that alters t.config by hand calls the latter before
// it looks at the page. Messages and file names pass through the scripted prompter, whose answers
// are queued before the click that needs them.
LogicPage* logicPage(TestWindow& t)
{
    return t->findChild<LogicPage*>();
}

// Picks a word in a drop-down cell (or types it into an editable one) as a user would.
void choose(QTableWidget* grid, int row, int column, const QString& text)
{
    // The cell is made current and put into editing first, because the delegate has an editor to
    // hand out only once editItem has opened one.
    grid->setFocus();
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    auto* d = qobject_cast<GridDelegate*>(grid->itemDelegate());
    // A failed check returns from this helper alone: the test is marked failed, yet the caller
    // goes on with its next line.
    QVERIFY(d);
    // The cast gives null when the cell opens something other than a drop-down, and the check
    // below then names the grid.
    auto* combo = qobject_cast<QComboBox*>(d->openEditor());
    QVERIFY2(combo, qPrintable(grid->objectName() + " has no drop-down here"));
    const int i = combo->findText(text);
    // An editable cell takes free text such as "500" or "Alarm!" when the list lacks it; a listed
    // word is picked by its index even there. A fixed list must hold the word.
    if (combo->isEditable() && i < 0)
        combo->setEditText(text);
    else {
        QVERIFY2(i >= 0, qPrintable(text + " is not offered"));
        combo->setCurrentIndex(i);
    }
    // The editor is closed before the cell is read, so the check sees what stays in the grid and
    // the next choose starts with no editor open.
    d->closeOpenEditor();
    QCOMPARE(cellText(grid, row, column), text);
}

// Both ends count: from 1 to 10 gives ten texts. Column 0 holds the row number, so callers start
// at 1.
QStringList rowTexts(QTableWidget* grid, int row, int from, int to)
{
    QStringList out;
    for (int c = from; c <= to; ++c)
        out << cellText(grid, row, c);
    return out;
}

// Joins the lines with a line feed between them and none after the last, which matters where the
// text is compared whole.
QString viewText(LogicPage* p)
{
    return p->programView()->lines().join('\n');
}

// Rule 1: a rising edge on I1 turns O1 on and waits half a second. Rule 2: the same edge
// sends an SMS with a free text.
void buildTwoRules(LogicPage* p)
{
    QTest::mouseClick(p->rulesGrid()->viewport(), Qt::LeftButton); // focus the list
    QVERIFY(typeIntoCell(p->rulesGrid(), 0, 1, "Wyjscie"));
    choose(p->conditionGrid(), 0, 1, "I1");
    choose(p->conditionGrid(), 0, 2, "__|");
    choose(p->thenGrid(), 0, 1, "O1");
    choose(p->thenGrid(), 0, 2, "=");
    choose(p->thenGrid(), 0, 3, "1");
    // The new row goes below row 0. Its column 1 stays "----", since WAIT gives no result to
    // store.
    p->rowButtons(WizardGrid::Then)->plus(0);
    choose(p->thenGrid(), 1, 2, "WAIT");
    choose(p->thenGrid(), 1, 3, "500");

    p->rowButtons(WizardGrid::Rules)->plus(0);
    QCOMPARE(p->rulesGrid()->rowCount(), 2);
    // The added rule becomes the current one, so from here row 0 of the condition and then grids
    // belongs to rule 2, not to rule 1.
    QCOMPARE(p->wizard().currentRule, 1);
    QVERIFY(typeIntoCell(p->rulesGrid(), 1, 1, "Powiadomienie"));
    choose(p->conditionGrid(), 0, 1, "I1");
    choose(p->conditionGrid(), 0, 2, "__|");
    choose(p->thenGrid(), 0, 2, "SMS");
    choose(p->thenGrid(), 0, 3, "Alarm!");
    choose(p->thenGrid(), 0, 4, "I1");
}

// Returns the folder it was given, so that the file can be written inside a member initialiser,
// before the window that reads it is built.
const QTemporaryDir& withSmsCenters(const QTemporaryDir& dir)
{
    writeSmsCenters(dir);
    return dir;
}

// A window on its own configuration with its logic page.
struct LogicFixture {
    // The order of these members matters: the folder exists before the window that uses it, and
    // the page is looked up in a finished window. Destruction runs backwards, so the window is
    // gone before its folder is removed.
    QTemporaryDir dir;
    TestWindow t{withSmsCenters(dir), BoardArvel};
    LogicPage* p = logicPage(t);
};

// Keeps the event loop turning while it waits, which the simulator needs to report from its
// thread, and returns as soon as the condition holds. The limit is 15 seconds unless the caller
// gives another.
template <typename Pred>
bool waitFor(Pred pred, int ms = 15000)
{
    return QTest::qWaitFor(pred, ms);
}

} // namespace

// Each slot but init is a test that builds its own objects, so the tests do not depend on the
// order they run in.
class LogicPageTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test. The language outlives a window, and some tests switch it or compare
    // Polish words literally, so it is set afresh.
    void init() { setLanguage(LangPolish); }

    // Every heading of the wizard's grids is whole in every language ("Ergebnis nach" was
    // cut to "gebnis na" in the then and else grids), and the columns come back after a switch.
    void wizardHeadingsFitTheirColumnsInEveryLanguage()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir);
        t->resize(1366, 740);
        t->show();
        t->showPage("lppage");
        LogicPage* p = logicPage(t);
        // Taken in Polish before the switching starts, to show at the end that a longer language
        // has not left the column widened.
        const int thenWidth = p->thenGrid()->columnWidth(1);
        for (int lang = 1; lang <= kLanguageCount; ++lang) {
            t->setLanguageId(lang);
            for (QTableWidget* g : {p->rulesGrid(), p->conditionGrid(), p->thenGrid(), p->elseGrid(), p->initGrid(),
                                    p->timersGrid()})
                for (int c = 0; c < g->columnCount(); ++c) {
                    // A column without a header item counts as an empty heading instead of being
                    // dereferenced as null.
                    const QString h = g->horizontalHeaderItem(c) ? g->horizontalHeaderItem(c)->text() : QString();
                    // Eight pixels are kept beside the text: a heading 92 pixels wide needs a
                    // column of at least 100.
                    QVERIFY2(g->horizontalHeader()->fontMetrics().horizontalAdvance(h) + 8 <= g->columnWidth(c),
                             qPrintable(QString("%1 %2 column %3: %4").arg(lang).arg(g->objectName()).arg(c).arg(h)));
                }
        }
        t->setLanguageId(LangPolish);
        QCOMPARE(p->thenGrid()->columnWidth(1), thenWidth);
    }

    // Makes the script twice from the same tables, once by the page's button and once by arvelctl
    // from a saved settings file, and asks for equal text. A change to generation that reaches
    // just one of the two fails here.
    void wizardGeneratesWhatTheCommandLineGenerates()
    {
        LogicFixture f;
        TestWindow& t = f.t;
        LogicPage* p = f.p;
        QVERIFY(p);
        QVERIFY(t.prompter->errors.isEmpty());  // the word lists were found
        buildTwoRules(p);
        // The label counts rules from 1, while currentRule counts from 0: rule index 1 shows as
        // "2.".
        QCOMPARE(p->ruleLabel()->text(), QString("2.Powiadomienie"));

        p->generateClick();
        QVERIFY2(t.prompter->errors.isEmpty(), qPrintable(t.prompter->errors.join(';')));
        const QString script = viewText(p);
        // The edge sign "__|" on I1 becomes a comparison of the previous value with the present
        // one: I1p is 0 and I1 is 1.
        QVERIFY2(script.contains("if((I1p==0&&I1==1)){\nO1=1;\nWAIT(500);\n};"), qPrintable(script));
        QVERIFY(script.contains("SMS(\"Alarm!\",I1);"));
        QVERIFY(script.contains("I1p=geti(1);"));
        QCOMPARE(script.count("I1p=I1;"), 1);  // two rules on one edge: one update
        // The label is checked against the bytes stored in the configuration, not the characters
        // in the view. With 300 bytes stored it gives 300 used and 2048 - 300 = 1748 left.
        const QByteArray stored(t.config->logTxt.text);
        QCOMPARE(p->sizeLabel()->text(), T("IDS_683") + QString::number(stored.size()) + T("IDS_684") +
                                             QString::number(2048 - stored.size()) + T("IDS_242"));

        // The same tables through a settings file give the same script on the command line.
        QString file = f.dir.filePath("logika.tvk");
        QVERIFY(t->zapisplik(file, false));
        const arvel::testing::Outcome ctl =
            arvel::testing::start(ARVELCTL_PATH, {"script", "generate", file, "--data", ARVEL_DATA_DIR});
        // Checked before the status, because a program that has not ended has no exit code to
        // compare.
        QVERIFY(ctl.finished);
        QCOMPARE(ctl.status, 0);
        QString cli = QString::fromUtf8(ctl.out);
        // The view's text has no line feed at its end, so one is taken off the program's output.
        // Just one: further blank lines would still count as a difference.
        if (cli.endsWith('\n'))
            cli.chop(1);
        QCOMPARE(cli, script);
    }

    void simulatorRunsTheScriptAndStops()
    {
        LogicFixture f;
        TestWindow& t = f.t;
        LogicPage* p = f.p;
        buildTwoRules(p);
        SimulatorPanel* sim = p->simulator();
        QTest::mouseClick(sim->startButton(), Qt::LeftButton);
        QVERIFY(sim->active());
        QVERIFY(!sim->startButton()->isEnabled());
        QVERIFY(sim->stopButton()->isEnabled());
        // The lamp is dark before input 1 moves, so a later lit lamp comes from the edge.
        QVERIFY(!sim->outputLampOn(1));

        // Generation is refused while the run lasts.
        p->generateClick();
        // The refusal appears in the status panel and not as an error box; the prompter's error
        // list is still empty at the end of the test.
        QCOMPARE(t->statusPanelText(), T("IDS_686"));

        // A second start does nothing; the run carries on.
        sim->simulate(true);
        QVERIFY(sim->active());

        // Input 1 rises. Had the script's start read the input already on (no edge), it
        // falls and rises again, each state held longer, until the lamp lights. The generated
        // loop reads the outputs back from their check boxes, so the lamp is on for one step.
        QSignalSpy lamps(sim, &SimulatorPanel::outputLampChanged);
        // Searches the recorded changes instead of asking for the lamp's present state, which may
        // be dark again by then. A change carries the output's number, then its new state.
        const auto lampLit = [&] {
            for (const QList<QVariant>& change : lamps)
                if (change.at(0).toInt() == 1 && change.at(1).toBool())
                    return true;
            return false;
        };
        // Both waits grow with the attempt: the third holds the input low for 300 ms and then
        // gives the lamp up to 3 s. Ten failed attempts take about a minute: 5.5 s low and 55 s
        // waiting.
        for (int attempt = 1; attempt <= 10 && !lampLit(); ++attempt) {
            setCellChecked(sim->inputsGrid(), 0, 1, false);
            QTest::qWait(100 * attempt);
            setCellChecked(sim->inputsGrid(), 0, 1, true);
            waitFor(lampLit, 1000 * attempt);
        }
        QVERIFY(lampLit());
        // The text is followed by the value of I1, which is 1 while the input is on, hence
        // "Alarm!1".
        QVERIFY(waitFor([&] { return sim->smsLabel()->text() == "Alarm!1"; }));
        for (const QList<QVariant>& change : lamps)
            QCOMPARE(change.at(0).toInt(), 1);  // no other output moved

        // The tick counts the time shown under "Symulacja".
        sim->tick();
        QVERIFY(sim->timeLabel()->text().startsWith(T("IDS_65")));

        QElapsedTimer stopping;
        stopping.start();
        QTest::mouseClick(sim->stopButton(), Qt::LeftButton);
        // The click returns only when the run has ended, as active() is read right after it
        // without waiting. Two seconds is the limit even if the script is inside its WAIT(500).
        QVERIFY(stopping.elapsed() < 2000);
        QVERIFY(!sim->active());
        QVERIFY(sim->startButton()->isEnabled());
        QVERIFY(!sim->stopButton()->isEnabled());
        QVERIFY(t.prompter->errors.isEmpty());
    }

    // Follows three values from the user's grids to the script's variables: analogue row 0 to l1
    // (250), analogue row 2 to l2 (120), and flag row 8, "ac", to l3 (1). The l grid shows l1 in
    // row 0, l2 in row 1 and so on.
    void simulatorFeedsTheUsersValuesToTheScript()
    {
        LogicFixture f;
        TestWindow& t = f.t;
        LogicPage* p = f.p;
        SimulatorPanel* sim = p->simulator();
        // Method 1 is the typed script, method 0 the wizard's.
        p->setMethod(1);
        p->programView()->setLines({"int l1;", "int l2;", "int l3;", "int ac;", "main() {", "while(1){",
                                    "gbenv();", "l1=getai(1);", "l2=gett(7);", "l3=ac;", "};", "}"});
        // Values typed into the grid reach the script; one outside its row's range is clamped.
        setCellText(sim->analogGrid(), 0, 1, "250");
        // 500 is brought down to 120 in the cell itself, so the user sees the same number that
        // gett(7) gives the script.
        setCellText(sim->analogGrid(), 2, 1, "500");
        QCOMPARE(cellText(sim->analogGrid(), 2, 1), QString("120"));
        setCellChecked(sim->flagsGrid(), 8, 1, true);  // "ac"
        QCOMPARE(cellText(sim->flagsGrid(), 8, 0), QString("ac"));
        // This button runs the script as it stands in the view; startButton runs the wizard's
        // rules.
        QTest::mouseClick(sim->startScriptButton(), Qt::LeftButton);
        QVERIFY(sim->active());
        QVERIFY(waitFor([&] {
            return cellText(sim->lGrid(), 0, 1) == "250" && cellText(sim->lGrid(), 1, 1) == "120" &&
                   cellText(sim->lGrid(), 2, 1) == "1";
        }));
        QCOMPARE(cellText(sim->lGrid(), 3, 1), QString());  // no global l4
        sim->stopRun();
        QVERIFY(!sim->active());
        QVERIFY(t.prompter->errors.isEmpty());
    }

    void scriptErrorNamesTheLineAndMarksIt()
    {
        LogicFixture f;
        TestWindow& t = f.t;
        LogicPage* p = f.p;
        p->setMethod(1);
        // b is declared nowhere, and it is used on the third line; the message and the mark count
        // lines from 1.
        p->programView()->setLines({"int a;", "main() {", "a = b;", "}"});
        QTest::mouseClick(p->simulator()->startScriptButton(), Qt::LeftButton);
        QVERIFY(waitFor([&] { return !p->simulator()->active(); }));
        // The end of the run and the message are waited for separately, so the test does not lean
        // on which of them arrives first.
        QVERIFY(waitFor([&] { return !t.prompter->errors.isEmpty(); }));
        const QString box = t.prompter->errors.front();
        // The prompter keeps a message as its title, a bar and its text. The Polish words looked
        // for below hold because init sets that language.
        QVERIFY2(box.startsWith(T("IDS_4") + "|" + T("IDS_903")), qPrintable(box));
        QVERIFY2(box.contains("to nie jest zmienna") && box.contains("wiersz 3") && box.contains("„b”"), qPrintable(box));
        // Lines are marked from 1 up; 0 means that no line is marked.
        QCOMPARE(p->programView()->markedLine(), 3);
        // Editing the script clears the mark.
        p->programView()->appendPlainText("/* */");
        QCOMPARE(p->programView()->markedLine(), 0);
    }

    void methodSwitchesBetweenWizardAndEditor()
    {
        LogicFixture f;
        TestWindow& t = f.t;
        LogicPage* p = f.p;
        auto* editorRadio = p->findChild<QRadioButton*>("scriptcreationmethod1");
        auto* wizardRadio = p->findChild<QRadioButton*>("scriptcreationmethod0");
        QVERIFY(editorRadio && wizardRadio);
        // A fresh page starts in the wizard's method: the script can be read but not typed into,
        // and the wizard's tab is open.
        QVERIFY(p->programView()->isReadOnly());
        QVERIFY(p->wizardTab()->isEnabled());

        editorRadio->click();
        QVERIFY(!p->programView()->isReadOnly());
        QVERIFY(!p->wizardTab()->isEnabled());
        p->programView()->setLines({"main() {", "sms(\"ok\");", "}"});
        t->PagesToStructs();
        QCOMPARE(int(t.config->opt.scriptMethod), 1);
        // The stored script ends each line with a carriage return, the last one too, whereas the
        // view joins its lines with line feeds.
        QCOMPARE(QByteArray(t.config->logTxt.text), QByteArray("main() {\rsms(\"ok\");\r}\r"));

        // Only the wizard tab is shut: generating stays open and asks before it replaces a typed script.
        auto* generate = p->findChild<QPushButton*>("generatescript");
        QVERIFY(generate && generate->isEnabled());
        // The answer is queued first, because the question is asked inside the click. This refusal
        // must leave the typed script as it was.
        t.prompter->answers.push_back(false);
        generate->click();
        QCOMPARE(t.prompter->askedQuestions.size(), 1);
        QCOMPARE(t.prompter->askedQuestions.last(), T("logic_generate_replace"));
        QCOMPARE(viewText(p), QString("main() {\nsms(\"ok\");\n}"));
        t.prompter->answers.push_back(true);
        generate->click();
        // The wizard's tables are empty here, so what replaces the typed script is the bare loop
        // with no rule in it.
        QVERIFY2(viewText(p).contains("main(){\nwhile(1){\ngbenv();\n};\n};"), qPrintable(viewText(p)));

        // Loading a configuration sets the method it was written with.
        t.config->opt.scriptMethod = 0;
        // The method was changed in the configuration alone; this call makes the radio buttons,
        // the view and the tab follow.
        t->StructsToPages();
        QVERIFY(wizardRadio->isChecked());
        QVERIFY(p->programView()->isReadOnly());
        QVERIFY(p->wizardTab()->isEnabled());
    }

    void editorScriptIsCutAt2047Characters()
    {
        LogicFixture f;
        TestWindow& t = f.t;
        LogicPage* p = f.p;
        p->setMethod(1);
        QStringList lines;
        // A line is 3 + 90 + 3 = 96 characters, 97 with its line end, so thirty of them make 2910
        // and go well past the limit.
        for (int i = 0; i < 30; ++i)
            lines << QString("/* %1 */").arg(QString(90, QChar('x')));
        lines << QString(300, QChar('y'));  // a line longer than 255 is cut to 255
        p->programView()->setLines(lines);
        t->PagesToStructs();
        // 2047 characters and the closing zero fill the 2048 bytes the script has.
        QCOMPARE(std::strlen(t.config->logTxt.text), size_t(2047));
        // The user is told of the cut by a note put as the view's last line.
        QCOMPARE(p->programView()->lines().last(), T("IDS_813"));
        // Storing again does not add the note twice.
        t->PagesToStructs();
        QCOMPARE(p->programView()->lines().count(T("IDS_813")), 1);

        // Within the limit nothing is added.
        p->programView()->setLines({QString(255, QChar('z')) + "tail"});
        t->PagesToStructs();
        // The line of 255 + 4 characters is cut to 255, and its line end makes 256. Cutting one
        // long line is no overflow of the script, so no note follows.
        QCOMPARE(std::strlen(t.config->logTxt.text), size_t(256));
        QCOMPARE(p->programView()->lines().size(), 1);
    }

    void gridRowsAndRulesFollowPlusAndMinus()
    {
        LogicFixture f;
        LogicPage* p = f.p;
        // The most rows a grid may have, next to the buttons and the table it applies to.
        struct Limit {
            WizardGrid grid;
            QTableWidget* table;
            int max;
        };
        // The rules come last, because adding a rule turns the condition and then grids over to
        // the new, empty one.
        const Limit limits[] = {{WizardGrid::Conditions, p->conditionGrid(), 4},
                                {WizardGrid::Then, p->thenGrid(), 8},
                                {WizardGrid::Else, p->elseGrid(), 4},
                                {WizardGrid::Init, p->initGrid(), 4},
                                {WizardGrid::Timers, p->timersGrid(), 10},
                                {WizardGrid::Rules, p->rulesGrid(), 10}};
        for (const Limit& l : limits) {
            // Two more than the maximum are asked for. A grid that starts with one row and may
            // have 4 is full after three clicks, and the other three must change nothing.
            for (int i = 0; i < l.max + 2; ++i)
                p->rowButtons(l.grid)->plus(0);
            QCOMPARE(l.table->rowCount(), l.max);
            // Column 0 numbers the rows from 1, so the last row shows the maximum itself.
            QCOMPARE(cellText(l.table, l.max - 1, 0), QString::number(l.max));
        }
        // Back to one rule; the last "-" leaves it (a configuration has at least one rule).
        for (int i = 0; i < 12; ++i)
            p->rowButtons(WizardGrid::Rules)->minus(0);
        QCOMPARE(p->rulesGrid()->rowCount(), 1);

        // Deleting the only row of a grid empties it.
        for (int i = 0; i < 8; ++i)
            p->rowButtons(WizardGrid::Then)->minus(0);
        choose(p->thenGrid(), 0, 2, "SMS");
        choose(p->thenGrid(), 0, 3, "tekst");
        p->rowButtons(WizardGrid::Then)->minus(0);
        QCOMPARE(p->thenGrid()->rowCount(), 1);
        // The row stays and keeps its number; its ten other columns go back to "----".
        QCOMPARE(rowTexts(p->thenGrid(), 0, 1, 10), QStringList(10, "----"));

        // Rules: A, B; inserting below A shifts B down and clears the new rule; deleting shifts back.
        QVERIFY(typeIntoCell(p->rulesGrid(), 0, 1, "A"));
        choose(p->conditionGrid(), 0, 1, "I2");
        p->rowButtons(WizardGrid::Rules)->plus(0);
        QVERIFY(typeIntoCell(p->rulesGrid(), 1, 1, "B"));
        choose(p->conditionGrid(), 0, 1, "I3");
        p->rowButtons(WizardGrid::Rules)->plus(0);
        // The rules are now A, an empty one and B, and the empty one is current. B has moved from
        // row 1 to row 2.
        QCOMPARE(p->wizard().currentRule, 1);
        QCOMPARE(cellText(p->conditionGrid(), 0, 1), QString("----"));
        QCOMPARE(p->ruleLabel()->text(), QString("2."));
        // Selecting a row here is what switches the condition grid and the label to that rule.
        p->rulesGrid()->setCurrentCell(2, 1);
        QCOMPARE(cellText(p->rulesGrid(), 2, 1), QString("B"));
        QCOMPARE(cellText(p->conditionGrid(), 0, 1), QString("I3"));
        QCOMPARE(p->ruleLabel()->text(), QString("3.B"));
        // Takes out the empty rule, so B returns to row 1. Its condition I3 must move with it, not
        // just its name.
        p->rowButtons(WizardGrid::Rules)->minus(1);
        QCOMPARE(p->rulesGrid()->rowCount(), 2);
        p->rulesGrid()->setCurrentCell(1, 1);
        QCOMPARE(cellText(p->conditionGrid(), 0, 1), QString("I3"));
        p->rulesGrid()->setCurrentCell(0, 1);
        QCOMPARE(cellText(p->conditionGrid(), 0, 1), QString("I2"));

        // The label follows the name while it is typed.
        typeIntoCell(p->rulesGrid(), 0, 1, "Brama");
        QCOMPARE(p->ruleLabel()->text(), QString("1.Brama"));
    }

    // A word picked in a wizard cell, or a row added, marks the window changed at once,
    // while the cell's drop-down is still open.
    void wizardEditsMarkTheWindowChangedAtOnce()
    {
        LogicFixture f;
        TestWindow& t = f.t;
        LogicPage* p = f.p;
        t->show();
        t->showPage("lppage");
        // Showing the window and its page must not count as a change, or the checks below would
        // prove nothing.
        QVERIFY(!t->isWindowModified());
        QTableWidget* then = p->thenGrid();
        then->setFocus();
        then->setCurrentCell(0, 2);
        then->editItem(then->item(0, 2));
        auto* combo = qobject_cast<QComboBox*>(qobject_cast<GridDelegate*>(then->itemDelegate())->openEditor());
        QVERIFY(combo);
        combo->setFocus();
        // The key changes the choice without closing the editor, and the cell must show the new
        // word already.
        QTest::keyClick(combo, Qt::Key_Down);  // the next function of the list
        QVERIFY(cellText(then, 0, 2) != "----");
        // The mark may come a moment after the edit, so it is awaited for up to 1.5 seconds rather
        // than read at once.
        QTRY_VERIFY_WITH_TIMEOUT(t->isWindowModified(), 1500);
        QVERIFY(qobject_cast<GridDelegate*>(then->itemDelegate())->openEditor());  // still choosing

        // Back to what it was: once the cell is left the mark goes.
        QTest::keyClick(combo, Qt::Key_Up);
        qobject_cast<GridDelegate*>(then->itemDelegate())->closeOpenEditor();
        // Asks for the comparison now instead of waiting for it. The mark says whether the content
        // differs, not that something was once touched, so undoing the choice clears it.
        t->refreshModifiedMark();
        QVERIFY(!t->isWindowModified());

        p->rowButtons(WizardGrid::Timers)->plus(0);
        QVERIFY(t->isWindowModified());
    }

    // The simulator's input column counts the inputs it has; its two start buttons say
    // which script each runs, whole, in every language.
    void simulatorCaptionsSayWhatTheyAre()
    {
        LogicFixture f;
        TestWindow& t = f.t;
        t->resize(1366, 740);
        t->show();
        t->showPage("lppage");
        // The simulator's tab is brought to the front, since widgets on a hidden tab are not laid
        // out and their widths would mean nothing.
        f.p->findChild<QTabWidget*>("logictabs")->setCurrentIndex(2);
        // The names are object names and stay the same in all languages, so the widgets are looked
        // up once, before the switching.
        auto* inputs = f.p->findChild<QTableWidget*>("inputs");
        auto* wizardRun = f.p->findChild<QPushButton*>("Uruchom");
        auto* editorRun = f.p->findChild<QPushButton*>("Button2");
        QVERIFY(inputs && wizardRun && editorRun);
        for (int lang = 1; lang <= kLanguageCount; ++lang) {
            t->setLanguageId(lang);
            // Lets the layout settle with the new captions before the widths are measured.
            QCoreApplication::processEvents();
            // The heading is tied to the table's own row count: with 8 rows it would have to read
            // I1-I8.
            QCOMPARE(inputs->horizontalHeaderItem(0)->text(), QString("I1-I%1").arg(inputs->rowCount()));
            QVERIFY(wizardRun->text() != editorRun->text());
            QVERIFY(!wizardRun->toolTip().isEmpty() && !editorRun->toolTip().isEmpty());
            QVERIFY(wizardRun->toolTip() != editorRun->toolTip());
            for (QPushButton* b : {wizardRun, editorRun})
                QVERIFY2(b->width() >= b->minimumSizeHint().width(),
                         qPrintable(QString("%1 \"%2\" is cut in language %3").arg(b->objectName(), b->text()).arg(lang)));
        }
        t->setLanguageId(LangPolish);
    }

    void timerGridShowsEmptyAndRefusesBadIndexes()
    {
        LogicFixture f;
        TestWindow& t = f.t;
        LogicPage* p = f.p;
        LogBinStruct& bin = t.config->logBin;
        bin.timerRowCount = 2;
        // An index of -1 means nothing chosen and is shown as "----"; it is a valid row and raises
        // no message.
        bin.timerRows[0] = {-1, -1, 0, 0, 0};
        bin.timerRows[1] = {1, 1, 3, 0, 5};
        t->StructsToPages();
        QVERIFY(t.prompter->errors.isEmpty());
        QCOMPARE(p->timersGrid()->rowCount(), 2);
        QCOMPARE(rowTexts(p->timersGrid(), 0, 1, 4), QStringList({"----", "----", "----", "----"}));
        QVERIFY(cellText(p->timersGrid(), 1, 1).startsWith("tond"));
        QCOMPARE(cellText(p->timersGrid(), 1, 5), QString("5"));

        // No such timer kind is in the word list. The index must be refused with a message, not
        // used to look a word up.
        bin.timerRows[1].kind = 100;
        t->StructsToPages();
        QCOMPARE(t.prompter->errors, QStringList({T("IDS_816") + "|" + T("IDS_815")}));
        QCOMPARE(p->timersGrid()->rowCount(), 1);  // filling stopped at the bad row
    }

    void settingsFileKeepsRulesTimersAndScript()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        QString file = dir.filePath("a.tvk");
        QString script;
        {
            // This window lives in a block of its own and is destroyed before the second opens, so
            // what the second shows has come through the file.
            TestWindow a(dir, BoardArvel);
            LogicPage* p = logicPage(a);
            buildTwoRules(p);
            auto* d = qobject_cast<GridDelegate*>(p->timersGrid()->itemDelegate());
            p->timersGrid()->editItem(p->timersGrid()->item(0, 1));
            auto* kind = qobject_cast<QComboBox*>(d->openEditor());
            QVERIFY(kind);
            // Picked by index, because the list's entry only begins with "tond" and choose needs
            // the whole text.
            kind->setCurrentIndex(1);  // tond
            d->closeOpenEditor();
            choose(p->timersGrid(), 0, 2, "I2");
            choose(p->timersGrid(), 0, 3, "0");
            choose(p->timersGrid(), 0, 4, "O2");
            choose(p->timersGrid(), 0, 5, "5");
            p->generateClick();
            QVERIFY2(a.prompter->errors.isEmpty(), qPrintable(a.prompter->errors.join(';')));
            script = viewText(p);
            // The cells of columns 2, 3 and 5 become the last three arguments, and the output from
            // column 4 stands on the left: I2, 0 and 5 go in, O2 takes the result.
            QVERIFY2(script.contains("O2=tond(0,I2,0,5);"), qPrintable(script));
            QVERIFY(a->zapisplik(file, false));
        }
        TestWindow b(dir, BoardArvel);
        // Queued before odczytplik, which gets its path from the prompter's open dialog.
        b.prompter->openNames << file;
        QString name;
        b->odczytplik(name);
        LogicPage* p = logicPage(b);
        QCOMPARE(p->rulesGrid()->rowCount(), 2);
        QCOMPARE(cellText(p->rulesGrid(), 0, 1), QString("Wyjscie"));
        QCOMPARE(cellText(p->rulesGrid(), 1, 1), QString("Powiadomienie"));
        QCOMPARE(cellText(p->conditionGrid(), 0, 1), QString("I1"));
        QCOMPARE(rowTexts(p->thenGrid(), 0, 1, 3), QStringList({"O1", "=", "1"}));
        QCOMPARE(rowTexts(p->thenGrid(), 1, 1, 3), QStringList({"----", "WAIT", "500"}));
        // The first rule is shown after loading; the second one's rows come into the grids once it
        // is selected.
        p->rulesGrid()->setCurrentCell(1, 1);
        QCOMPARE(rowTexts(p->thenGrid(), 0, 1, 4), QStringList({"----", "SMS", "Alarm!", "I1"}));
        QVERIFY(cellText(p->timersGrid(), 0, 1).startsWith("tond"));
        QCOMPARE(rowTexts(p->timersGrid(), 0, 2, 5), QStringList({"I2", "0", "O2", "5"}));
        QCOMPARE(viewText(p), script);
    }

    void newConfigurationClearsTheWizard()
    {
        LogicFixture f;
        TestWindow& t = f.t;
        LogicPage* p = f.p;
        buildTwoRules(p);
        p->rowButtons(WizardGrid::Timers)->plus(0);
        // Puts the two rules into the configuration too, so that the new configuration has to
        // clear both it and the page.
        t->PagesToStructs();
        t->action("ArvelGSM1")->trigger();
        QCOMPARE(p->rulesGrid()->rowCount(), 1);
        QCOMPARE(p->timersGrid()->rowCount(), 1);
        QCOMPARE(cellText(p->conditionGrid(), 0, 1), QString("----"));
        QCOMPARE(p->wizard().currentRule, 0);
    }

    void scriptFilesSaveAndLoad()
    {
        LogicFixture f;
        TestWindow& t = f.t;
        LogicPage* p = f.p;
        p->setMethod(1);
        p->programView()->setLines({"main() {", "sms(\"zażółć\");", "}"});
        const QString path = f.dir.filePath("skrypt.txt");
        t.prompter->saveNames << path;
        p->saveScriptClick();
        QCOMPARE(t.prompter->saveDialogs.size(), 1);
        // The dialog must propose the translated default file name.
        QCOMPARE(QFileInfo(t.prompter->saveDialogs[0]).fileName(), T("IDS_247"));
        // Emptied, so that the text checked after loading can only have come from the file. The
        // Polish letters show that the encoding survives the round trip.
        p->programView()->setLines({});
        t.prompter->openNames << path;
        p->loadScriptClick();
        QCOMPARE(p->programView()->lines(), QStringList({"main() {", "sms(\"zażółć\");", "}"}));

        // A file in the module's code page with CR LF line ends.
        QFile ansi(f.dir.filePath("ansi.txt"));
        QVERIFY(ansi.open(QIODevice::WriteOnly));
        // The bytes BF, F3 and B3 are ż, ó and ł in Windows-1250. The w ends the last escape
        // because it is no hexadecimal digit; a letter from a to f there would be read as part of
        // it.
        ansi.write("sms(\"\xBF\xF3\xB3w\");\r\nend\r\n");
        ansi.close();
        t.prompter->openNames << ansi.fileName();
        p->loadScriptClick();
        // The line end after "end" must not add an empty third line.
        QCOMPARE(p->programView()->lines(), QStringList({"sms(\"żółw\");", "end"}));

        // Failures only beep.
        const int before = t.beeps.error;
        t.prompter->saveNames << f.dir.filePath("no/such/dir/x.txt");
        p->saveScriptClick();
        t.prompter->openNames << f.dir.filePath("missing.txt");
        p->loadScriptClick();
        // One beep for the failed save and one for the failed load, counted from before, as
        // earlier steps may have beeped.
        QCOMPARE(t.beeps.error, before + 2);
        QVERIFY(t.prompter->errors.isEmpty());
    }

    void highlighterColoursTheLanguage()
    {
        struct Case {
            const char* word;
            ScriptHighlighter::Kind kind;
        };
        // Capitals make no difference, as "IF" and "Sms" show. A word must match whole: "else{" is
        // plain because of its brace, and "I1p" is no number although it holds a digit.
        const Case cases[] = {{"while", ScriptHighlighter::Kind::Keyword}, {"IF", ScriptHighlighter::Kind::Keyword},
                              {"Sms", ScriptHighlighter::Kind::Builtin},   {"tond", ScriptHighlighter::Kind::Builtin},
                              {"geth", ScriptHighlighter::Kind::Builtin},  {"42", ScriptHighlighter::Kind::Number},
                              {"I1p", ScriptHighlighter::Kind::Plain},     {"else{", ScriptHighlighter::Kind::Plain}};
        for (const Case& c : cases)
            QCOMPARE(int(ScriptHighlighter::wordKind(c.word)), int(c.kind));

        CodeEditor e;
        e.setLines({"if (a) { /* one", "two */ sms(\"x\"); }"});
        // Gives the format laid over one character, or an empty one if none covers it. A range
        // that starts at 7 with length 4 covers positions 7 to 10. The highlighter keeps its
        // colours in the block's layout, not in the document's own character formats, so they are
        // read there.
        const auto formatAt = [&](int block, int pos) {
            const QTextBlock b = e.document()->findBlockByNumber(block);
            for (const QTextLayout::FormatRange& r : b.layout()->formats())
                if (pos >= r.start && pos < r.start + r.length)
                    return r.format;
            return QTextCharFormat();
        };
        const ScriptHighlighter& h = *e.highlighter();
        QCOMPARE(formatAt(0, 0), h.format(ScriptHighlighter::Kind::Keyword));
        // Position 12 is the "o" of "one"; the comment opens at position 9.
        QCOMPARE(formatAt(0, 12), h.format(ScriptHighlighter::Kind::Comment));
        QCOMPARE(formatAt(1, 1), h.format(ScriptHighlighter::Kind::Comment));  // the comment goes on
        // The comment closes at position 5, so colouring starts again after it: position 8 lies in
        // "sms", and 12 is the x between the quotes.
        QCOMPARE(formatAt(1, 8), h.format(ScriptHighlighter::Kind::Builtin));
        QCOMPARE(formatAt(1, 12), h.format(ScriptHighlighter::Kind::String));
    }
};

// Supplies main with an application object for the widgets. The moc file is included below because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(LogicPageTest)
#include "logicpage_test.moc"

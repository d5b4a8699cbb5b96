/*
 * Checks how LogicWizard moves rules between its text cells and the binary record in
 * Configuration, and how it makes a script from them. The wizard holds the cells of one rule at a
 * time: storeRule writes them to the record, showRule reads them back, and selecting or inserting
 * a rule changes which one is current. generate and storeLogic put the script into logTxt, or
 * leave it empty when it is refused or too long. Outcomes come back as a WizardStatus with a
 * message id. "----" stands for an empty cell throughout.
 */
#include "support.h"

#include "translation/translations.h"
#include "logic/wizard.h"

#include <gtest/gtest.h>

#include <memory>

using namespace arvel;
using namespace arvel::logic;
using namespace arvel::logic::test;

namespace {

// Gives each test a fresh Configuration and a wizard with the real word lists. initLogic runs in
// the constructor body, when config already exists, because bin() reaches into it.
class WizardTest : public ::testing::Test {
protected:
    WizardTest() : config(std::make_unique<Configuration>()), w(realLists()) { w.initLogic(bin()); }
    LogBinStruct& bin() { return config->logBin; }
    // Builds a message row with no text slot set, so that storeRule has to hand one out.
    FunctionRowCells sms(const std::string& text)
    {
        FunctionRowCells c;
        c.function = "SMS";
        c.args[0] = text;
        c.args[1] = "2";
        return c;
    }
    std::unique_ptr<Configuration> config;
    LogicWizard w;
};

TEST_F(WizardTest, RulesRoundTripThroughTheRecord)
{
    w.conditions[0] = {"I1", "==", "1", "i"};
    // The new row goes in after row 0, which keeps its cells and makes conditions[1] available.
    w.insertRow(WizardGrid::Conditions, 0);
    w.conditions[1] = {"aiv1", ">", "-5", "----"};
    w.thenRows[0] = sms("Alarm w hali");
    w.insertRow(WizardGrid::Then, 0);
    w.thenRows[1].target = "M1";
    w.thenRows[1].function = "AND";
    w.thenRows[1].args[0] = "I1";
    w.thenRows[1].args[1] = "I2";
    w.elseRows[0].target = "O1";
    w.elseRows[0].function = "=";
    w.elseRows[0].args[0] = "0";
    ASSERT_TRUE(w.storeRule(bin()).ok);
    // The record does not hold a plain -5: it is stored as -1005, and showRule turns it back into
    // "-5" below.
    EXPECT_EQ(bin().rules[0].condValue[1], -1005);
    EXPECT_EQ(bin().rules[0].thenCount, 2);
    // Slots are counted from 1; a row without a text has slot 0.
    EXPECT_EQ(bin().rules[0].thenRows[0].textSlot, 1);
    EXPECT_EQ(bin().textSlotCounter, 1);

    // A second wizard starts without these cells, so what it shows can only come from the record.
    LogicWizard other(realLists());
    other.showRule(bin(), 0);
    ASSERT_EQ(other.conditions.size(), 2u);
    EXPECT_EQ(other.conditions[1].value, "-5");
    EXPECT_EQ(other.conditions[0].joiner, "i");
    EXPECT_EQ(other.thenRows[0].args[0], "Alarm w hali");
    EXPECT_EQ(other.thenRows[0].args[1], "2");
    // The AND row was given two arguments, so the third comes back as an empty cell.
    EXPECT_EQ(other.thenRows[1].args[2], "----");
    EXPECT_EQ(other.elseRows[0].args[0], "0");
    // Storing again keeps the slot.
    ASSERT_TRUE(other.storeRule(bin()).ok);
    EXPECT_EQ(bin().textSlotCounter, 1);
}

TEST_F(WizardTest, TextSlotsRunOutAtNine)
{
    w.thenRows.clear();
    for (int i = 0; i < 8; ++i)
        w.thenRows.push_back(sms("text " + std::to_string(i)));
    ASSERT_TRUE(w.storeRule(bin()).ok);
    EXPECT_EQ(bin().textSlotCounter, 8);
    ASSERT_TRUE(w.insertRule(bin(), 0));
    // Eight slots are in use. This row gets the ninth and last, which leaves none for the else
    // row.
    w.thenRows[0] = sms("ninth");
    w.elseRows[0] = sms("tenth");
    const WizardStatus s = w.storeRule(bin());
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.messageId, "IDS_791");
    EXPECT_EQ(bin().textSlotCounter, 9);  // the refused slot does not raise the counter
    // The refusal does not undo what was written before it: the then row's text is already in the
    // record.
    EXPECT_STREQ(bin().textSlots[9], "ninth");
    // A slot holds 30 characters.
    w.thenRows[0].args[0] = std::string(40, 'x');
    // Emptying the else row lets the store succeed. The then row still owns slot 9, so its new
    // text replaces "ninth" there instead of needing another slot.
    w.elseRows[0] = FunctionRowCells{};
    ASSERT_TRUE(w.storeRule(bin()).ok);
    EXPECT_EQ(std::string(bin().textSlots[9]), std::string(30, 'x'));
}

TEST_F(WizardTest, InsertAndDeleteRules)
{
    w.ruleNames[0] = "first";
    w.thenRows[0].target = "M1";
    w.thenRows[0].function = "=";
    w.thenRows[0].args[0] = "1";
    // Inserts after the given rule and makes the new rule current, with emptied cells.
    ASSERT_TRUE(w.insertRule(bin(), 0));
    EXPECT_EQ(w.currentRule, 1);
    EXPECT_EQ(w.thenRows[0].target, "----");
    w.ruleNames[1] = "second";
    w.thenRows[0].target = "M2";
    w.thenRows[0].function = "=";
    w.thenRows[0].args[0] = "1";
    // Selecting stores the current rule first; otherwise M2 would exist only in the cells and be
    // lost.
    ASSERT_TRUE(w.selectRule(bin(), 0).ok);
    ASSERT_TRUE(w.insertRule(bin(), 0));  // a new rule between the two
    EXPECT_EQ(w.ruleNames, (std::vector<std::string>{"first", "", "second"}));
    // A new rule is not without rows: it has one condition row, and its empty target is stored as
    // index 0.
    EXPECT_EQ(bin().rules[1].condCount, 1);
    EXPECT_EQ(bin().rules[1].thenRows[0].target, 0);
    EXPECT_EQ(bin().rules[2].thenRows[0].target, w.lists().results.indexOf("M2"));
    ASSERT_TRUE(w.deleteRule(bin(), 1));
    EXPECT_EQ(w.ruleNames, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(bin().rules[1].thenRows[0].target, w.lists().results.indexOf("M2"));
    ASSERT_TRUE(w.deleteRule(bin(), 0));
    EXPECT_FALSE(w.deleteRule(bin(), 0));  // the last rule stays
    // One rule is left, so nine inserts bring the count to ten, the most allowed.
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(w.insertRule(bin(), 0));
    EXPECT_FALSE(w.insertRule(bin(), 0));
    // Each insert after rule 0 makes the rule at index 1 current, and the label counts from 1.
    EXPECT_EQ(w.ruleLabel().substr(0, 2), "2.");
}

TEST_F(WizardTest, GridRowsInsertDeleteAndEmpty)
{
    w.thenRows[0] = sms("x");
    w.thenRows[0].textSlot = 3;
    // Deleting the only row empties it instead of removing it, so a grid keeps at least one row.
    // The text slot is cleared as well.
    EXPECT_TRUE(w.deleteRow(WizardGrid::Then, 0));
    ASSERT_EQ(w.thenRows.size(), 1u);
    EXPECT_EQ(w.thenRows[0].function, "----");
    EXPECT_EQ(w.thenRows[0].args[0], "----");
    EXPECT_EQ(w.thenRows[0].textSlot, 0);
    // The grid starts with one row, so three inserts reach its limit of four. The timer grid below
    // goes from one to ten in the same way.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(w.insertRow(WizardGrid::Conditions, 0));
    EXPECT_FALSE(w.insertRow(WizardGrid::Conditions, 0));
    EXPECT_FALSE(w.insertRow(WizardGrid::Conditions, 7));
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(w.insertRow(WizardGrid::Timers, i));
    EXPECT_FALSE(w.insertRow(WizardGrid::Timers, 0));
}

TEST_F(WizardTest, StoreLogicWithTheTextEditorCutsAtTheLimit)
{
    w.method = 1;
    w.editorLines.assign(10, std::string(300, 'a'));
    const WizardStatus s = w.storeLogic(*config);
    EXPECT_EQ(s.messageId, "IDS_813");
    EXPECT_EQ(config->opt.scriptMethod, 1);
    const std::string stored(config->logTxt.text);
    // Each line is cut to 255 characters plus a CR, so ten lines would need 2560; the script text
    // keeps 2047 of them.
    EXPECT_EQ(stored.size(), 2047u);
    EXPECT_EQ(stored.substr(255, 1), "\r");  // each line cut to 255 characters
    // The size note is added as one more line after the ten that were typed, which gives the
    // eleven counted below.
    EXPECT_EQ(w.editorLines.back(), tr("IDS_813"));
    w.storeLogic(*config);
    EXPECT_EQ(w.editorLines.size(), 11u);  // added once
}

TEST_F(WizardTest, StoreLogicWithTheWizardGeneratesAndShowLogicReadsBack)
{
    w.ruleNames[0] = "Alarm wejścia 1 z bardzo długą nazwą";
    w.conditions[0] = {"I1", "==", "1", "----"};
    w.thenRows[0] = sms("Alarm");
    // Takes the kind from the word list by index, so the check for kind 1 below does not depend on
    // its wording.
    w.timerRows[0] = {std::string(w.lists().timerKinds.at(1)), "I2", "0", "O2", "5"};
    ASSERT_TRUE(w.storeLogic(*config).ok);
    EXPECT_EQ(config->opt.scriptMethod, 0);
    EXPECT_EQ(bin().ruleCount, 1);
    EXPECT_EQ(bin().timerRowCount, 1);
    EXPECT_EQ(bin().timerRows[0].kind, 1);
    EXPECT_EQ(bin().timerRows[0].time, 5);
    const std::string script(config->logTxt.text);
    // The row's result becomes the assigned variable, and its other cells become arguments of
    // tond.
    EXPECT_NE(script.find("O2=tond(0,I2,0,5);"), std::string::npos);

    LogicWizard shown(realLists());
    ASSERT_TRUE(shown.showLogic(*config).ok);
    // The limit counts characters, not bytes: "ś" takes two bytes in UTF-8, so these 20 characters
    // fill 21 bytes.
    EXPECT_EQ(shown.ruleNames[0], "Alarm wejścia 1 z ba");  // 20 characters
    EXPECT_EQ(shown.timerRows[0].result, "O2");
    EXPECT_EQ(shown.timerRows[0].time, "5");
    EXPECT_EQ(shown.editorLines.front(), "int I1;");
    EXPECT_EQ(shown.conditions[0].variable, "I1");
}

TEST_F(WizardTest, GenerateStoresTheTimerRowCount)
{
    // This condition is complete without a relation or a value, so generating succeeds.
    w.conditions[0] = {"Zawsze", "----", "----", "----"};
    w.thenRows[0].target = "M1";
    w.thenRows[0].function = "=";
    w.thenRows[0].args[0] = "1";
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(w.insertRow(WizardGrid::Timers, i));
    ASSERT_TRUE(w.generate(*config).status.ok);
    // One row from the start and two inserted make three; rows count even though their cells are
    // empty.
    EXPECT_EQ(bin().timerRowCount, 3);
}

TEST_F(WizardTest, StoreLogicShowsTheSizeNoteForAScriptTooLong)
{
    w.editorLines = {"previous"};
    w.conditions[0] = {"I1", "==", "1", "----"};
    w.thenRows.assign(8, FunctionRowCells{});
    for (int i = 0; i < 8; ++i) {
        w.thenRows[static_cast<size_t>(i)].target = "M" + std::to_string(i + 1);
        w.thenRows[static_cast<size_t>(i)].function = "AND";
        for (int a = 0; a < 8; ++a)
            w.thenRows[static_cast<size_t>(i)].args[static_cast<size_t>(a)] = "I" + std::to_string(a + 1);
    }
    ASSERT_TRUE(w.storeRule(bin()).ok);
    // Copies rule 0 straight into the record, which is quicker than filling the cells ten times.
    // insertRule would have extended the names too, so the list is brought to ten by hand.
    for (int r = 1; r < 10; ++r)
        bin().rules[r] = bin().rules[0];
    w.ruleNames.assign(10, {});
    const WizardStatus s = w.storeLogic(*config);
    EXPECT_EQ(s.messageId, "IDS_813");
    EXPECT_EQ(config->logTxt.text[0], '\0');
    // Here the note replaces the editor's earlier lines, whereas the text editor method adds it at
    // the end.
    EXPECT_EQ(w.editorLines, std::vector<std::string>{tr("IDS_813")});
}

TEST_F(WizardTest, ShowLogicStopsAtATimerRowOutsideTheLists)
{
    bin().timerRowCount = 3;
    bin().timerRows[0] = {-1, 1, 0, 1, 3};
    bin().timerRows[1] = {1, 1, 200, 1, 3};
    const WizardStatus s = w.showLogic(*config);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.messageId, "IDS_815");
    // Of the three rows in the record none is shown with its contents; the grid falls back to a
    // single empty row.
    ASSERT_EQ(w.timerRows.size(), 1u);
    EXPECT_EQ(w.timerRows[0].result, "----");
}

TEST_F(WizardTest, GenerateReportsIncompleteTooLongAndRefusedWizards)
{
    w.editorLines = {"previous"};
    w.conditions[0] = {"I1", "----", "1", "----"};
    w.thenRows[0].target = "M1";
    w.thenRows[0].function = "=";
    w.thenRows[0].args[0] = "1";
    GenerationOutcome g = w.generate(*config);
    EXPECT_EQ(g.status.messageId, "IDS_679");
    // A condition without a relation is reported, yet the outcome still counts as stored and the
    // editor keeps its old lines.
    EXPECT_TRUE(g.stored);
    EXPECT_EQ(w.editorLines, std::vector<std::string>{"previous"});

    w.conditions[0].relation = "==";
    w.thenRows[0].function = "AND";
    w.thenRows[0].args[0] = "I1";
    // A bare number is no valid argument for AND. Unlike the incomplete rule above, this one is
    // not stored, and the script text is left empty.
    w.thenRows[0].args[1] = "12";
    g = w.generate(*config);
    EXPECT_EQ(g.status.messageId, "IDS_LOGIC_REFUSED");
    EXPECT_FALSE(g.stored);
    EXPECT_EQ(config->logTxt.text[0], '\0');

    w.thenRows.clear();
    for (int i = 0; i < 8; ++i) {
        FunctionRowCells c;
        c.target = "M" + std::to_string(i + 1);
        c.function = "AND";
        for (int a = 0; a < 8; ++a)
            c.args[static_cast<size_t>(a)] = "I" + std::to_string(a + 1);
        w.thenRows.push_back(c);
    }
    for (int r = 0; r < 9; ++r) {
        // insertRule empties the cells, so they are copied before and put back into the new rule.
        // Ten rules of eight rows with eight inputs each make 640 arguments, too many for the
        // script text.
        auto rows = w.thenRows;
        auto cond = w.conditions;
        ASSERT_TRUE(w.insertRule(bin(), r));
        w.thenRows = rows;
        w.conditions = cond;
    }
    g = w.generate(*config);
    EXPECT_TRUE(g.script.tooLong());
    EXPECT_EQ(g.status.messageId, "IDS_813");
    EXPECT_FALSE(g.stored);
    EXPECT_EQ(config->logTxt.text[0], '\0');
    EXPECT_EQ(w.editorLines, std::vector<std::string>{tr("IDS_813")});

    // Nine deletions leave one rule with the same eight rows, and that script fits.
    for (int r = 0; r < 9; ++r)
        ASSERT_TRUE(w.deleteRule(bin(), 0));
    g = w.generate(*config);
    EXPECT_TRUE(g.status.ok) << g.status.messageId << " " << g.status.detail;
    // A find result of 0 means that the label begins with this text.
    EXPECT_EQ(LogicWizard::sizeLabel(g.script.text.size()).find(tr("IDS_683")), 0u);
}

} // namespace

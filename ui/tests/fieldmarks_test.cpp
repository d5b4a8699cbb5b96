// Refused values marked where they are typed and asked about before a save, and every
// field of the table of checks marked on the page that edits it.
#include "testsupport.h"

#include "ui/fieldmarks.h"
#include "ui/formgrid.h"
#include "ui/translate.h"

#include "rules/fieldnames.h"
#include "model/tests/fixtures.h"
#include "rules/tests/refusedfields.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <map>

using namespace arvel;
using namespace arvel::testing;

namespace {

// A control the board shows: no tab that holds it is one the board hides.
bool shownOnTheBoard(const QWidget* control)
{
    for (const QWidget* w = control; w && w->parentWidget(); w = w->parentWidget())
        if (auto* tabs = qobject_cast<const QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
            tabs && qobject_cast<const QStackedWidget*>(w->parentWidget()))
            if (!tabs->isTabVisible(tabs->indexOf(const_cast<QWidget*>(w))))
                return false;
    return true;
}

} // namespace

class FieldMarksTest : public QObject {
    Q_OBJECT

private slots:
    void init() { setLanguage(LangPolish); }

    // Addresses, ports, passwords and the PIN are checked as typed: a refused value is
    // marked at its field with the reason, a file or module value is shown as it is and
    // marked too, and a save asks first while any is left.
    void refusedValuesAreMarkedWhereTypedAndAskedAboutBeforeSaving()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, BoardArvel);
        auto* user = t->findChild<QLineEdit*>("userpassword");
        auto* smtp = t->findChild<FormGrid*>("smtpgrid");
        auto* station = t->findChild<FormGrid*>("gprssettings");
        QVERIFY(user && smtp && station);
        QVERIFY(fieldProblem(user).isEmpty());

        user->clear();
        typeKeys(user, "72");
        // The number's own form: "4 znaki", not "4 znaków".
        QCOMPARE(fieldProblem(user), QString("wymagane są dokładnie 4 znaki"));
        QCOMPARE(user->toolTip(), fieldProblem(user));
        typeKeys(user, "94");
        QVERIFY(fieldProblem(user).isEmpty());

        const struct {
            QTableWidget* grid;
            int row, column;
            const char* bad;
            const char* reason;
            const char* good;
        } cells[] = {
            {smtp, 4, 0, "biuro.firma.pl", "check.email", "biuro@firma.pl"},
            {smtp, 0, 0, "smtp firma.pl", "check.host", "smtp.firma.pl"},
            {station, 2, 0, "192.168.1.300", "check.ip", "192.168.1.30"},
            {station, 4, 0, "stacja_2", "check.host", "stacja2.example.pl"},
            {t->arvelPhones(), 1, 2, "jan@", "check.email", "jan@firma.pl"},
        };
        for (const auto& c : cells) {
            setCellText(c.grid, c.row, c.column, c.bad);
            QCOMPARE(cellProblem(c.grid, c.row, c.column), T(c.reason));
            setCellText(c.grid, c.row, c.column, c.good);
            QVERIFY(cellProblem(c.grid, c.row, c.column).isEmpty());
        }

        // A module's or file's value shows as it is, marked; the reason follows the language.
        putAnsi(t.config->users.entries[5].email, "kowalski");
        putAnsi(t.config->comm.commPassword, "12345");
        t->StructsToPages();
        QCOMPARE(cellText(t->arvelPhones(), 5, 2), QString("kowalski"));
        QCOMPARE(cellProblem(t->arvelPhones(), 5, 2), T("check.email"));
        t->setLanguageId(LangGerman);
        QCOMPARE(fieldProblem(t->findChild<QLineEdit*>("commpassword")), QString("genau 6 Zeichen sind nötig"));
        t->setLanguageId(LangPolish);

        // Saving asks, naming each field as the pages do; No writes nothing, Yes stores as shown.
        const QString file = dir.filePath("obiekt.tvk");
        t.prompter->saveNames << file << file;
        t.prompter->answers = {false};
        t->action("Zapiszjako1")->trigger();
        QCOMPARE(t.prompter->askedQuestions.size(), 1);
        const QString asked = t.prompter->askedQuestions[0];
        QVERIFY2(asked.contains("Numery telefonów, adresy e-mail › Telefon 6 › Adres e-mail: kowalski — " +
                                T("check.email")),
                 qPrintable(asked));
        QVERIFY2(asked.contains("Dostęp › Hasła dostępu › Hasło komunikacji: ••••"), qPrintable(asked));
        QVERIFY(!asked.contains("12345"));  // a secret stays masked in the question
        QVERIFY(t.prompter->saveDialogs.isEmpty());
        QVERIFY(!QFile::exists(file));
        t.prompter->answers = {true};
        t->action("Zapiszjako1")->trigger();
        QVERIFY(QFile::exists(file));
        QCOMPARE(QString::fromStdString(fieldAnsi(t.config->comm.commPassword)), QString("12345"));
    }

    // Every field of the table of checks, each entry the board has, is marked on the page
    // the selector names for it: a refused value from a file shows marked with its rule's
    // reason, as the list before a save gives it; and no control the board shows marks a
    // field twice or a field the table does not hold.
    void everyCheckedFieldIsMarkedOnItsPage_data()
    {
        QTest::addColumn<int>("board");
        QTest::newRow("Arvel") << int(BoardArvel);
        QTest::newRow("Plexa") << int(BoardPlexa);
    }
    void everyCheckedFieldIsMarkedOnItsPage()
    {
        QFETCH(int, board);
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir, board);
        const std::vector<std::string> refused = refuseEveryCheckedField(*t.config);
        std::map<std::string, QString> reasons;
        for (const InvalidField& f : invalidFields(*t.config))
            reasons[f.path] = QString::fromStdString(f.verdict.text());
        t->StructsToPages();

        std::map<std::string, FieldMark> marks;
        for (FieldMark& m : fieldMarks(t.w.get())) {
            if (!shownOnTheBoard(m.control))
                continue;
            QVERIFY2(checkedField(m.path), ("no check is kept for " + m.path).c_str());
            QVERIFY2(marks.emplace(m.path, m).second, ("marked twice: " + m.path).c_str());
        }
        for (const std::string& path : refused) {
            const auto it = marks.find(path);
            QVERIFY2(it != marks.end(), ("not marked: " + path).c_str());
            QVERIFY2(!reasons[path].isEmpty(), path.c_str());
            QCOMPARE(it->second.problem, reasons[path]);
            t->pageSelector()->setCurrentRow(fieldPage(path));
            QVERIFY2(t->page(t->currentPageName())->isAncestorOf(it->second.control),
                     (path + " is not on " + t->currentPageName().toStdString()).c_str());
        }
        QCOMPARE(marks.size(), refused.size());
    }
};

QTEST_MAIN(FieldMarksTest)
#include "fieldmarks_test.moc"

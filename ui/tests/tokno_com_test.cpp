// The window against a module on a real serial port named by ARVEL_TEST_PORT: connect,
// read, edit one name, write. The wine_com_manager test runs it under wine with the Linux
// module emulator behind a wine COM port, so that the Windows serial code carries it, and
// then reads the module back with the Linux arvelctl. Without the variable it is skipped.
#include "testsupport.h"

#include "ui/translate.h"

#include "translation/translations.h"

#include <QAction>
#include <QListWidget>
#include <QtTest>

using namespace arvel;
using namespace arvel::testing;

class ToknoComTest : public QObject {
    Q_OBJECT
private slots:
    void readEditAndWriteThroughTheSerialPort()
    {
        const QString port = qEnvironmentVariable("ARVEL_TEST_PORT");
        if (port.isEmpty())
            QSKIP("no module port given (ARVEL_TEST_PORT): the wine_com_manager test gives one");
        setLanguage(LangPolish);
        QTemporaryDir dir;
        writeSmsCenters(dir);
        {
            QSettings s(dir.filePath("user/config.ini"), QSettings::IniFormat);
            s.setValue("ID/PORT", port);
        }
        TestWindow t(dir, 1);
        t.w->findModulePortTick();
        QVERIFY(t.w->action("open_comm")->isEnabled());
        t.w->action("open_comm")->trigger();
        QVERIFY(QTest::qWaitFor([&] { return t.w->moduleConnected(); }, 30000));
        QCOMPARE(t.w->boardIdEdit()->text(), QString("ARVSIM0000000001"));

        t.w->action("module_read")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(t.w->statusPanelText().contains(arvel::T("IDS_133")), 30000);
        // The emulator's configuration is on the pages now.
        QTRY_COMPARE_WITH_TIMEOUT(t.w->inputList()->item(0)->text(), QString("I1. Wejście 1"), 20000);

        t.w->showPage("wejsciapage");
        t.w->ShowInput(0);
        QVERIFY(typeIntoCell(t.w->inputGrid(), 0, 0, "Brama ż"));
        const int infos = t.beeps.info;
        t.prompter->answers = {true};
        t.w->action("module_write")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(t.beeps.info > infos && t.w->statusPanelText().contains(arvel::T("IDS_573")), 30000);
        QVERIFY2(t.prompter->askedQuestions.last().contains("Wejścia › Wejście 1 › Nazwa: "),
                 qPrintable(t.prompter->askedQuestions.last()));
        QVERIFY(t.w->close());
    }
};

QTEST_MAIN(ToknoComTest)
#include "tokno_com_test.moc"

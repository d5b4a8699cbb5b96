// The flasher dialog with the emulated bootloader.
#include "crc16.h"
#include "flashtest.h"
#include "updaterdlg.h"

#include <QAction>
#include <QFileDialog>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

using namespace arvel::flash;

// QtTest runs each private slot as one test, in the order declared. The tests build their own
// dialogs; what lasts between them is the Polish set for the whole application by the first.
class DialogTest : public QObject {
    Q_OBJECT
private slots:
    // The file dialog speaks the dialog's Polish, not Qt's English.
    void qtTextsArePolishAsTheDialogIs()
    {
        QVERIFY(useQtPolish());
        QFileDialog d;
        // Only Qt's own dialog takes its labels from Qt's catalogue; a native one is drawn by the
        // platform.
        d.setOption(QFileDialog::DontUseNativeDialog);
        d.setAcceptMode(QFileDialog::AcceptOpen);
        QCOMPARE(d.labelText(QFileDialog::Accept), QCoreApplication::translate("QFileDialog", "&Open"));
        // Without a translation the comparison above would still pass, with English on both sides;
        // this check rules that out.
        QVERIFY2(!d.labelText(QFileDialog::Accept).contains("Open"), qPrintable(d.labelText(QFileDialog::Accept)));
        QVERIFY(!d.labelText(QFileDialog::LookIn).contains("Look in"));
        QCOMPARE(QLocale().language(), QLocale::Polish);
        QVERIFY(useQtPolish());   // a second call keeps one catalogue
    }

    void startState()
    {
        UpdaterDlg dlg(simChoice());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Nuvek Arvel/Plexa/Dunvel/Lumora Updater v1.3"));
        QCOMPARE(dlg.connectButton()->text(), QStringLiteral("Polacz"));
        QVERIFY(dlg.connectButton()->isEnabled());
        QVERIFY(!dlg.openButton()->isEnabled());
        QVERIFY(!dlg.updateButton()->isEnabled());
        QCOMPARE(dlg.openButton()->text(), QStringLiteral("Otwórz plik flsh"));
        QCOMPARE(dlg.updateButton()->text(), QStringLiteral("Aktualizuj"));
    }

    void updateThroughTheDialog()
    {
        QTemporaryDir dir;
        // 3000 is a multiple of 4, so crc16(bin) is the CRC of the file's whole range; 3001 bytes
        // would need matchingCrcLine().
        const auto bin = flashtest::pseudoRandom(3000, 31);
        const QString path = dir.filePath(QStringLiteral("fw.flsh"));
        // As the file is, CR LF and all (a text-mode stream of Windows would double the CRs).
        std::ofstream(path.toStdString(), std::ios::binary)
            << flashtest::flsh(flashtest::dataRecords(bin), flashtest::crcLine(crc16(bin)), "v4.2", 7);

        // The stream above is a temporary that ends with its statement, so the file is flushed and
        // closed before the dialog reads it.
        UpdaterDlg dlg(simChoice());
        // Takes the place of the file dialog, which would wait for a user.
        dlg.chooseFile = [&] { return path; };
        dlg.show();
        QTest::mouseClick(dlg.connectButton(), Qt::LeftButton);
        // The connection may complete after the click returns, so the macro keeps the event loop
        // running until the caption changes.
        QTRY_COMPARE(dlg.connectButton()->text(), QStringLiteral("Rozłącz"));
        QVERIFY(dlg.logText().startsWith(QStringLiteral("Jest połączenie z urządzeniem.")));
        QTRY_VERIFY(dlg.openButton()->isEnabled());
        QTest::mouseClick(dlg.openButton(), Qt::LeftButton);
        // Checked without waiting: the file is read and judged inside the click.
        QVERIFY2(dlg.updateButton()->isEnabled(), qPrintable(dlg.logText()));
        QTest::mouseClick(dlg.updateButton(), Qt::LeftButton);
        QVERIFY(!dlg.openButton()->isEnabled());
        // More than the 5 seconds of the plain macro, as the whole update has to finish within
        // this limit.
        QTRY_VERIFY_WITH_TIMEOUT(dlg.logText().endsWith(QStringLiteral("Koniec\n")), 10000);
        QVERIFY(dlg.logText().contains(QStringLiteral("Weryfikacja pomyślna.")));
        QVERIFY(dlg.updateButton()->isEnabled());
        // The application may start after the last line of the log, so this is waited for.
        QTRY_VERIFY(dlg.holder().sim()->device().applicationStarted());
        QTRY_COMPARE(dlg.progressBar()->value(), dlg.progressBar()->maximum());
    }

    void unplugReturnsToConnectWithinASecond()
    {
        UpdaterDlg dlg(simChoice());
        dlg.show();
        QTest::mouseClick(dlg.connectButton(), Qt::LeftButton);
        QTRY_COMPARE(dlg.connectButton()->text(), QStringLiteral("Rozłącz"));
        dlg.holder().sim()->unplug();
        // Real milliseconds, unlike the fake clock of the controller tests: the dialog has to
        // notice the loss by itself, with no click.
        QTRY_COMPARE_WITH_TIMEOUT(dlg.connectButton()->text(), QStringLiteral("Połącz"), 1000);
        QVERIFY(!dlg.openButton()->isEnabled());
        QVERIFY(dlg.logText().endsWith(QStringLiteral("Rozłączono\n")));
    }

    void disconnectStartsTheApplication()
    {
        UpdaterDlg dlg(simChoice());
        dlg.show();
        QTest::mouseClick(dlg.connectButton(), Qt::LeftButton);
        QTRY_COMPARE(dlg.connectButton()->text(), QStringLiteral("Rozłącz"));
        QTest::mouseClick(dlg.connectButton(), Qt::LeftButton);
        // Compared without waiting: the disconnect finishes inside the click, including the frame
        // that starts the application.
        QCOMPARE(dlg.connectButton()->text(), QStringLiteral("Połącz"));
        QVERIFY(dlg.connectButton()->isEnabled());
        QVERIFY(!dlg.openButton()->isEnabled());
        QVERIFY(dlg.holder().sim()->device().applicationStarted());
        QVERIFY(dlg.logText().endsWith(QStringLiteral("Rozłączono\n")));
    }

    void noHidDeviceShowsTheMessageAndChangesNothing()
    {
        DeviceChoice hid;
        hid.device = "hid";
        UpdaterDlg dlg(hid);
        QString caption, text;
        // A real message box would wait for a user and stall the test; this one just keeps the
        // caption and text.
        dlg.showError = [&](const QString& c, const QString& t) {
            caption = c;
            text = t;
        };
        QTest::mouseClick(dlg.connectButton(), Qt::LeftButton);
        // No bootloader on a test machine: either none is found or the HID library is missing.
        QVERIFY(caption == QStringLiteral("Błąd/brak połączenia") || caption == QStringLiteral("Błąd"));
        if (caption == QStringLiteral("Błąd/brak połączenia"))
            QVERIFY(text.startsWith(QStringLiteral("Nie wykryto podłączonego urządzenia na magistrali USB !\n")));
        QCOMPARE(dlg.connectButton()->text(), QStringLiteral("Polacz"));
        QVERIFY(!dlg.openButton()->isEnabled());
        QVERIFY(!dlg.updateButton()->isEnabled());
    }

    void escapeClosesWithoutSendingAnything()
    {
        UpdaterDlg dlg(simChoice());
        dlg.show();
        QTest::mouseClick(dlg.connectButton(), Qt::LeftButton);
        QTRY_COMPARE(dlg.connectButton()->text(), QStringLiteral("Rozłącz"));
        const auto sent = dlg.holder().sim()->writtenFrames().size();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        // Gives a late frame time to be counted. Closing with Escape differs from the connect
        // button, whose disconnect starts the application.
        QTest::qWait(50);
        QCOMPARE(dlg.holder().sim()->writtenFrames().size(), sent);
        QVERIFY(!dlg.holder().sim()->device().applicationStarted());
    }

    // F1 and "?" open the manual's flasher chapter; when the manager cannot be started the
    // dialog says that no help was found, and the update state stays as it was.
    void helpStartsTheManualOrSaysItIsMissing()
    {
        UpdaterDlg dlg(simChoice());
        int started = 0;
        bool starts = true;
        QStringList errors;
        // starts is captured by reference, so setting it to false later changes the result of the
        // next call.
        dlg.startHelp = [&] {
            ++started;
            return starts;
        };
        dlg.showError = [&](const QString& caption, const QString& text) { errors << caption + "|" + text; };
        dlg.show();
        // The F1 key press needs an active window to reach the help action.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClick(&dlg, Qt::Key_F1);
        QCOMPARE(started, 1);
        QVERIFY(errors.isEmpty());
        starts = false;
        auto* help = dlg.findChild<QAction*>(QStringLiteral("helpAction"));
        QVERIFY(help);
        help->trigger();
        QCOMPARE(started, 2);
        QCOMPARE(errors, QStringList{QStringLiteral("Błąd|Nie znaleziono pliku pomocy !")});
        QVERIFY(dlg.connectButton()->isEnabled());
        QVERIFY(!dlg.openButton()->isEnabled());
    }

private:
    // Picks the emulated device, so the tests need no hardware on the USB bus.
    static DeviceChoice simChoice()
    {
        DeviceChoice c;
        c.device = "sim";
        return c;
    }
};

// Supplies main() with an application object; the .moc include below brings the meta-object code
// that a Q_OBJECT class defined in a .cpp needs.
QTEST_MAIN(DialogTest)
#include "updaterdlg_test.moc"

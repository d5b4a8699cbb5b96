// Every window of the manager opens inside a laptop's screen (1366x768, less a 48 px
// panel), title bar and border included: the main window at its first start, one whose
// kept geometry came from a larger screen, the tool windows, and the manual opened from
// the key-fob window.
#include "testsupport.h"

#include "translation/translations.h"
#include "ui/windows/keyfobform.h"
#include "ui/windows/offscreenscreen.h"
#include "ui/windows/screenfit.h"

#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QtTest>

using namespace arvel;
using namespace arvel::testing;

namespace {

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// What of `w` lies outside the screen, for the failure message ("" when nothing).
QString outside(const QWidget* w)
{
    const QRect f = w->frameGeometry();
    if (available().contains(f))
        return {};
    return QString("%1: frame %2,%3 %4x%5 on a screen of %6x%7")
        .arg(w->objectName())
        .arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height())
        .arg(available().width()).arg(available().height());
}

void writeSetting(const QTemporaryDir& dir, const QString& key, const QVariant& value)
{
    QSettings s(dir.filePath("user/config.ini"), QSettings::IniFormat);
    s.setValue(key, value);
}

} // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT

private slots:
    void init() { setLanguage(LangPolish); }
    void cleanup()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
    }

    void framesAreCutToTheScreenThenMovedIn_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("fitted");
        const QRect screen(0, 0, 1366, 768);
        QTest::newRow("inside stays") << QRect(100, 50, 800, 600) << QRect(100, 50, 800, 600);
        QTest::newRow("below the edge") << QRect(200, 400, 800, 600) << QRect(200, 168, 800, 600);
        QTest::newRow("taller than the screen") << QRect(0, 0, 1370, 772) << QRect(0, 0, 1366, 768);
        QTest::newRow("left and above") << QRect(-50, -30, 400, 300) << QRect(0, 0, 400, 300);
        QTest::newRow("on a screen that is gone") << QRect(3000, 1500, 1600, 1000) << QRect(0, 0, 1366, 768);
        (void)screen;
    }
    void framesAreCutToTheScreenThenMovedIn()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, fitted);
        QCOMPARE(fitFrame(frame, QRect(0, 0, 1366, 768)), fitted);
        // A screen that does not start at 0,0 (a second one, a panel above).
        QCOMPARE(fitFrame(frame.translated(1366, 27), QRect(1366, 27, 1366, 768)), fitted.translated(1366, 27));
    }

    // First start (nothing kept): the window, its status bar included, is on the screen.
    void firstStartFitsTheScreen()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir);
        t->show();
        QVERIFY(QTest::qWaitForWindowExposed(t.w.get()));
        QTRY_VERIFY2(outside(t.w.get()).isEmpty(), qPrintable(outside(t.w.get())));
        QVERIFY(t->isMaximized());
        const QStatusBar* bar = t->statusBar();
        QVERIFY(bar->isVisible());
        QVERIFY(bar->mapToGlobal(QPoint(0, bar->height() - 1)).y() <= available().bottom());
    }

    // A kept geometry from a larger screen, or one that is gone, comes back inside.
    void aKeptGeometryOutsideTheScreenIsBroughtInside()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        QByteArray kept;
        {
            TestWindow other(dir);
            other->setGeometry(2400, 1300, 1800, 1000);
            kept = other->saveGeometry();
        }
        writeSetting(dir, "Window/Geometry", kept);
        TestWindow t(dir);
        t->show();
        QVERIFY(QTest::qWaitForWindowExposed(t.w.get()));
        QTRY_VERIFY2(outside(t.w.get()).isEmpty(), qPrintable(outside(t.w.get())));
    }

    // The tool windows, as the program opens them.
    void toolWindowsOpenInside()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow t(dir);
        t->show();
        QVERIFY(QTest::qWaitForWindowExposed(t.w.get()));
        QStringList faults;
        for (const auto& view : t->namedViews) {
            QWidget* shown = view.show ? view.show() : nullptr;
            if (!shown || !shown->isWindow() || shown == t.w.get())
                continue;
            QCoreApplication::processEvents();
            if (const QString f = outside(shown); !f.isEmpty())
                faults << view.name + " " + f;
            shown->hide();
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // F1 in the key-fob window opens the manual inside the screen.
    void helpFromTheKeyFobWindowOpensInside()
    {
        if (!QFileInfo::exists(QString(ARVEL_HELP_DIR) + "/pl/contents.tsv"))
            QSKIP("the manual is not built (python3-markdown missing)");
        QTemporaryDir dir;
        writeSmsCenters(dir);
        writeSetting(dir, "Help/Folder", QString(ARVEL_HELP_DIR));
        TestWindow t(dir);
        t->show();
        QVERIFY(QTest::qWaitForWindowExposed(t.w.get()));
        auto* keyFob = t->findChild<TkeyFobForm*>();
        QVERIFY(keyFob);
        keyFob->toggleShown();
        QVERIFY(QTest::qWaitForWindowExposed(keyFob));
        QVERIFY2(outside(keyFob).isEmpty(), qPrintable(outside(keyFob)));
        QTest::keyClick(keyFob, Qt::Key_F1);
        QWidget* help = t->findChild<QWidget*>("helpwindow", Qt::FindDirectChildrenOnly);
        QVERIFY(help && help->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QVERIFY2(outside(help).isEmpty(), qPrintable(outside(help)));
    }
};

int main(int argc, char** argv)
{
    // What a laptop's screen leaves for windows, with window frames.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    useOffscreenScreen(QSize(1366, 720), true);
    QApplication app(argc, argv);
    ScreenFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "screenfit_test.moc"

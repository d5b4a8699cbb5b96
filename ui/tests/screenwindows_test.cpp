// The start-screen editor and the object data screen, opened directly on a main window.
#include "testsupport.h"

#include "ui/windows/androidscreen.h"
#include "ui/windows/screenwindows.h"
#include "ui/windows/winscreen.h"

#include "model/recordtext.h"
#include "ui/translate.h"
#include "translation/translations.h"
#include "tests/support/runprogram_qt.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableWidget>
#include <QtTest>

using namespace arvel;
using namespace arvel::testing;

namespace {

// The object name of the page on top of the property stack. The tests compare it with names such
// as "outs" or "pusta" to see which parameter page the chosen tile type brought up.
QString pageName(Twinscreen* s)
{
    return s->propertyPages()->currentWidget()->objectName();
}

// Ticks or unticks one row of a named list, counting rows from 0. The list and the row must exist,
// because neither lookup is checked before it is used.
void check(QWidget* s, const char* list, int item, bool on = true)
{
    s->findChild<QListWidget*>(list)->item(item)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// The field of the main window of that name, or a stand-in where the page that owns it is not in this build.
QLineEdit* field(Tokno& w, const char* name)
{
    if (auto* e = w.findChild<QLineEdit*>(name))
        return e;
    // The new field becomes a child of the main window, so the window deletes it, and a later
    // search by the same name finds it instead of making a second one.
    auto* e = new QLineEdit(&w);
    e->setObjectName(name);
    return e;
}

// A main window with its files in a temporary directory.
struct Main {
    // Declared before the window: members are constructed in this order and destroyed in reverse,
    // so the directory is there before the window is built and is removed after the window has
    // gone.
    QTemporaryDir dir;
    TestWindow a;
    // withSmsCenters runs while the argument is evaluated, so the SMS centres file is written
    // before the constructor of TestWindow starts.
    explicit Main(int board = BoardArvel) : a(withSmsCenters(dir), board) {}
    static const QTemporaryDir& withSmsCenters(const QTemporaryDir& d)
    {
        writeSmsCenters(d);
        return d;
    }
    // The start-screen editor as opening it shows the configuration.
    Twinscreen* editor()
    {
        // A test that changes the configuration by another way, such as a menu action, has to call
        // load() again before it looks at the editor.
        Twinscreen* s = screenEditor(*a.w);
        s->load();
        return s;
    }
};

} // namespace

// The test functions build a Main of their own, so a configuration changed by one of them does not
// reach the next.
class ScreenWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. The tests compare with
    // translated texts, so the language has to be fixed first.
    void init() { setLanguage(LangPolish); }

    void startAndFileNewGiveTheBoardsDefaults()
    {
        Main m;
        TestWindow& a = m.a;
        Twinscreen* s = m.editor();
        QCOMPARE(s->tiles()->count(), 12);
        s->selectTile(9);
        QCOMPARE(s->typePicker()->currentRow(), 13);
        QCOMPARE(pageName(s), QString("outs"));
        QCOMPARE(s->findChild<QSpinBox*>("outid")->value(), 4);
        QCOMPARE(s->typeLabel()->text(), T("IDS_149"));   // an output switch, whichever its picture

        a->action("PlexaGSM1")->trigger();
        // The action has changed the configuration, so the editor loads it again; otherwise the
        // checks below would read the screen of the previous board.
        s->load();
        QCOMPARE(int(a.config->screen.tiles[9].type), 32);
        s->selectTile(9);
        QCOMPARE(s->typeLabel()->text(), QString("PlexaLTE"));
        QCOMPARE(pageName(s), QString("pusta"));
        s->selectTile(3);
        QCOMPARE(s->typeLabel()->text(), T("IDS_149"));
    }

    void propertyPagesStoreTheirParametersAndConfirmPlacesTheTiles()
    {
        Main m;
        TestWindow& a = m.a;
        Twinscreen* s = m.editor();
        // Tile 4: an output list of outputs 1 and 3.
        s->selectTile(4);
        s->chooseType(4);
        QCOMPARE(pageName(s), QString("outlist"));
        // Rows 0 and 2 stand for outputs 1 and 3. They become bits 0 and 2 of the first parameter
        // byte, 1 + 4 = 5, which is checked after confirming.
        check(s, "outlist_outputs", 0);
        check(s, "outlist_outputs", 2);
        // Tile 5: analog input AI2 (the radio index).
        s->selectTile(5);
        s->chooseType(11);
        s->findChild<QRadioButton*>("AI2")->setChecked(true);
        // Tile 6: an output switch that shows input 7 and asks for the code.
        s->selectTile(6);
        s->chooseType(40);
        // This page fills four parameter bytes: output 2, code asked 1, input shown 1, input
        // number 7. They are compared below as 02 01 01 07.
        s->findChild<QSpinBox*>("outid")->setValue(2);
        s->findChild<QCheckBox*>("outs_code")->setChecked(true);
        s->findChild<QCheckBox*>("outs_showinput")->setChecked(true);
        s->findChild<QSpinBox*>("showinput_id")->setValue(7);
        // Back on tile 4 the page shows what was stored.
        s->selectTile(4);
        // Selecting other tiles in between has reused the property pages, so these ticks can only
        // be right if leaving tile 4 kept its parameters and coming back showed them.
        QCOMPARE(s->findChild<QListWidget*>("outlist_outputs")->item(2)->checkState(), Qt::Checked);
        QCOMPARE(s->findChild<QListWidget*>("outlist_outputs")->item(1)->checkState(), Qt::Unchecked);
        // Tile 7 (current when confirming): switch a group of outputs off.
        s->selectTile(7);
        s->chooseType(28);
        s->findChild<QCheckBox*>("unsetgroup_code")->setChecked(true);
        // Rows 1 and 3 give bits 1 and 3 of the second parameter byte, 2 + 8 = 0x0A. The first
        // byte of this type holds the code tick. No other tile is selected before confirming, so
        // the button itself has to store this page.
        check(s, "unsetgroup_outputs", 1);
        check(s, "unsetgroup_outputs", 3);
        s->appCanEdit()->setChecked(true);
        // The window is shown first so that the visibility check after the click proves that
        // confirming closed it. A window that had not been shown would pass that check anyway.
        s->show();
        s->findChild<QPushButton*>("sendscreens")->click();
        QVERIFY(!s->isVisible());

        const ScreenStruct& scr = a.config->screen;
        QCOMPARE(int(scr.tiles[4].type), 4);
        QCOMPARE(int(scr.tiles[4].params[0]), 5);
        QCOMPARE(int(scr.tiles[5].params[0]), 1);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(scr.tiles[6].params), 4), QByteArray("\x02\x01\x01\x07", 4));
        QCOMPARE(int(scr.tiles[7].params[0]), 1);
        QCOMPARE(int(scr.tiles[7].params[1]), 0x0A);
        QCOMPARE(int(a.config->opt.screenOption), 1);
        // Confirming also gives each of the twelve tiles its place in a grid three columns wide.
        // Tile 7, for example, gets column 7 % 3 = 1 and row 7 / 3 = 2.
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(int(scr.tiles[i].column), i % 3);
            QCOMPARE(int(scr.tiles[i].row), i / 3);
            QCOMPARE(int(scr.tiles[i].zero), 0);
        }
    }

    void aNewTypeShowsTheTilesStoredParameters()
    {
        Main m;
        TestWindow& a = m.a;
        Twinscreen* s = m.editor();
        s->selectTile(4);
        // QByteArray copies the four bytes, so the comparison further down is with the parameters
        // as they were before any page was edited.
        const QByteArray stored(reinterpret_cast<const char*>(a.config->screen.tiles[4].params), 4);
        s->chooseType(4);
        check(s, "outlist_outputs", 0);
        check(s, "outlist_outputs", 2);
        // Outputs ticked on the old type's page are not taken over by the new type.
        s->chooseType(6);
        QCOMPARE(pageName(s), QString("inputslist"));
        // The ticks made on the output page are still not in the configuration at this point:
        // choosing a type does not write the parameters of the page being left.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(a.config->screen.tiles[4].params), 4), stored);
        // Bit i of the first stored byte decides the tick of row i, so the new page reads the same
        // byte as a list of inputs.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(s->findChild<QListWidget*>("inputslist_inputs")->item(i)->checkState(),
                     (stored[0] >> i) & 1 ? Qt::Checked : Qt::Unchecked);
    }

    void namesAreCutTo20BytesAndDeleteEmptiesATile()
    {
        Main m;
        TestWindow& a = m.a;
        Twinscreen* s = m.editor();
        s->selectTile(2);
        QTest::keyClicks(s->nameEdit(), "Oswietlenie ogrodu i tarasu");   // 27 characters
        // The name is in the configuration as soon as it is typed, with no confirming click in
        // between, and the tile shows the same shortened text.
        QCOMPARE(QString::fromStdString(fieldUtf8(a.config->screen.tiles[2].name)), QString("Oswietlenie ogrodu i"));
        QCOMPARE(s->tiles()->item(2)->text(), QString("Oswietlenie ogrodu i"));
        s->selectTile(3);
        // Polish letters take two bytes each (key events that carry the character).
        s->nameEdit()->clear();
        for (QChar ch : QString("Żółć żółć żółć żółć")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(s->nameEdit(), &press);
        }
        // The limit counts bytes and does not split a letter: 8 + 1 + 8 + 1 + 2 = 20 bytes up to
        // the last "ż", and the next letter would need two more.
        QCOMPARE(QString::fromStdString(fieldUtf8(a.config->screen.tiles[3].name)), QString("Żółć żółć ż"));

        // Delete on tile 3, then "Zatwierdź": type 0 and no name.
        s->selectTile(3);
        QTest::keyClick(s->tiles(), Qt::Key_Delete);
        QCOMPARE(s->typePicker()->currentRow(), 0);
        QCOMPARE(s->typeLabel()->text(), QString());
        QCOMPARE(s->nameEdit()->text(), QString());
        QCOMPARE(pageName(s), QString("pusta"));
        // Another tile is made current before confirming, so the emptied tile has to stay empty
        // without its page being the open one.
        s->selectTile(0);
        s->sendscreensClick();
        QCOMPARE(int(a.config->screen.tiles[3].type), 0);
        QCOMPARE(a.config->screen.tiles[3].name[0], '\0');
        QCOMPARE(QString::fromStdString(fieldUtf8(a.config->screen.tiles[2].name)), QString("Oswietlenie ogrodu i"));

        // "Przywróć default" brings the board's screen back.
        s->defaultscreensClick();
        QCOMPARE(int(a.config->screen.tiles[3].type), 45);
        // The default screen also drops the name typed for tile 2, not just the type of the
        // deleted tile.
        QCOMPARE(s->tiles()->item(2)->text(), QString());
    }

    void typesSurviveASettingsFileInModuleNumbering()
    {
        Main m;
        TestWindow& a = m.a;
        Twinscreen* s = m.editor();
        // Editor types whose module numbers differ: 12 → 40, 33 → 82, 45 → 18, 59 → 81.
        const int types[] = {12, 33, 45, 59};
        for (int i = 0; i < 4; ++i) {
            s->selectTile(i);
            s->chooseType(types[i]);
        }
        s->sendscreensClick();
        QString path = m.dir.filePath("ekran.tvk");
        QVERIFY(a->zapisplik(path, false));

        // A second window has its own configuration, so the types it shows can only have come
        // through the saved file.
        TestWindow b(m.dir, BoardArvel);
        b.prompter->openNames << path;
        b->action("Wczytaj1")->trigger();
        QVERIFY2(b.prompter->errors.isEmpty(), qPrintable(b.prompter->errors.join(";")));
        Twinscreen* t = screenEditor(*b.w);
        t->load();
        for (int i = 0; i < 4; ++i) {
            t->selectTile(i);
            QCOMPARE(t->typePicker()->currentRow(), types[i]);
        }
        // After loading, the flag is back at 0 and the picker rows match the editor's own numbers,
        // so the module numbers have been converted back.
        QCOMPARE(int(b.config->screen.numberingFlag()), 0);
    }

    void pairingScreenShowsTheCodesAndADecodableQrCode_data()
    {
        QTest::addColumn<int>("board");
        QTest::addColumn<bool>("polish");
        QTest::newRow("Arvel, Polish") << int(BoardArvel) << true;
        QTest::newRow("Plexa, English") << int(BoardPlexa) << false;
    }

    void pairingScreenShowsTheCodesAndADecodableQrCode()
    {
        QFETCH(int, board);
        QFETCH(bool, polish);
        Main m(board);
        TestWindow& a = m.a;
        field(*a.w, "userpassword")->setText("");
        field(*a.w, "tcpippassword")->setText("A1FAA709B85FC370");
        a->modemNumberEdit()->setText("+48600100200");
        a->boardIdEdit()->setText("ARV1234567890ABC");
        // Only the board's own telephone source counts.
        setCellText(a->arvelPhones(), 0, 1, "+48501000001");
        // The two telephone sources hold different numbers, so reading the one that belongs to the
        // other board shows up as a wrong last digit.
        a->serviceNumber(0)->setText("+48501000002");
        const QString tel = board == BoardPlexa ? "+48501000002" : "+48501000001";

        Tandroidscreen* s = pairingScreen(*a.w);
        s->load(pairingDataOf(*a.w), polish);
        QVERIFY(s->height() <= 740);  // fits a 1366x768 laptop screen
        QVERIFY(s->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(s->label("user_code")->text(), QString("???"));
        QCOMPARE(s->label("tcp_code")->text(), QString("A1FAA709B85FC370"));
        QCOMPARE(s->label("tel_code")->text(), tel);
        QCOMPARE(s->label("modem_tel_code")->text(), QString("+48600100200"));
        QCOMPARE(s->label("id_label")->text(), QString("ARV1234567890ABC"));
        // Five parts, each ended by a semicolon: password, TCP code, modem number, board
        // identifier and telephone. The order matters, since a reader can tell the parts apart by
        // position alone.
        const QString payload = ";A1FAA709B85FC370;+48600100200;ARV1234567890ABC;" + tel + ";";
        QCOMPARE(QString::fromStdString(s->payload()), payload);

        s->show();
        QVERIFY(s->findChild<QLabel*>("image_pl")->isVisible() == polish);
        QVERIFY(s->findChild<QLabel*>("image_en")->isVisible() == !polish);

        // A real reader gets the payload back from what the screen drew.
        const QString zbarimg = QStandardPaths::findExecutable("zbarimg");
        // The outside reader is optional. Without it the test warns and goes on, so the labels,
        // the payload and the closing click are still checked.
        if (!zbarimg.isEmpty()) {
            const QString png = m.dir.filePath("kodqr.png");
            QVERIFY(s->code().save(png));
            QCOMPARE(s->code().size(), QSize(212, 209));
            // All kinds of code are switched off and then QR alone is switched on, and the raw
            // output has no type prefix. Trimming takes off the line end that the reader adds.
            const arvel::testing::Outcome p =
                arvel::testing::start(zbarimg, {"--quiet", "--raw", "-Sdisable", "-Sqrcode.enable", png});
            QVERIFY(p.finished);
            QCOMPARE(QString::fromUtf8(p.out).trimmed(), payload);
        } else {
            qWarning("zbarimg (zbar-tools) is not installed: the drawn code is not decoded");
        }

        // A click on the picture closes the window.
        QTest::mouseClick(s->findChild<QLabel*>(polish ? "image_pl" : "image_en"), Qt::LeftButton, {}, QPoint(50, 700));
        QVERIFY(!s->isVisible());
    }

    void aTooLongPayloadStillShowsTheWindowWithAWholeCode()
    {
        Main m;
        TestWindow& a = m.a;
        Tandroidscreen* s = pairingScreen(*a.w);
        screens::PairingData d;
        d.userPassword = "1234";
        d.modemNumber = std::string(700, '7');
        s->load(d, true);
        // The 700 digits alone are longer than the limit, so the payload is cut to 511 bytes
        // instead of being refused.
        QCOMPARE(s->payload().size(), size_t(511));
        // Dark modules were drawn, and the right and bottom edges stay light.
        const QImage code = s->code();
        // A pixel counts as dark when its grey value is under 128. The comparison adds 0 or 1, and
        // the sum tells a drawn code from an empty picture.
        int dark = 0;
        for (int y = 0; y < code.height(); ++y)
            for (int x = 0; x < code.width(); ++x)
                dark += qGray(code.pixel(x, y)) < 128;
        QVERIFY(dark > 1000);
        for (int i = 0; i < code.height(); ++i)
            QCOMPARE(qGray(code.pixel(code.width() - 1, i)), 255);
    }

    void theMobileAccessButtonsAreJoinedWhenThePageHasThem()
    {
        Main m;
        TestWindow& a = m.a;
        QPushButton* b = a->findChild<QPushButton*>("appsettings");
        if (!b) {
            b = new QPushButton(a.w.get());
            b->setObjectName("appsettings");
        }
        // The buttons are joined from the event loop, not while the window is built, so pending
        // events have to run before the property is checked.
        QCoreApplication::processEvents();
        QVERIFY(b->property("screensJoined").toBool());
        // The group of the button enables it.
        if (auto* group = a->findChild<QGroupBox*>("mobile_connection_enabled"))
            group->setChecked(true);
        QVERIFY(b->isEnabled());
        // Clicking opens the object data screen modally; a click on its picture closes it.
        Tandroidscreen* s = pairingScreen(*a.w);
        bool opened = false;
        // click() does not return until the modal window closes, so the look inside and the
        // closing click are queued beforehand. The timer fires once the modal window runs its own
        // event loop.
        QTimer::singleShot(0, s, [s, &opened] {
            opened = s->isVisible();
            QTest::mouseClick(s->findChild<QLabel*>("image_pl"), Qt::LeftButton, {}, QPoint(20, 600));
        });
        b->click();
        QVERIFY(opened);
        QVERIFY(!s->isVisible());
    }
};

QTEST_MAIN(ScreenWindowsTest)
#include "screenwindows_test.moc"

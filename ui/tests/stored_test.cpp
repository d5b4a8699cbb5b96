// What the window shows is what is stored, and what the user did not touch goes back
// as it came: a read, one edit and a write change exactly that field in the module;
// New and a module read leave no file name behind; a failed write stays in view.
#include "testsupport.h"

#include "storage/settingsfile_io.h"
#include "model/recordtext.h"
#include "translation/translations.h"
#include "emulator/modulesim/modulesim.h"
#include "ui/notifyeditor.h"
#include "ui/rowbuttons.h"
#include "ui/translate.h"

#include <QAction>
#include <QDirIterator>
#include <QListWidget>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <cstring>
#include <functional>
#include <random>

using namespace arvel;
using namespace arvel::testing;

namespace {

// The image a module holds, built from `c` the way a module keeps it.
std::vector<uint8_t> imageOf(Configuration& c)
{
    c.InitDatabaseHeader();
    c.StructsToDatabase();
    return std::vector<uint8_t>(c.image.bytes(), c.image.bytes() + DB_IMAGE_SIZE);
}

size_t imageOffsetOf(const std::vector<uint8_t>& image, const char* label)
{
    DatabaseImage im;
    std::memcpy(im.bytes(), image.data(), DB_IMAGE_SIZE);
    for (int i = 0; i < im.labelCount; ++i)
        if (std::string(im.labels[i].name) == label)
            return DB_DATA_START + im.labels[i].offset;
    return 0;
}

// A module configured beyond what the pages show: reserved words set, a switched-off timer
// that still holds rows, columns a timer's mode hides, a sum below the choosable range,
// and bytes between the blocks that nobody writes.
std::vector<uint8_t> unusualImage(int board)
{
    Configuration c;
    c.boardType = static_cast<uint8_t>(board);
    c.NewConfiguration();
    for (auto& o : c.out.outputs)
        o.reserved82 = 0x1234;
    TimerEntry& off = c.timr.timers[1];
    off.mode = 5;
    off.rowCount = 2;
    off.rows[0] = {1, 0, 0, 0, 3, 15, 0, 1};
    off.rows[1] = {0, 0, 0, 0, 4, 45, 0, 2};
    TimerEntry& daily = c.timr.timers[0];
    daily.mode = 3;
    daily.rowCount = 1;
    daily.rows[0] = {1, 120, 5, 9, 7, 30, 0, 4};  // year, month, day and weekday hidden in this mode
    c.opt.minMoney = 0;
    c.opt.phoneRows = 0;
    c.wire.offset = 3;
    std::vector<uint8_t> image = imageOf(c);
    // The gap after the INPUT block and the second USERS block.
    const size_t gap = imageOffsetOf(image, "INPUT") + sizeof(InputStruct);
    for (size_t i = 0; i < 8; ++i)
        image[gap + i] = static_cast<uint8_t>(0xA0 + i);
    image[DB_DATA_START + 3880 + 5] = 0x5A;
    DatabaseImage im;
    std::memcpy(im.bytes(), image.data(), DB_IMAGE_SIZE);
    im.crc = DatabaseCrc(im.bytes(), DB_IMAGE_SIZE - 4);
    std::memcpy(image.data(), im.bytes(), DB_IMAGE_SIZE);
    return image;
}

bool readModule(ConnectedWindow& c)
{
    const int reads = c.module->stats().reads;
    c.w()->action("module_read")->trigger();
    return QTest::qWaitFor([&] { return c.module->stats().reads > reads; }, 20000) && linkMovedOn(*c.module);
}

int writesOf(sim::ModuleSimulator& m)
{
    return m.stats().wholeWrites + m.stats().diffWrites;
}

int backupsIn(const QString& folder)
{
    int n = 0;
    for (QDirIterator it(folder, {"*.tvk"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++n;
    return n;
}

// Every section record and the Plexa list, by label, with their bytes.
void forEachRecord(Configuration& c, const std::function<void(const char*, void*, size_t)>& f)
{
    f("USERS", &c.users, sizeof c.users);
    f("INPUT", &c.input, sizeof c.input);
    f("OUT", &c.out, sizeof c.out);
    f("TEST", &c.test, sizeof c.test);
    f("TIMES", &c.times, sizeof c.times);
    f("COUNT", &c.count, sizeof c.count);
    f("SMTP", &c.smtp, sizeof c.smtp);
    f("COMM", &c.comm, sizeof c.comm);
    f("OPT", &c.opt, sizeof c.opt);
    f("GPRSCFG", &c.gprsCfg, sizeof c.gprsCfg);
    f("TIMR", &c.timr, sizeof c.timr);
    f("ANINP", &c.aninp, sizeof c.aninp);
    f("WIRE", &c.wire, sizeof c.wire);
    f("EVNT", &c.evnt, sizeof c.evnt);
    f("LOGTXT", &c.logTxt, sizeof c.logTxt);
    f("SCREEN", &c.screen, sizeof c.screen);
    f("LOGBIN", &c.logBin, sizeof c.logBin);
    f("HUM", &c.hum, sizeof c.hum);
    f("users", c.plexaUsers.data(), sizeof(PlexaUser) * c.plexaUsers.size());
}

// The same as copies, with the COMM record's TCP/IP key left out: each new configuration
// draws a key of its own.
std::vector<std::pair<std::string, QByteArray>> recordsOf(Configuration& c)
{
    std::vector<std::pair<std::string, QByteArray>> out;
    forEachRecord(c, [&out](const char* label, void* p, size_t n) {
        out.emplace_back(label, QByteArray(static_cast<const char*>(p), static_cast<qsizetype>(n)));
    });
    for (auto& [label, bytes] : out)
        if (label == "COMM")
            bytes.replace(static_cast<qsizetype>(offsetof(CommStruct, tcpipPassword)),
                          static_cast<qsizetype>(sizeof(CommStruct::tcpipPassword)),
                          QByteArray(sizeof(CommStruct::tcpipPassword), '\0'));
    return out;
}

// What the window would save: the pages collected into the records and the user list.
void collectPages(Tokno& w)
{
    w.PagesToStructs();
    w.UserListFromPage(w.plexaRowCount());
    w.config().notes = w.notesMemo()->toPlainText().toStdString();
}

} // namespace

class StoredTest : public QObject {
    Q_OBJECT

private slots:
    void init() { setLanguage(LangPolish); }

    void readOneEditWriteChangesOnlyTheEditedBytes_data()
    {
        QTest::addColumn<int>("boardByte");
        QTest::addColumn<bool>("unusual");
        QTest::newRow("Arvel, factory") << 2 << false;
        QTest::newRow("Plexa, factory") << 3 << false;
        QTest::newRow("Arvel, beyond the pages") << 2 << true;
        QTest::newRow("Plexa, beyond the pages") << 3 << true;
    }
    void readOneEditWriteChangesOnlyTheEditedBytes()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        QFETCH(int, boardByte);
        QFETCH(bool, unusual);
        const int board = boardWithIdentityByte(boardByte).type;
        ConnectedWindow c(ConnectedWindow::emptyModule(boardByte), board);
        if (unusual)
            c.module->setImage(unusualImage(board));
        QVERIFY(c.connect());
        QVERIFY(readModule(c));
        QCOMPARE(c.t->prompter->savePrompts.size(), 0);
        const std::vector<uint8_t> before = c.module->image();

        c.w()->showPage("wejsciapage");
        QVERIFY(typeIntoCell(c.w()->inputGrid(), 0, 0, "Brama"));
        c.w()->inputGrid()->closeCellEditor();
        const int writes = writesOf(*c.module);
        c.t->prompter->answers = {true};
        c.w()->action("module_write")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(writesOf(*c.module) > writes, 20000);
        QVERIFY(linkMovedOn(*c.module));
        QCOMPARE(c.module->stats().diffRejected, 0);
        QVERIFY2(c.t->prompter->askedQuestions.size() == 1, qPrintable(c.t->prompter->askedQuestions.join('|')));
        const std::vector<uint8_t> after = c.module->image();

        // The name of input 1 and the violation text that follows it; nothing else but the CRC.
        const size_t input = imageOffsetOf(before, "INPUT");
        const size_t name = input + offsetof(InputEntry, name);
        const size_t text = input + offsetof(InputEntry, onViolation) + offsetof(NotifyStruct, text);
        QStringList stray;
        bool nameChanged = false;
        for (size_t i = 0; i < DB_IMAGE_SIZE; ++i) {
            if (before[i] == after[i] || i == 12396 || i == 12397)
                continue;
            if (i >= name && i < name + sizeof(InputEntry::name)) {
                nameChanged = true;
                continue;
            }
            if (i >= text && i < text + sizeof(NotifyStruct::text))
                continue;
            stray << QString("%1: %2 -> %3").arg(i).arg(before[i]).arg(after[i]);
        }
        QVERIFY2(stray.isEmpty(), qPrintable(stray.mid(0, 20).join(", ")));
        QVERIFY(nameChanged);
        QVERIFY(std::memcmp(after.data() + name, "Brama\0", 6) == 0);
        QVERIFY(!c.w()->isWindowModified());
    }

    void theBackupIsKeptOnlyWhenTheWriteGoesAhead()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        ConnectedWindow c;
        QVERIFY(c.connect());
        QVERIFY(readModule(c));
        const QString folder = c.t->w->settings().backupFolderPath();
        QVERIFY(typeIntoCell(c.w()->inputGrid(), 0, 0, "Furtka"));
        c.w()->inputGrid()->closeCellEditor();

        // "Nie" to the list of changes: nothing sent, nothing backed up.
        const int writes = writesOf(*c.module);
        c.t->prompter->answers = {false};
        c.w()->action("module_write")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(c.t->prompter->askedQuestions.size(), 1, 20000);
        QVERIFY(linkMovedOn(*c.module));
        QCOMPARE(writesOf(*c.module), writes);
        QCOMPARE(backupsIn(folder), 0);

        c.t->prompter->answers = {true};
        c.w()->action("module_write")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(writesOf(*c.module) > writes, 20000);
        QCOMPARE(backupsIn(folder), 1);
    }

    // File -> New after another customer's file: every record, the Plexa list, the notes
    // and the identity are those of a fresh start, nothing of the customer before.
    void newLeavesNothingOfThePreviousCustomer_data()
    {
        QTest::addColumn<int>("board");
        QTest::newRow("Arvel") << int(BoardArvel);
        QTest::newRow("Plexa") << int(BoardPlexa);
    }
    void newLeavesNothingOfThePreviousCustomer()
    {
        QFETCH(int, board);
        QTemporaryDir dir;
        writeSmsCenters(dir);
        // Customer A: every byte of every record set, users, notes, the module's ID.
        auto a = std::make_unique<Configuration>();
        a->boardType = static_cast<uint8_t>(board);
        a->NewConfiguration();
        std::mt19937 random(7);
        forEachRecord(*a, [&random](const char*, void* p, size_t n) {
            for (size_t i = 0; i < n; ++i)
                static_cast<uint8_t*>(p)[i] = static_cast<uint8_t>(random() % 95 + 32);
        });
        a->userCount = 1000;
        a->notes = "Klient A: hasło do szafy 1234";
        a->setIdentityText("CUSTOMERA0000001");
        const QString fileA = dir.filePath("a.tvk");
        QVERIFY(saveSettingsFile(*a, fileA.toStdString()).ok);

        TestWindow w(dir, board);
        w.prompter->openNames = {fileA};
        w->action("Wczytaj1")->trigger();
        QVERIFY2(w->currentFileName == fileA, qPrintable(w.prompter->errors.join('|')));
        QCOMPARE(w->plexaRowCount(), board == BoardPlexa ? 1000 : 1);
        QCOMPARE(w->boardIdEdit()->text(), QString("CUSTOMERA0000001"));
        w->action(board == BoardPlexa ? "PlexaGSM1" : "ArvelGSM1")->trigger();
        collectPages(*w.w);

        QTemporaryDir freshDir;
        writeSmsCenters(freshDir);
        TestWindow fresh(freshDir, board);
        collectPages(*fresh.w);
        const auto got = recordsOf(w->config());
        const auto want = recordsOf(fresh->config());
        for (size_t i = 0; i < got.size(); ++i) {
            const QByteArray& g = got[i].second;
            const QByteArray& e = want[i].second;
            qsizetype at = 0;
            while (at < g.size() && g[at] == e[at])
                ++at;
            QVERIFY2(g == e, qPrintable(QString("%1 differs from a fresh start at byte %2").arg(got[i].first.c_str()).arg(at)));
        }
        QCOMPARE(w->config().userCount, fresh->config().userCount);
        QCOMPARE(w->notesMemo()->toPlainText(), QString());
        QCOMPARE(QString::fromStdString(w->config().identityText()), QString());
        QCOMPARE(w->boardIdEdit()->text(), QString());
        QCOMPARE(w->plexaRowCount(), fresh->plexaRowCount());
    }

    // Users deleted from the Plexa list go from the file saved after; entries past the
    // count a file held (the table is saved whole) were never on the page and keep their
    // bytes, so a list opened and saved again is the same list.
    void deletedPlexaUsersGoFromTheFileAndItsTailStays()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        auto c = std::make_unique<Configuration>();
        c->boardType = BoardPlexa;
        c->NewConfiguration();
        const char* names[] = {"Anna", "Bolek", "Celina", "Tail-D", "Tail-E"};
        for (int i = 0; i < 5; ++i) {
            putUtf8(c->plexaUsers[static_cast<size_t>(i)].name, names[i]);
            putAnsi(c->plexaUsers[static_cast<size_t>(i)].phone, "+4860000000" + std::to_string(i), 16);
            c->plexaUsers[static_cast<size_t>(i)].group = 'b';
        }
        c->userCount = 3;
        const QString path = dir.filePath("plexa.tvk");
        QVERIFY(saveSettingsFile(*c, path.toStdString()).ok);
        const auto readAll = [&path] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray original = readAll();

        TestWindow w(dir, BoardPlexa);
        w.prompter->openNames = {path};
        w.prompter->saveNames = {path};
        w->action("Wczytaj1")->trigger();
        QCOMPARE(w->plexaRowCount(), 3);
        w->action("Za1")->trigger();
        QVERIFY(w.prompter->saveNames.isEmpty());
        // The list, its count and the notes follow the header and the image.
        const qsizetype list = sizeof TVK_MAGIC + 1 + 16 + DB_IMAGE_SIZE;
        QVERIFY2(readAll().mid(list) == original.mid(list), "a list saved unchanged differs");

        w->plexaRowButtons()->minus(1);  // Bolek
        w->action("Za1")->trigger();
        const QByteArray saved = readAll();
        QVERIFY(saved.contains("Anna") && saved.contains("Celina"));
        QVERIFY2(!saved.contains("Bolek") && !saved.contains("+48600000001"), "a deleted user is in the file");
        QCOMPARE(saved.count("Celina"), 1);
        QVERIFY(saved.contains("Tail-D") && saved.contains("Tail-E"));
        QCOMPARE(w->config().userCount, 2);
        QCOMPARE(fieldBytes(w->config().plexaUsers[1].name, 31), std::string("Celina"));
        const std::vector<char> none(sizeof(PlexaUser), 0);
        QVERIFY(std::memcmp(&w->config().plexaUsers[2], none.data(), none.size()) == 0);

        // "Usuń wszystkie numery" leaves one empty row: the next save keeps no user at all.
        w.prompter->answers.push_back(true);
        w->findChild<QPushButton*>("clear")->click();
        w->action("Za1")->trigger();
        const QByteArray cleared = readAll();
        QVERIFY(!cleared.contains("Anna") && !cleared.contains("Celina"));
        QVERIFY(cleared.contains("Tail-D"));
    }

    void newOpenAndModuleReadDecideTheFileName()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        const QString site = dir.filePath("site.tvk");
        w.prompter->saveNames = {site};
        w->action("Za1")->trigger();
        QVERIFY(QFile::exists(site));
        QFile f(site);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray saved = f.readAll();
        f.close();
        QVERIFY(w->windowTitle().startsWith("site.tvk"));

        // A file that does not open keeps the window's name.
        const QString bad = dir.filePath("bad.tvk");
        QFile b(bad);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("not a settings file");
        b.close();
        w.prompter->openNames = {bad};
        w->action("Wczytaj1")->trigger();
        QCOMPARE(w->currentFileName, site);

        // New belongs to no file: the title says so and Save asks for a name (cancelled here).
        w->inputGrid()->setText(0, "Zmiana");
        w->action("ArvelGSM1")->trigger();
        QVERIFY(w->currentFileName.isEmpty());
        QVERIFY(w->windowTitle().startsWith(T("IDS_UNTITLED")));
        const int dialogs = w.prompter->saveDialogs.size();
        w->action("Za1")->trigger();
        QCOMPARE(w.prompter->saveDialogs.size(), dialogs + 1);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), saved);
    }

    void fileFailuresAreSaidInTheWindowsLanguage()
    {
        // The reason the system gives for a failed open or save is part of the message, and
        // the message is German: so is the reason.
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        w->setLanguageId(LangGerman);
        w.prompter->openNames = {dir.filePath("missing.tvk")};
        w->action("Wczytaj1")->trigger();
        QVERIFY(!w.prompter->errors.isEmpty());
        QString text = w.prompter->errors.last();
        QVERIFY2(text.contains("missing.tvk: ") && text.contains("Datei oder Ordner nicht vorhanden"), qPrintable(text));
        QVERIFY2(!text.contains("such file", Qt::CaseInsensitive), qPrintable(text));

        w.prompter->saveNames = {dir.filePath("no-folder/site.tvk")};
        w->action("Za1")->trigger();
        text = w.prompter->errors.last();
        QVERIFY2(text.contains("Datei oder Ordner nicht vorhanden"), qPrintable(text));
        QVERIFY(!QFile::exists(dir.filePath("no-folder/site.tvk")));
        w->setLanguageId(LangPolish);
    }

    void aModuleReadIsNoFileAndAnotherBoardIsNoEdit()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        // The window starts on the Arvel board; the module is a Plexa one.
        ConnectedWindow c(ConnectedWindow::emptyModule(3), BoardArvel);
        c.w()->currentFileName = c.dir.filePath("old.tvk");
        c.w()->askFileName = false;
        QVERIFY(c.connect());
        QTRY_COMPARE_WITH_TIMEOUT(c.w()->shownBoardType(), int(BoardPlexa), 5000);
        QVERIFY(readModule(c));
        QCOMPARE(c.t->prompter->savePrompts.size(), 0);
        QVERIFY(c.w()->currentFileName.isEmpty());
        QVERIFY(c.w()->askFileName);
        QVERIFY(!c.w()->hasUnsavedChanges());
    }

    void aFailedWriteStaysInViewAndTheLiveValuesGo()
    {
        ARVEL_NEEDS_PSEUDO_TERMINALS();
        sim::ModuleSimOptions o = ConnectedWindow::emptyModule(2);
        o.restartDownMs = 600000;  // the cable stays out
        ConnectedWindow c(o, BoardArvel);
        QVERIFY(c.connect());
        QVERIFY(readModule(c));
        QAction* usb = c.w()->action("open_comm");
        QVERIFY(usb->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(!cellText(c.w()->onlineStatus(), 10, 0).isEmpty(), 10000);
        QVERIFY(typeIntoCell(c.w()->inputGrid(), 0, 0, "Brama"));
        c.w()->inputGrid()->closeCellEditor();
        QVERIFY(c.w()->hasUnsavedChanges());

        // The module does not confirm the write.
        c.module->setRefuseAcks(true);
        c.t->prompter->answers = {true};
        c.w()->action("module_write")->trigger();
        QTRY_VERIFY2_WITH_TIMEOUT(c.w()->failureText().contains(T("IDS_578")), qPrintable(c.w()->failureText() + "/" + c.w()->statusPanelText()), 30000);
        // The pop-up is gone after its two seconds; the bar stays.
        QTRY_VERIFY_WITH_TIMEOUT(!c.w()->popUpText().contains(T("IDS_578")) || c.w()->statusPanelText().isEmpty(),
                                 10000);
        QVERIFY(c.w()->failureText().contains(T("IDS_578")));
        QVERIFY(c.w()->hasUnsavedChanges());
        // Then the cable goes.
        c.module->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!c.w()->moduleConnected(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(c.w()->failureText().contains(T("IDS_604")), 30000);
        QVERIFY(c.w()->failureText().contains(T("IDS_578")));
        QVERIFY(!usb->isChecked());
        QVERIFY(usb->property("connectionState").toString() != "connected");
        QCOMPARE(cellText(c.w()->onlineStatus(), 10, 0), QString());  // no frozen clock
        QVERIFY(c.w()->hasUnsavedChanges());
        QVERIFY(c.w()->isWindowModified());

        // The next action takes the bar away.
        c.w()->action("ArvelGSM1")->trigger();
        QCOMPARE(c.w()->failureText(), QString());
    }

    void shownIsStored()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        TestWindow w(dir);
        Configuration& c = w->config();
        c.opt.minMoney = 0;
        w->StructsToPages();
        auto* money = w->findChild<QSpinBox*>("minmoney");
        QCOMPARE(money->value(), 0);  // what the record holds, though below the choosable 5
        w->PagesToStructs();
        QCOMPARE(c.opt.minMoney, uint8_t(0));
        money->setValue(3);  // the user's change: the choosable range is back
        QCOMPARE(money->value(), 5);
        w->PagesToStructs();
        QCOMPARE(c.opt.minMoney, uint8_t(5));

        // A step of 0.5 °C: 0.7 typed shows 0.5 once the field is left.
        auto* offset = w->findChild<QDoubleSpinBox*>("t_offset");
        offset->setFocus();
        offset->selectAll();
        QTest::keyClicks(offset, "0,7");
        emit offset->editingFinished();
        QCOMPARE(offset->value(), 0.5);
        w->PagesToStructs();
        QCOMPARE(int(c.wire.offset), 1);

        // The object name shows the replacement of Polish letters as it is typed.
        auto* site = w->findChild<QLineEdit*>("site_name");
        site->setFocus();
        QTest::keyClicks(site, "Dom ");
        for (QChar ch : QString("ąćę")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(site, &press);
        }
        QCOMPARE(site->text(), QString("Dom ace"));
    }
};

QTEST_MAIN(StoredTest)
#include "stored_test.moc"

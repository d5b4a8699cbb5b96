// The manual as built, in the window: F1 reaches the section of every page and tool
// window in both complete languages, every link and picture resolves, search and the
// troubleshooting entries answer, and the configuration report previews what the pages hold.
#include "ui/tests/testsupport.h"

#include "translation/languagecodes.h"
#include "model/recordtext.h"
#include "translation/translations.h"
#include "ui/pages/install_help.h"
#include "ui/translate.h"
#include "ui/windows/helpwindow.h"
#include "ui/windows/reportpreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QLineEdit>

using namespace arvel;
using namespace arvel::testing;

namespace {

// The folder comes from the build as a macro, which has to be a string literal for QStringLiteral.
const QString kHelpDir = QStringLiteral(ARVEL_HELP_DIR);

// The window's settings point to a manual folder.
void setHelpFolder(const QTemporaryDir& dir, const QString& folder)
{
    // QSettings writes the file when s is destroyed at the end of this function. The tests
    // therefore call it before they create the window that reads the setting.
    QSettings s(dir.filePath("user/config.ini"), QSettings::IniFormat);
    s.setValue("Help/Folder", folder);
}

HelpWindow* helpOf(Tokno* w)
{
    // Returns null until the window has opened its help for the first time. Only direct children
    // count, so a help window belonging to some other widget is not taken.
    return w->findChild<HelpWindow*>("helpwindow", Qt::FindDirectChildrenOnly);
}

// Focuses something inside `w` a user could click into (or the window itself) and presses F1.
void pressF1In(QWidget* w)
{
    // The fallback when nothing inside can take focus: F1 then goes to the widget itself.
    // Otherwise the first child that is visible, enabled and reachable with Tab is used.
    QWidget* target = w;
    for (QWidget* c : w->findChildren<QWidget*>())
        if (c->isVisible() && (c->focusPolicy() & Qt::TabFocus) && c->isEnabled()) {
            target = c;
            break;
        }
    // Activation comes first because focus set in an inactive window takes effect only when that
    // window becomes active. The result of the wait is dropped on purpose: keyClick sends the key
    // straight to the target in either case.
    w->window()->activateWindow();
    (void)QTest::qWaitForWindowActive(w->window());
    target->setFocus();
    QTest::keyClick(target, Qt::Key_F1);
}

// What reaches the desktop's handlers (xdg-open) instead of the window.
class DesktopUrls : public QObject {
    Q_OBJECT
public:
    DesktopUrls()
    {
        for (const char* s : {HelpWindow::kScheme, "http", "https", "file", "mailto", "ftp"})
            QDesktopServices::setUrlHandler(s, this, "open");
    }
    ~DesktopUrls() override
    {
        for (const char* s : {HelpWindow::kScheme, "http", "https", "file", "mailto", "ftp"})
            QDesktopServices::unsetUrlHandler(s);
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Clicks, with the mouse, the first link of the page shown whose target contains `target`.
bool clickLink(QTextBrowser* browser, const QString& target)
{
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid() || !f.charFormat().isAnchor() || !f.charFormat().anchorHref().contains(target))
                continue;
            QTextCursor c(browser->document());
            c.setPosition(f.position() + 1);
            browser->setTextCursor(c);
            browser->ensureCursorVisible();
            const QPoint at = browser->cursorRect(c).center() - QPoint(2, 0);
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
            return true;
        }
    return false;
}

// The window at a laptop's size, active, its board's pages laid out (a Plexa window shows
// every page, the measurement log too).
void showOnALaptop(TestWindow& t)
{
    t->resize(1366, 740);
    t->show();
    QVERIFY(QTest::qWaitForWindowActive(t.w.get()));
    t->changeBoardTimerTick();
}

bool picturesBuilt()
{
    // The build leaves a small file saying whether the pictures were made. A missing file counts
    // as no pictures.
    QFile f(kHelpDir + "/pictures");
    return f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == "on";
}

} // namespace

class HelpTest : public QObject {
    Q_OBJECT
private slots:
    void f1ReachesEveryPageAndToolWindowInBothCompleteLanguages()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        setHelpFolder(dir, kHelpDir);
        TestWindow t(dir, 1);
        showOnALaptop(t);
        for (int lang : {LangPolish, LangEnglish}) {
            t->setLanguageId(lang);
            const QString code = languageCode(lang);
            QListWidget* selector = t->pageSelector();
            int pages = 0;
            for (int row = 0; row < selector->count(); ++row) {
                if (selector->item(row)->isHidden())
                    continue;
                selector->setCurrentRow(row);
                const QString name = t->currentPageName();
                if (name == "emptypage")
                    continue;
                ++pages;
                pressF1In(t->page(name));
                HelpWindow* help = helpOf(t.w.get());
                QVERIFY2(help && help->isVisible(), qPrintable(name));
                // The page's chapter, at the page or at the part of it that has focus.
                QVERIFY2(help->currentUrl().path().endsWith("-" + name + ".html"), qPrintable(help->currentUrl().toString()));
                QVERIFY2(help->currentUrl().host() == code, qPrintable(help->currentUrl().toString()));
                help->hide();
            }
            QCOMPARE(pages, 12);
            // Every tool window: its own object name is its section.
            QStringList windows;
            for (const auto& view : t->namedViews) {
                QWidget* shown = view.show ? view.show() : nullptr;
                QTest::qWait(50);
                if (!shown || !shown->isWindow() || shown == t.w.get() || qobject_cast<QMessageBox*>(shown)) {
                    if (shown && shown->isWindow() && shown != t.w.get())
                        shown->close();
                    continue;
                }
                const QString name = shown->objectName();
                windows << name;
                pressF1In(shown);
                HelpWindow* help = helpOf(t.w.get());
                QVERIFY2(help && help->isVisible(), qPrintable(name));
                QVERIFY2(help->currentUrl().fragment() == name,
                         qPrintable(name + " -> " + help->currentUrl().toString()));
                if (shown != help)
                    shown->close();
                help->hide();
                QTest::qWait(20);
            }
            for (const char* expected : {"analogwin", "sendreqwindow", "TkeyFobForm", "Tvirtualsms", "Twinscreen",
                                         "backupswindow", "comparewindow", "reportpreview", "helpwindow"})
                QVERIFY2(windows.contains(expected), expected);
        }
    }

    // A link to another chapter stays in the window; a web link goes to the browser only
    // after the user agrees; file: and the other schemes are refused with a message.
    void linksStayInTheManualAndOnlyWebLinksLeaveAfterAsking()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        setHelpFolder(dir, kHelpDir);
        TestWindow t(dir, 0);
        t->show();
        DesktopUrls desktop;
        QVERIFY(openHelpAt(*t.w, QString()));
        HelpWindow* help = helpOf(t.w.get());
        auto* browser = help->findChild<QTextBrowser*>("help_browser");
        QVERIFY(help->currentUrl().path().endsWith("/00-start.html"));
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QVERIFY(clickLink(browser, "12-wejsciapage.html"));   // "Wejścia" on the start page
        QTRY_VERIFY2(help->currentUrl().path().endsWith("/12-wejsciapage.html"), qPrintable(help->currentUrl().toString()));
        QCOMPARE(help->currentUrl().fragment(), QString("wejsciapage"));
        QVERIFY(desktop.opened.isEmpty());
        // Back returns to the start page, as after any page shown here.
        help->findChild<QToolButton*>("help_back")->click();
        QVERIFY(help->currentUrl().path().endsWith("/00-start.html"));

        // An anchor of the same chapter and a link to a section of another one.
        QVERIFY(help->showSection("commpage"));
        help->followLink(QUrl("#commtab_email"));
        QCOMPARE(help->currentUrl().fragment(), QString("commtab_email"));
        QVERIFY(browser->verticalScrollBar()->value() > 0);
        help->followLink(QUrl("43-screens.html#screens"));
        QVERIFY(help->currentUrl().path().endsWith("/43-screens.html"));

        // A web link: asked first; No keeps everything here, Yes hands it to the browser.
        const QUrl shown = help->currentUrl();
        const QUrl web("https://example.org/arvel");
        t.prompter->answers = {false, true};
        help->followLink(web);
        QCOMPARE(t.prompter->askedQuestions.size(), 1);
        QVERIFY(t.prompter->askedQuestions.last().contains(web.toString()));
        QVERIFY(desktop.opened.isEmpty());
        help->followLink(web);
        QCOMPARE(desktop.opened, QList<QUrl>{web});
        QCOMPARE(help->currentUrl(), shown);

        // Everything else is refused, whatever it names; the page stays.
        for (const char* refused : {"file:///etc/passwd", "mailto:serwis@example.org", "ftp://example.org/x",
                                    "manual://de/00-start.html", "javascript:alert(1)"}) {
            const int errors = t.prompter->errors.size();
            help->followLink(QUrl(refused));
            QCOMPARE(t.prompter->errors.size(), errors + 1);
            QVERIFY2(t.prompter->errors.last().contains(QString(refused).left(8)), qPrintable(t.prompter->errors.last()));
            QCOMPARE(help->currentUrl(), shown);
        }
        QCOMPARE(desktop.opened.size(), 1);
        QCOMPARE(t.prompter->askedQuestions.size(), 2);

        // The browser pane reads the manual's folder of the language shown and nothing else,
        // whatever a page or a link names.
        QVERIFY(!help->fileData(QUrl("manual://pl/00-start.html")).isEmpty());
        for (const char* outside : {"manual://pl/../../../../../../etc/hostname", "manual://pl/..%2F..%2F..%2Fetc/hostname",
                                    "manual://pl/images/../../en/00-start.html", "manual://de/00-start.html",
                                    "manual://pl/C:/Windows/win.ini", "manual://pl/%5C..%5Cen%5C00-start.html",
                                    "file:///etc/hostname", "manual://pl/images"}) {
            QVERIFY2(help->fileData(QUrl(outside)).isEmpty(), outside);
            QVERIFY2(!help->showUrl(QUrl(outside)), outside);
        }
        QCOMPARE(help->currentUrl(), shown);
    }

    // F1 on a tab of a page opens that tab's section (its page's object name), not the top
    // of the page's chapter; a tab without a section of its own falls back to the chapter.
    void f1OnATabLandsOnTheTabsSection()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        setHelpFolder(dir, kHelpDir);
        TestWindow t(dir, 1);
        showOnALaptop(t);
        for (int lang : {LangPolish, LangEnglish}) {
            t->setLanguageId(lang);
            QStringList landed;
            for (const char* page : {"commpage", "temppage", "lppage", "onlinepage", "numerypage"}) {
                t->showPage(page);
                for (QTabWidget* tabs : t->page(page)->findChildren<QTabWidget*>()) {
                    if (!tabs->isVisible())
                        continue;
                    for (int i = 0; i < tabs->count(); ++i) {
                        if (!tabs->isTabVisible(i))
                            continue;
                        tabs->setCurrentIndex(i);
                        t->activateWindow();
                        tabs->tabBar()->setFocus();
                        QTest::keyClick(tabs->tabBar(), Qt::Key_F1);
                        HelpWindow* help = helpOf(t.w.get());
                        QVERIFY(help && help->isVisible());
                        const QString name = tabs->widget(i)->objectName();
                        const QString expected = help->knows(name) ? name : QString(page);
                        QCOMPARE(help->currentUrl().fragment(), expected);
                        if (expected == name)
                            landed << name;
                        help->hide();
                    }
                }
            }
            for (const char* tab : {"commtab_tests", "commtab_events", "commtab_access", "commtab_monitoring",
                                    "commtab_email", "temptab", "humtab", "logictab", "scripttab", "simulatortab",
                                    "servicetab", "plexapage"})
                QVERIFY2(landed.contains(tab), tab);
            // Focus inside a tab (the e-mail tab's first field) lands there too.
            t->showPage("commpage");
            auto* comm = t->page("commpage")->findChild<QTabWidget*>("commtabs");
            comm->setCurrentWidget(comm->findChild<QWidget*>("commtab_email"));
            pressF1In(comm->currentWidget());
            QCOMPARE(helpOf(t.w.get())->currentUrl().fragment(), QString("commtab_email"));
            helpOf(t.w.get())->hide();
        }
    }

    void pomocOpensTheStartPageAndAMissingManualSaysSo()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        setHelpFolder(dir, kHelpDir);
        {
            TestWindow t(dir, 0);
            t->action("Pomoc1")->trigger();
            HelpWindow* help = helpOf(t.w.get());
            QVERIFY(help && help->isVisible());
            QVERIFY(help->currentUrl().path().endsWith("/00-start.html"));
            QCOMPARE(t.beeps.error, 0);
        }
        // The folder exists but holds no manual. The first window is already gone, so the next one
        // reads the changed setting.
        QTemporaryDir empty;
        setHelpFolder(dir, empty.path());
        TestWindow t(dir, 0);
        t->show();
        t->action("help")->trigger();
        QCOMPARE(t.beeps.error, 1);
        QCOMPARE(t->statusPanelText(), T("IDS_774"));
        // Either no help window was created or it stayed hidden; both are accepted.
        QVERIFY(!helpOf(t.w.get()) || !helpOf(t.w.get())->isVisible());
        QTest::keyClick(t.w.get(), Qt::Key_F1);
        // The counter adds up: one beep from the menu action and a second from F1, which has to
        // report the missing manual in the same way.
        QCOMPARE(t.beeps.error, 2);
    }

    void everyLinkAndPictureResolvesInEveryLanguage()
    {
        const bool pictures = picturesBuilt();
        static const QRegularExpression ref(R"re((href|src)="([^"]*)")re");
        static const QRegularExpression ids(R"re(id="([^"]+)")re");
        for (int lang = 1; lang <= kLanguageCount; ++lang) {
            HelpWindow h(kHelpDir);
            QVERIFY(h.setLanguage(lang));
            QVERIFY2(h.manualFolder().endsWith(QString("/") + languageCode(lang)), qPrintable(h.manualFolder()));
            const QList<QUrl> files = h.files();
            QVERIFY(!files.isEmpty());
            int checked = 0;
            for (const QUrl& page : files) {
                if (!page.path().endsWith(".html"))
                    continue;
                const QString text = QString::fromUtf8(h.fileData(page));
                auto it = ref.globalMatch(text);
                while (it.hasNext()) {
                    const auto m = it.next();
                    const QString target = m.captured(2);
                    if (target.startsWith("http:") || target.startsWith("https:") || target.startsWith("mailto:"))
                        continue;
                    const QUrl url = page.resolved(QUrl(target));
                    QVERIFY2(!h.fileData(url).isEmpty(), qPrintable(page.toString() + ": " + target));
                    if (url.hasFragment()) {
                        const QString other = QString::fromUtf8(h.fileData(url.adjusted(QUrl::RemoveFragment)));
                        QVERIFY2(other.contains("id=\"" + url.fragment() + "\""), qPrintable(page.toString() + ": " + target));
                    }
                    ++checked;
                }
                if (!pictures)
                    QVERIFY2(!text.contains("<img"), qPrintable(page.toString()));
            }
            QVERIFY(checked > 0);
            // Identifiers are unique across the manual, or F1 could land in the wrong place.
            QStringList seen;
            for (const QUrl& page : files)
                if (page.path().endsWith(".html")) {
                    auto it = ids.globalMatch(QString::fromUtf8(h.fileData(page)));
                    while (it.hasNext()) {
                        const QString id = it.next().captured(1);
                        if (h.knows(id)) {
                            QVERIFY2(!seen.contains(id), qPrintable(id));
                            seen << id;
                        }
                    }
                }
        }
    }

    void partialLanguagesSayWhereTheTextIsEnglish()
    {
        HelpWindow h(kHelpDir);
        QVERIFY(h.setLanguage(LangGerman));
        const QString note = QString::fromStdString(builtinTranslations().text("help.english_note", LangGerman));
        QVERIFY(h.showSection("wejsciapage"));   // a page's chapter: English in every partial language
        QVERIFY(h.currentText().contains(note));
        QCOMPARE(h.currentUrl().host(), QString("de"));
    }

    void searchAndTroubleshootingAnswer()
    {
        for (int lang : {LangPolish, LangEnglish}) {
            HelpWindow h(kHelpDir);
            QVERIFY(h.setLanguage(lang));
            const QList<QUrl> found = h.search("dialout");
            QVERIFY2(std::any_of(found.begin(), found.end(),
                                 [](const QUrl& u) { return u.path().endsWith("/01-first-connection.html"); }),
                     qPrintable(QString::number(found.size())));
            // The search tab answers as the function does: the chapters by their titles, and
            // choosing one shows it.
            h.showSearch("dialout");
            auto* results = h.findChild<QListWidget*>("help_results");
            QVERIFY(results);
            QCOMPARE(results->count(), found.size());
            QListWidgetItem* first = nullptr;
            for (int i = 0; i < results->count(); ++i)
                if (results->item(i)->data(Qt::UserRole).toUrl().path().endsWith("/01-first-connection.html"))
                    first = results->item(i);
            QVERIFY(first && !first->text().endsWith(".html"));
            emit results->itemActivated(first);
            QVERIFY(h.currentUrl().path().endsWith("/01-first-connection.html"));
            h.showSearch("zzqxnothing dialout");
            QCOMPARE(results->count(), 0);
            QCOMPARE(h.findChild<QLabel*>("help_searchnote")->text(),
                     QString::fromStdString(arvel::tr("help.search.none")));
            // The flasher's "?" asks the manager for this section.
            QVERIFY(h.showSection("flasher"));
            QVERIFY(h.currentUrl().path().endsWith("/48-flasher.html"));
            // The message the link shows is a section of the troubleshooting chapter.
            QVERIFY(h.showSection("IDS_604"));
            QVERIFY(h.currentUrl().path().endsWith("/90-troubleshooting.html"));
            QVERIFY(h.currentText().contains(QString::fromStdString(builtinTranslations().text("IDS_604", lang))));
            // Every heading is an index keyword: typed into the index in capitals and without
            // its accents, it comes first, and Enter shows its section.
            const QString heading = QString::fromStdString(builtinTranslations().text("IDS_604", lang));
            QVERIFY(h.showSection(QString()));
            h.showIndex(QString::fromStdString(foldForSearch(heading.toStdString())).toUpper());
            auto* index = h.findChild<QListWidget*>("help_index");
            QVERIFY(index->count() > 0);
            QVERIFY2(index->currentItem() && index->currentItem()->text().startsWith(heading),
                     qPrintable(index->currentItem() ? index->currentItem()->text() : QString()));
            QTest::keyClick(h.findChild<QLineEdit*>("help_indexfilter"), Qt::Key_Return);
            QCOMPARE(h.currentUrl().fragment(), QString("IDS_604"));
            // A window's object name is a keyword too.
            h.showIndex("helpwindow");
            QVERIFY(index->count() > 0);
            emit index->itemClicked(index->item(0));
            QCOMPARE(h.currentUrl().fragment(), QString("helpwindow"));
        }
    }

    // The contents are the chapters in their order with their sections below them; choosing
    // a section shows it.
    void contentsListTheChaptersAndTheirSections()
    {
        for (int lang : {LangPolish, LangEnglish, LangGerman}) {
            HelpWindow h(kHelpDir);
            QVERIFY(h.setLanguage(lang));
            auto* tree = h.findChild<QTreeWidget*>("help_contents");
            QVERIFY(tree);
            QStringList pages;
            QTreeWidgetItem* comm = nullptr;
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                const QUrl url = tree->topLevelItem(i)->data(0, Qt::UserRole).toUrl();
                pages << url.fileName();
                if (url.fragment() == "commpage")
                    comm = tree->topLevelItem(i);
            }
            const QList<QUrl> files = h.files();
            QCOMPARE(pages.size(), std::count_if(files.begin(), files.end(), [](const QUrl& u) {
                         return u.path().count('/') == 1 && u.path().endsWith(".html");
                     }));
            QCOMPARE(pages.first(), QString("00-start.html"));
            QCOMPARE(pages.last(), QString("90-troubleshooting.html"));
            QVERIFY(std::is_sorted(pages.begin(), pages.end()));
            QVERIFY(comm && !comm->text(0).isEmpty());
            QTreeWidgetItem* email = nullptr;
            for (int i = 0; i < comm->childCount(); ++i)
                if (comm->child(i)->data(0, Qt::UserRole).toUrl().fragment() == "commtab_email")
                    email = comm->child(i);
            QVERIFY(email);
            emit tree->itemClicked(email, 0);
            QVERIFY(h.currentUrl().path().endsWith("/15-commpage.html"));
            QCOMPARE(h.currentUrl().fragment(), QString("commtab_email"));
        }
    }

    // Polish letters, case and word endings do not count; the words found are marked in
    // the chapter chosen from the results, and only there.
    void searchIgnoresAccentsAndEndingsAndMarksTheWordsFound()
    {
        HelpWindow h(kHelpDir);
        QVERIFY(h.setLanguage(LangPolish));
        const QList<QUrl> plain = h.search("haslo");
        auto has = [](const QList<QUrl>& l, const char* page) {
            return std::any_of(l.begin(), l.end(), [page](const QUrl& u) { return u.path().endsWith(page); });
        };
        QVERIFY2(has(plain, "/15-commpage.html"), qPrintable(QString::number(plain.size())));
        QCOMPARE(h.search("HASŁA"), plain);
        QCOMPARE(h.search("hasłem"), plain);
        QVERIFY(has(h.search("uzytkownika haslo"), "/15-commpage.html"));
        h.showSearch("haslo");
        auto* results = h.findChild<QListWidget*>("help_results");
        QListWidgetItem* comm = nullptr;
        for (int i = 0; i < results->count(); ++i)
            if (results->item(i)->data(Qt::UserRole).toUrl().path().endsWith("/15-commpage.html"))
                comm = results->item(i);
        QVERIFY(comm);
        emit results->itemClicked(comm);
        const QStringList marked = h.highlightedWords();
        QVERIFY(!marked.isEmpty());
        for (const QString& w : marked)
            QVERIFY2(QString::fromStdString(foldForSearch(w.toStdString())).startsWith("hasl"), qPrintable(w));
        QVERIFY2(std::any_of(marked.begin(), marked.end(), [](const QString& w) { return w.contains(QChar(0x0142)); }),
                 qPrintable(marked.join(',')));   // "hasło" as the page writes it
        QVERIFY(h.showSection("wejsciapage"));
        QVERIFY(h.highlightedWords().isEmpty());

        QVERIFY(h.setLanguage(LangEnglish));
        QVERIFY(has(h.search("password"), "/15-commpage.html"));
        QCOMPARE(h.search("Passwords"), h.search("password"));
    }

    // Every list of the Markdown chapters is a list on the page (a line that begins with
    // "- " inside a paragraph is one that Markdown did not take as a list item).
    void listsRenderAsLists()
    {
        static const QRegularExpression strayItem(R"re(<p>(?:(?!</p>).)*\n\s*[-*] )re",
                                                  QRegularExpression::DotMatchesEverythingOption);
        for (int lang = 1; lang <= kLanguageCount; ++lang) {
            HelpWindow h(kHelpDir);
            QVERIFY(h.setLanguage(lang));
            for (const QUrl& page : h.files())
                if (page.path().endsWith(".html")) {
                    const QString html = QString::fromUtf8(h.fileData(page));
                    const auto m = strayItem.match(html);
                    QVERIFY2(!m.hasMatch(), qPrintable(page.toString() + ": " + m.captured(0).right(120)));
                }
        }
    }

    void languageSwitchKeepsTheSectionShown()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        setHelpFolder(dir, kHelpDir);
        TestWindow t(dir, 0);
        t->show();
        QVERIFY(openHelpAt(*t.w, "commpage"));
        HelpWindow* help = helpOf(t.w.get());
        QCOMPARE(help->currentUrl().host(), QString("pl"));
        t->setLanguageId(LangEnglish);
        QCOMPARE(help->currentUrl().fragment(), QString("commpage"));
        QCOMPARE(help->currentUrl().host(), QString("en"));
        QCOMPARE(help->windowTitle(), T("helpwindow"));
    }

    void reportPreviewShowsWhatThePagesHoldAndMasksSecrets()
    {
        QTemporaryDir dir;
        writeSmsCenters(dir);
        {
            // The inner block ends the life of the settings object, so the company name is in the
            // file before the window is created.
            QSettings s(dir.filePath("user/config.ini"), QSettings::IniFormat);
            s.setValue("Raport/Firma", "Serwis Alarmowy Kowalski");
        }
        TestWindow t(dir, 0);
        putUtf8(t->config().input.inputs[2].name, "Garaż tył");
        putAnsi(t->config().comm.commPassword, "QWE987", 6);
        // Copies the values just set into the page fields. Without it the pages would still show
        // the old ones, and the report is made from the pages.
        t->StructsToPages();
        // Typed on a page and not saved: the report shows it all the same.
        t->notesMemo()->setPlainText("Klucz u sąsiada");
        t->show();
        t->action("raportkonfiguracji")->trigger();
        auto* preview = t->findChild<ReportPreview*>("reportpreview");
        QVERIFY(preview);
        // The HTML may arrive later than the window, so the check is repeated until it does or
        // times out.
        QTRY_VERIFY(!preview->html().isEmpty());
        for (const char* expected : {"Garaż tył", "Klucz u sąsiada", "Serwis Alarmowy Kowalski"})
            QVERIFY2(preview->html().contains(QString::fromUtf8(expected)), expected);
        // The password was set above, so its absence shows the masking. Ticking the box must then
        // bring it back in a new rendering, which is again waited for.
        QVERIFY(!preview->html().contains("QWE987"));
        preview->showSecretsBox()->setChecked(true);
        QTRY_VERIFY(preview->html().contains("QWE987"));
        QCOMPARE(preview->showSecretsBox()->text(), T("report.showsecrets"));
        preview->close();
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(HelpTest)
#include "help_test.moc"

/*
 * Shows a manual of HTML pages, read from one folder per language, with a contents tree, a
 * filtered keyword list and a full-text search beside a browser pane. setLanguage loads the index
 * and sets the folder and language code that addresses and file reads depend on, so it has to
 * succeed before there is anything to show. A choice in one of the side panes goes to showUrl as a
 * manual: address, while a link clicked in a page is judged by followLink first. The browser pane
 * then fetches the bytes back through fileData, which the search also uses to collect the text of
 * the chapters.
 */
#include "helpwindow.h"

#include "translation/languagecodes.h"
#include "help/manualindex.h"
#include "ui/prompter.h"
#include "ui/translate.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace arvel {

namespace {

// A browser pane that reads its pages, pictures and style sheet through the window, from
// the manual's folder only: nothing of a page can make it read another file.
class HelpBrowser : public QTextBrowser {
public:
    explicit HelpBrowser(QWidget* parent) : QTextBrowser(parent) {}
    // Set by the window after construction; while it is empty, every resource comes back as
    // nothing.
    std::function<QByteArray(const QUrl&)> read;

    QVariant loadResource(int type, const QUrl& name) override
    {
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        const QByteArray data = read ? read(url) : QByteArray();
        // An empty file counts the same as a missing or refused one: the invalid variant tells Qt
        // that there is no such resource.
        if (data.isEmpty())
            return {};
        // A picture read as what its name says it is: left to guess, Qt would load every
        // image plugin of the system to ask each (Qt Svg's too, which the program does not need).
        if (type == QTextDocument::ImageResource)
            return QImage::fromData(data, QFileInfo(url.path()).suffix().toUpper().toLatin1().constData());
        // Pages and style sheets go back as raw bytes; Qt does the decoding.
        return data;
    }
};

QString fromUtf8(const std::string& s)
{
    return QString::fromStdString(s);
}

// Both types hold UTF-16 code units, so the copy is unit for unit and a position in one is the
// same position in the other. highlight relies on this when it turns word positions into cursor
// positions.
std::u16string utf16(const QString& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}

// A file that cannot be opened gives empty bytes, just as an empty file does, so callers can test
// for emptiness only.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Builds and wires the panes but loads no manual; that waits for setLanguage. ownPrompter_ is
// declared before prompter_ in the class, so it already exists when its pointer is taken here.
HelpWindow::HelpWindow(QString helpFolder, QWidget* parent)
    : QWidget(parent, Qt::Window),
      ownPrompter_(std::make_unique<Prompter>()),
      prompter_(ownPrompter_.get()),
      helpFolder_(std::move(helpFolder))
{
    setObjectName("helpwindow");
    resize(1100, 720);
    auto* lay = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    auto tool = [&](const char* name, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tools->addWidget(b);
        return b;
    };
    back_ = tool("help_back", QStyle::SP_ArrowBack);
    forward_ = tool("help_forward", QStyle::SP_ArrowForward);
    home_ = tool("help_home", QStyle::SP_DirHomeIcon);
    tools->addStretch(1);
    lay->addLayout(tools);
    auto* split = new QSplitter(this);
    tabs_ = new QTabWidget(split);
    tabs_->setObjectName("help_tabs");

    contents_ = new QTreeWidget;
    contents_->setObjectName("help_contents");
    contents_->setHeaderHidden(true);
    contents_->setColumnCount(1);
    // Connected to the click as well as to activation, because many styles activate an item only
    // on a double click or Enter.
    auto showItem = [this](QTreeWidgetItem* item) { showUrl(item->data(0, Qt::UserRole).toUrl()); };
    connect(contents_, &QTreeWidget::itemActivated, this, showItem);
    connect(contents_, &QTreeWidget::itemClicked, this, showItem);
    tabs_->addTab(contents_, QString());

    auto* indexPane = new QWidget;
    auto* il = new QVBoxLayout(indexPane);
    il->setContentsMargins(2, 2, 2, 2);
    indexFilter_ = new QLineEdit(indexPane);
    indexFilter_->setObjectName("help_indexfilter");
    indexFilter_->setClearButtonEnabled(true);
    indexList_ = new QListWidget(indexPane);
    indexList_->setObjectName("help_index");
    il->addWidget(indexFilter_);
    il->addWidget(indexList_, 1);
    auto showListed = [this](QListWidgetItem* item) { showUrl(item->data(Qt::UserRole).toUrl()); };
    connect(indexFilter_, &QLineEdit::textChanged, this, &HelpWindow::fillIndex);
    connect(indexFilter_, &QLineEdit::returnPressed, this, [this, showListed] {
        // fillIndex leaves the first match current, so Enter right after typing opens it. With no
        // match there is no current item and Enter does nothing.
        if (QListWidgetItem* item = indexList_->currentItem())
            showListed(item);
    });
    connect(indexList_, &QListWidget::itemActivated, this, showListed);
    connect(indexList_, &QListWidget::itemClicked, this, showListed);
    tabs_->addTab(indexPane, QString());

    auto* searchPane = new QWidget;
    auto* sl = new QVBoxLayout(searchPane);
    sl->setContentsMargins(2, 2, 2, 2);
    searchInput_ = new QLineEdit(searchPane);
    searchInput_->setObjectName("help_query");
    searchInput_->setClearButtonEnabled(true);
    searchResults_ = new QListWidget(searchPane);
    searchResults_->setObjectName("help_results");
    searchNote_ = new QLabel(searchPane);
    searchNote_->setObjectName("help_searchnote");
    searchNote_->setWordWrap(true);
    sl->addWidget(searchInput_);
    sl->addWidget(searchNote_);
    sl->addWidget(searchResults_, 1);
    // Unlike the index filter, this runs on Enter and not on each keystroke: every search hands
    // the text of all chapters to the ranking.
    connect(searchInput_, &QLineEdit::returnPressed, this, [this] { showSearch(searchInput_->text()); });
    // The marks go on only after the page is in place, since showUrl clears the earlier ones and
    // changes the document that the mark cursors point into.
    auto showFound = [this](QListWidgetItem* item) {
        if (showUrl(item->data(Qt::UserRole).toUrl()))
            highlight(lastStems_);
    };
    connect(searchResults_, &QListWidget::itemActivated, this, showFound);
    connect(searchResults_, &QListWidget::itemClicked, this, showFound);
    tabs_->addTab(searchPane, QString());

    auto* browser = new HelpBrowser(split);
    browser->setObjectName("help_browser");
    // Has to be set before the first page is shown, as the pane has no other source of bytes.
    browser->read = [this](const QUrl& url) { return fileData(url); };
    // Every link is the window's to follow (followLink), none the browser pane's.
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    browser_ = browser;
    // Both panes entered the splitter when they were created with it as parent. Adding them again
    // moves each to the end, which fixes the order the stretch factor counts on: tabs at 0,
    // browser at 1.
    split->addWidget(tabs_);
    split->addWidget(browser_);
    split->setStretchFactor(1, 1);
    split->setSizes({300, 800});
    lay->addWidget(split, 1);
    // Back and forward move through the pane's own history without passing showUrl; the pages
    // still come in through HelpBrowser::loadResource.
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    connect(home_, &QToolButton::clicked, this, [this] { showSection(QString()); });
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QWidget::setEnabled);
    // Nothing has been visited yet, so no availability signal has come to set the buttons; they
    // start disabled by hand.
    back_->setEnabled(false);
    forward_->setEnabled(false);
    retranslate();
}

// Defined here, where Prompter and ManualIndex are complete types: the unique_ptr members need
// that to delete them, and the header only declares the two.
HelpWindow::~HelpWindow() = default;

// Tries the folder of the language, then "en", and takes the first whose tables give a non-empty
// index. Nothing is changed before such an index is found, so on false the earlier manual stays in
// use. No page is opened here; that takes a call such as showSection.
bool HelpWindow::setLanguage(int lang)
{
    // lang_ holds the number asked for, even when the English pages were taken instead. Asking
    // again for a language without a manual therefore returns here and keeps the history and the
    // search results.
    if (index_ && lang == lang_)
        return true;
    for (const char* code : {languageCode(lang), "en"}) {
        // A missing table is passed on as empty text, not as an error; empty() alone decides
        // whether this folder will do.
        const QString folder = QDir(helpFolder_).filePath(code);
        auto index = std::make_unique<help::ManualIndex>(help::ManualIndex::read(
            readFile(folder + "/contents.tsv").toStdString(), readFile(folder + "/keywords.tsv").toStdString(),
            readFile(folder + "/sections.tsv").toStdString()));
        if (index->empty())
            continue;
        index_ = std::move(index);
        lang_ = lang;
        code_ = code;
        // Made absolute, so pages read later do not depend on the working directory of that
        // moment.
        folder_ = QFileInfo(folder).absoluteFilePath();
        // The cached chapters carry addresses with the old language code. Left in place, they
        // would give search results that fileData turns down once code_ has changed.
        chapters_.clear();
        lastStems_.clear();
        // Back and forward lead to pages of this language only.
        browser_->clearHistory();
        // The lists build their addresses with urlOf, which uses code_, so they are filled after
        // it is set. The index filter typed by the user is kept.
        fillContents();
        fillIndex(indexFilter_->text());
        searchResults_->clear();
        searchNote_->clear();
        return true;
    }
    return false;
}

QUrl HelpWindow::urlOf(const std::string& ref) const
{
    QUrl url;
    url.setScheme(kScheme);
    url.setHost(code_);
    const QString r = fromUtf8(ref);
    // Without a '#' this is -1; left(-1) then gives the whole reference, and no fragment is set.
    const qsizetype hash = r.indexOf('#');
    url.setPath("/" + r.left(hash));
    if (hash >= 0)
        url.setFragment(r.mid(hash + 1));
    return url;
}

// Builds the tree from a flat list in which each entry has only its depth. index_ must be set;
// setLanguage calls this right after it has stored a new one.
void HelpWindow::fillContents()
{
    contents_->clear();
    std::vector<QTreeWidgetItem*> parents;   // the last item of each depth
    for (const help::ContentsEntry& e : index_->contents()) {
        // The depth is cut to the number of open ancestors, so an entry that skips a level hangs
        // under the entry before it: depths 0, 2 are placed as 0, 1. The resize then closes
        // siblings and deeper items: after 0, 1 another 1 leaves only the first item, which
        // becomes its parent.
        const auto depth = static_cast<std::size_t>(std::min<int>(e.depth, static_cast<int>(parents.size())));
        parents.resize(depth);
        auto* item = parents.empty() ? new QTreeWidgetItem(contents_) : new QTreeWidgetItem(parents.back());
        item->setText(0, fromUtf8(e.title));
        item->setData(0, Qt::UserRole, urlOf(e.ref));
        parents.push_back(item);
    }
}

// Rebuilds the whole list on each change of the filter. It can run before a manual is loaded, and
// then leaves the list empty.
void HelpWindow::fillIndex(const QString& filter)
{
    indexList_->clear();
    if (!index_)
        return;
    for (const help::IndexEntry& e : index_->keywords(filter.toStdString())) {
        const QString text = e.chapter.empty() ? fromUtf8(e.keyword) : fromUtf8(e.keyword) + " \u2014 " + fromUtf8(e.chapter);
        auto* item = new QListWidgetItem(text, indexList_);
        item->setToolTip(text);   // a long keyword goes past the pane's edge
        item->setData(Qt::UserRole, urlOf(e.ref));
    }
    if (indexList_->count())
        indexList_->setCurrentRow(0);
}

// setText sends textChanged only when the text differs, so the list is also filled directly. Tab 1
// is the index because the constructor adds it second.
void HelpWindow::showIndex(const QString& text)
{
    tabs_->setCurrentIndex(1);
    indexFilter_->setText(text);
    fillIndex(text);
}

// An empty id is not known here, although showSection accepts it for the start page.
bool HelpWindow::knows(const QString& id) const
{
    return index_ && !id.isEmpty() && !index_->sectionRef(id.toStdString()).empty();
}

// Also false when the index has the section but its page file cannot be read, as showUrl tests
// that.
bool HelpWindow::showSection(const QString& id)
{
    if (!index_)
        return false;
    const std::string ref = id.isEmpty() ? index_->startPage() : index_->sectionRef(id.toStdString());
    return !ref.empty() && showUrl(urlOf(ref));
}

// Reads the page once as a test before the pane is touched, so on false the page shown and its
// marks stay as they were. The pane then reads the file again for itself.
bool HelpWindow::showUrl(const QUrl& url)
{
    if (fileData(url.adjusted(QUrl::RemoveFragment)).isEmpty())
        return false;
    browser_->setExtraSelections({});
    browser_->setSource(url);
    if (url.hasFragment())
        browser_->scrollToAnchor(url.fragment());
    return true;
}

// A null pointer brings back the window's own prompter. A given one is not owned here and has to
// live as long as it is set.
void HelpWindow::setPrompter(Prompter* prompter)
{
    prompter_ = prompter ? prompter : ownPrompter_.get();
}

// The link is resolved against the page shown and judged by the result, so a relative link takes
// the manual scheme and the current language as its host. A manual address of another language has
// a different host and ends in the refusal at the bottom.
void HelpWindow::followLink(const QUrl& link)
{
    const QUrl url = browser_->source().resolved(link);
    const QString scheme = url.scheme().toLower();
    if (scheme == kScheme && url.host() == code_) {
        if (!showUrl(url))
            prompter_->error(this, T("IDS_4"), T("help.link.missing").arg(url.toDisplayString()));
        return;
    }
    if (scheme == "http" || scheme == "https") {
        if (prompter_->question(this, T("IDS_207"), T("help.link.external").arg(url.toDisplayString())))
            QDesktopServices::openUrl(url);
        return;
    }
    prompter_->error(this, T("IDS_4"), T("help.link.refused").arg(url.toDisplayString()));
}

QUrl HelpWindow::currentUrl() const
{
    return browser_->source();
}

QString HelpWindow::currentText() const
{
    return browser_->toPlainText();
}

// Filled on first use, because it reads and converts every page, and kept until setLanguage clears
// it. The reference is to that cache, so it must not be held across a change of language. A page
// that cannot be read still gets an entry, with empty text.
const std::vector<HelpWindow::Chapter>& HelpWindow::chapters() const
{
    if (chapters_.empty() && index_)
        for (const std::string& page : index_->pages()) {
            const QUrl url = urlOf(page);
            const QString html = QString::fromUtf8(fileData(url));
            chapters_.push_back({url, fromUtf8(index_->chapterTitle(page)),
                                 utf16(QTextDocumentFragment::fromHtml(html).toPlainText())});
        }
    return chapters_;
}

// Keeps the stems in lastStems_ for the marks that showFound sets when a result is opened.
QList<QUrl> HelpWindow::search(const QString& text)
{
    lastStems_ = help::searchStems(utf16(text));
    std::vector<std::u16string> texts;
    for (const Chapter& c : chapters())
        texts.push_back(c.text);
    QList<QUrl> found;
    // texts was filled in the order of chapters(), so a ranked number is also the chapter's index:
    // 2 stands for chapters()[2].
    for (std::size_t i : help::rankBySearch(texts, lastStems_))
        found << chapters()[i].url;
    return found;
}

// Replaces all marks in the page shown; when no word is found, the earlier marks go and the view
// stays where it is.
void HelpWindow::highlight(const std::vector<std::u16string>& stems)
{
    QList<QTextEdit::ExtraSelection> marks;
    QTextDocument* doc = browser_->document();
    QTextCharFormat mark;
    mark.setBackground(QColor(255, 226, 90));
    // The raw text's positions are the document's.
    for (const help::WordSpan& w : help::findWords(utf16(doc->toRawText()), stems)) {
        QTextEdit::ExtraSelection sel;
        sel.cursor = QTextCursor(doc);
        // The first call puts both ends of the cursor at the start, the second moves one end only:
        // a span from 5 to 9 selects the four characters 5 to 8.
        sel.cursor.setPosition(static_cast<int>(w.start));
        sel.cursor.setPosition(static_cast<int>(w.end), QTextCursor::KeepAnchor);
        sel.format = mark;
        marks << sel;
    }
    browser_->setExtraSelections(marks);
    // The first word found in view.
    if (!marks.isEmpty()) {
        browser_->setTextCursor(marks.first().cursor);
        browser_->ensureCursorVisible();
    }
}

// Read back from the marks themselves, so the list is empty after showUrl until highlight has run.
QStringList HelpWindow::highlightedWords() const
{
    QStringList words;
    for (const auto& sel : browser_->extraSelections())
        words << sel.cursor.selectedText();
    return words;
}

void HelpWindow::showSearch(const QString& text)
{
    // setText does not send returnPressed, so filling the field from here does not start the
    // search a second time.
    searchInput_->setText(text);
    searchResults_->clear();
    const QList<QUrl> found = search(text);
    for (const QUrl& url : found) {
        const auto it = std::find_if(chapters().begin(), chapters().end(), [&url](const Chapter& c) { return c.url == url; });
        auto* item = new QListWidgetItem(it != chapters().end() ? it->title : url.fileName(), searchResults_);
        item->setData(Qt::UserRole, url);
    }
    // A blank query leaves the note empty instead of reporting that nothing was found.
    searchNote_->setText(text.trimmed().isEmpty() ? QString()
                         : found.isEmpty()       ? T("help.search.none")
                                                 : T("help.search.found").arg(found.size()));
    if (!found.isEmpty())
        searchResults_->setCurrentRow(0);
}

// Lists what lies in the folder on disk, the index tables included, not only the pages the index
// names. Sorted by path, as QDirIterator promises no order.
QList<QUrl> HelpWindow::files() const
{
    QList<QUrl> out;
    if (folder_.isEmpty())
        return out;
    for (QDirIterator it(folder_, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QUrl url;
        url.setScheme(kScheme);
        url.setHost(code_);
        url.setPath("/" + QDir(folder_).relativeFilePath(it.next()));
        out << url;
    }
    std::sort(out.begin(), out.end(), [](const QUrl& a, const QUrl& b) { return a.path() < b.path(); });
    return out;
}

// Serves the browser pane, showUrl and the search alike, so the rule on paths holds for all three.
// Empty bytes mean a refused address, a missing file or an empty one.
QByteArray HelpWindow::fileData(const QUrl& url) const
{
    // Only a file inside the folder of the manual shown, by a path with no way out of it.
    if (folder_.isEmpty() || url.scheme() != kScheme || url.host() != code_)
        return {};
    // path() gives the decoded form, so "%2e%2e" is already ".." when the parts are compared.
    const QString path = url.path();
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    // An address with no path has no parts and is refused, so the folder itself is never opened as
    // a file. Backslash and colon are refused because Windows reads them as a separator and a
    // drive mark.
    if (parts.isEmpty() || parts.contains("..") || parts.contains(".") || path.contains('\\') || path.contains(':'))
        return {};
    return readFile(folder_ + "/" + parts.join('/'));
}

// Changes the window's own words only; the contents and index texts come from the manual and
// change with setLanguage.
void HelpWindow::retranslate()
{
    setWindowTitle(T("helpwindow"));
    back_->setText(T("help.back"));
    forward_->setText(T("help.forward"));
    home_->setText(T("help.home"));
    // In the order in which the constructor adds the tabs; a tab moved there must be moved here
    // too.
    const char* keys[3] = {"help.contents", "help.index", "help.search"};
    for (int i = 0; i < tabs_->count() && i < 3; ++i)
        tabs_->setTabText(i, T(keys[i]));
    searchInput_->setPlaceholderText(T("help.search.hint"));
}

} // namespace arvel

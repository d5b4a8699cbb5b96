#include "helpwindow.h"

#include "translation/languagecodes.h"
#include "model/recordtext.h"
#include "ui/prompter.h"
#include "ui/translate.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace arvel {

namespace {

// A browser pane that reads its pages and pictures from the help file.
class HelpBrowser : public QTextBrowser {
public:
    explicit HelpBrowser(QWidget* parent) : QTextBrowser(parent) {}
    QHelpEngine* engine = nullptr;

    QVariant loadResource(int type, const QUrl& name) override
    {
        if (engine && name.scheme() == "qthelp")
            return engine->fileData(name);
        return QTextBrowser::loadResource(type, name);
    }
};

// Lower case without accents, one character for one, so that positions in the folded
// text are positions in the page.
QString folded(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (!c.isSurrogate())
            c = QChar(static_cast<char16_t>(searchFold(c.unicode())));
    return out;
}

// Whole-word matches of any of the stems at the start of a word: "\bhasl\w*".
QRegularExpression stemPattern(const QStringList& stems)
{
    QStringList parts;
    for (const QString& s : stems)
        parts << QRegularExpression::escape(s);
    return QRegularExpression("\\b(?:" + parts.join('|') + ")\\w*", QRegularExpression::UseUnicodePropertiesOption);
}

} // namespace

HelpWindow::HelpWindow(QString helpFolder, QString cacheFolder, QWidget* parent)
    : QWidget(parent, Qt::Window),
      ownPrompter_(std::make_unique<Prompter>()),
      prompter_(ownPrompter_.get()),
      helpFolder_(std::move(helpFolder)),
      cacheFolder_(std::move(cacheFolder))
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
    auto* browser = new HelpBrowser(split);
    browser->setObjectName("help_browser");
    // Every link is the window's to follow: left to the browser pane, a link to another
    // chapter went to the desktop's handler of qthelp: and nothing happened here.
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    browser_ = browser;
    split->addWidget(tabs_);
    split->addWidget(browser_);
    split->setStretchFactor(1, 1);
    split->setSizes({300, 800});
    lay->addWidget(split, 1);
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    connect(home_, &QToolButton::clicked, this, [this] { showSection(QString()); });
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QWidget::setEnabled);
    back_->setEnabled(false);
    forward_->setEnabled(false);
    retranslate();
}

HelpWindow::~HelpWindow()
{
    // The engine's widgets read its models: they go first.
    while (tabs_->count())
        delete tabs_->widget(0);
    static_cast<HelpBrowser*>(browser_)->engine = nullptr;
}

bool HelpWindow::setLanguage(int lang)
{
    if (engine_ && lang == lang_)
        return true;
    QString qch;
    QString code;
    for (const char* c : {languageCode(lang), "en"}) {
        const QString file = QDir(helpFolder_).filePath(QString("manual-%1.qch").arg(c));
        if (QFileInfo(file).isFile()) {
            qch = QFileInfo(file).absoluteFilePath();
            code = c;
            break;
        }
    }
    if (qch.isEmpty())
        return false;
    const QString ns = QHelpEngineCore::namespaceName(qch);
    if (ns.isEmpty()) {
        qWarning("help: %s is not a help file", qPrintable(qch));
        return false;
    }

    while (tabs_->count())
        delete tabs_->widget(0);
    static_cast<HelpBrowser*>(browser_)->engine = nullptr;
    engine_.reset();
    chapters_.clear();

    // The collection is the window's own, in a writable place.
    QDir().mkpath(cacheFolder_);
    auto engine = std::make_unique<QHelpEngine>(QDir(cacheFolder_).filePath(QString("manual-%1.qhc").arg(code)));
    engine->setReadOnly(false);   // the collection registers the manual
    if (!engine->setupData()) {
        qWarning("help: %s", qPrintable(engine->error()));
        return false;
    }
    for (const QString& other : engine->registeredDocumentations())
        if (other != ns || engine->documentationFileName(other) != qch)
            engine->unregisterDocumentation(other);
    if (!engine->registeredDocumentations().contains(ns) && !engine->registerDocumentation(qch)) {
        qWarning("help: %s: %s", qPrintable(qch), qPrintable(engine->error()));
        return false;
    }
    engine_ = std::move(engine);
    lang_ = lang;
    qch_ = qch;
    namespace_ = ns;
    static_cast<HelpBrowser*>(browser_)->engine = engine_.get();
    buildPanes();
    return true;
}

void HelpWindow::buildPanes()
{
    auto* contents = engine_->contentWidget();
    contents->setObjectName("help_contents");
    connect(contents, &QHelpContentWidget::linkActivated, this, [this](const QUrl& u) { showUrl(u); });
    tabs_->addTab(contents, QString());

    auto* indexPane = new QWidget;
    auto* il = new QVBoxLayout(indexPane);
    il->setContentsMargins(2, 2, 2, 2);
    indexFilter_ = new QLineEdit(indexPane);
    indexFilter_->setObjectName("help_indexfilter");
    indexFilter_->setClearButtonEnabled(true);
    QHelpIndexWidget* index = engine_->indexWidget();
    index->setObjectName("help_index");
    il->addWidget(indexFilter_);
    il->addWidget(index, 1);
    connect(indexFilter_, &QLineEdit::textChanged, index, [index](const QString& t) { index->filterIndices(t); });
    connect(indexFilter_, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this, [this](const QHelpLink& l, const QString&) { showUrl(l.url); });
    connect(index, &QHelpIndexWidget::documentsActivated, this, [this](const QList<QHelpLink>& ls, const QString&) {
        if (!ls.isEmpty())
            showUrl(ls.first().url);
    });
    tabs_->addTab(indexPane, QString());

    // The search is the window's own: Qt's full-text index of the help file came up empty.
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
    connect(searchInput_, &QLineEdit::returnPressed, this, [this] { showSearch(searchInput_->text()); });
    auto showFound = [this](QListWidgetItem* item) {
        if (showUrl(item->data(Qt::UserRole).toUrl()))
            highlight(lastStems_);
    };
    connect(searchResults_, &QListWidget::itemActivated, this, showFound);
    connect(searchResults_, &QListWidget::itemClicked, this, showFound);
    tabs_->addTab(searchPane, QString());
    retranslate();
}

QUrl HelpWindow::startPage() const
{
    return QUrl(QString("qthelp://%1/manual/00-start.html").arg(namespace_));
}

bool HelpWindow::knows(const QString& id) const
{
    return engine_ && !id.isEmpty() && !engine_->documentsForIdentifier(id).isEmpty();
}

bool HelpWindow::showSection(const QString& id)
{
    if (!engine_)
        return false;
    if (id.isEmpty())
        return showUrl(startPage());
    const QList<QHelpLink> links = engine_->documentsForIdentifier(id);
    return !links.isEmpty() && showUrl(links.first().url);
}

bool HelpWindow::showUrl(const QUrl& url)
{
    if (!engine_ || engine_->findFile(url).isEmpty())
        return false;
    browser_->setExtraSelections({});
    browser_->setSource(url);
    if (url.hasFragment())
        browser_->scrollToAnchor(url.fragment());
    return true;
}

void HelpWindow::setPrompter(Prompter* prompter)
{
    prompter_ = prompter ? prompter : ownPrompter_.get();
}

void HelpWindow::followLink(const QUrl& link)
{
    const QUrl url = browser_->source().resolved(link);
    const QString scheme = url.scheme().toLower();
    if (scheme == "qthelp" && url.host() == namespace_) {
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

const std::vector<HelpWindow::Chapter>& HelpWindow::chapters() const
{
    if (chapters_.empty() && engine_) {
        for (const QUrl& url : files()) {
            if (!url.path().endsWith(".html"))
                continue;
            const QString html = QString::fromUtf8(fileData(url));
            const QRegularExpressionMatch title =
                QRegularExpression("<title>(.*?)</title>", QRegularExpression::DotMatchesEverythingOption).match(html);
            Chapter c;
            c.url = url;
            c.title = title.hasMatch() ? QTextDocumentFragment::fromHtml(title.captured(1)).toPlainText().trimmed()
                                       : url.fileName();
            c.text = folded(QTextDocumentFragment::fromHtml(html).toPlainText());
            chapters_.push_back(std::move(c));
        }
        std::sort(chapters_.begin(), chapters_.end(),
                  [](const Chapter& a, const Chapter& b) { return a.url.path() < b.url.path(); });
    }
    return chapters_;
}

QStringList HelpWindow::searchStems(const QString& text)
{
    // The endings of the manual's languages, longest first; a stem keeps at least four
    // letters, so short words ("PIN", "sms") are looked for as they are.
    static const QStringList endings = {"ami", "ach", "ych", "ich", "ego", "emu", "ing", "ów", "ow", "om", "ie", "ia",
                                        "iu", "ej", "em", "en", "er", "es", "ed", "a", "e", "i", "o", "u", "y", "s"};
    QStringList stems;
    for (const QString& word : folded(text).split(QRegularExpression("[^\\w]+", QRegularExpression::UseUnicodePropertiesOption), Qt::SkipEmptyParts)) {
        QString stem = word;
        for (const QString& e : endings)
            if (stem.size() - e.size() >= 4 && stem.endsWith(e)) {
                stem.chop(e.size());
                break;
            }
        if (!stems.contains(stem))
            stems << stem;
    }
    return stems;
}

QList<QUrl> HelpWindow::search(const QString& text)
{
    // Every stem of the query in the chapter's text; the chapters that say them most come first.
    const QStringList stems = searchStems(text);
    std::vector<std::pair<qsizetype, QUrl>> hits;
    if (!stems.isEmpty())
        for (const Chapter& c : chapters()) {
            qsizetype count = 0;
            for (const QString& stem : stems) {
                qsizetype n = 0;
                for (auto it = stemPattern({stem}).globalMatch(c.text); it.hasNext(); it.next())
                    ++n;
                if (n == 0) {
                    count = 0;
                    break;
                }
                count += n;
            }
            if (count > 0)
                hits.emplace_back(count, c.url);
        }
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<QUrl> found;
    for (const auto& h : hits)
        found << h.second;
    lastStems_ = stems;
    return found;
}

void HelpWindow::highlight(const QStringList& stems)
{
    QList<QTextEdit::ExtraSelection> marks;
    if (!stems.isEmpty()) {
        QTextDocument* doc = browser_->document();
        const QString text = folded(doc->toRawText());
        QTextCharFormat mark;
        mark.setBackground(QColor(255, 226, 90));
        for (auto it = stemPattern(stems).globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            QTextEdit::ExtraSelection sel;
            sel.cursor = QTextCursor(doc);
            sel.cursor.setPosition(static_cast<int>(m.capturedStart()));
            sel.cursor.setPosition(static_cast<int>(m.capturedEnd()), QTextCursor::KeepAnchor);
            sel.format = mark;
            marks << sel;
        }
    }
    browser_->setExtraSelections(marks);
    // The first word found in view.
    if (!marks.isEmpty()) {
        browser_->setTextCursor(marks.first().cursor);
        browser_->ensureCursorVisible();
    }
}

QStringList HelpWindow::highlightedWords() const
{
    QStringList words;
    for (const auto& sel : browser_->extraSelections())
        words << sel.cursor.selectedText();
    return words;
}

void HelpWindow::showSearch(const QString& text)
{
    searchInput_->setText(text);
    searchResults_->clear();
    const QList<QUrl> found = search(text);
    for (const QUrl& url : found) {
        const auto it = std::find_if(chapters().begin(), chapters().end(), [&url](const Chapter& c) { return c.url == url; });
        auto* item = new QListWidgetItem(it != chapters().end() ? it->title : url.fileName(), searchResults_);
        item->setData(Qt::UserRole, url);
    }
    searchNote_->setText(text.trimmed().isEmpty() ? QString()
                         : found.isEmpty()       ? T("help.search.none")
                                                 : T("help.search.found").arg(found.size()));
    if (!found.isEmpty())
        searchResults_->setCurrentRow(0);
}

QList<QUrl> HelpWindow::files() const
{
    return engine_ ? engine_->files(namespace_, QString()) : QList<QUrl>();
}

QByteArray HelpWindow::fileData(const QUrl& url) const
{
    return engine_ ? engine_->fileData(url) : QByteArray();
}

void HelpWindow::retranslate()
{
    setWindowTitle(T("helpwindow"));
    back_->setText(T("help.back"));
    forward_->setText(T("help.forward"));
    home_->setText(T("help.home"));
    const char* keys[3] = {"help.contents", "help.index", "help.search"};
    for (int i = 0; i < tabs_->count() && i < 3; ++i)
        tabs_->setTabText(i, T(keys[i]));
    if (searchInput_)
        searchInput_->setPlaceholderText(T("help.search.hint"));
}

} // namespace arvel

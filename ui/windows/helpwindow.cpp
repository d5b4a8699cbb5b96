#include "helpwindow.h"

#include "config/languagecodes.h"
#include "ui/translate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QThread>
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

} // namespace

HelpWindow::HelpWindow(QString helpFolder, QString cacheFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), helpFolder_(std::move(helpFolder)), cacheFolder_(std::move(cacheFolder))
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
    browser->setOpenExternalLinks(true);
    browser_ = browser;
    split->addWidget(tabs_);
    split->addWidget(browser_);
    split->setStretchFactor(1, 1);
    split->setSizes({300, 800});
    lay->addWidget(split, 1);
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(home_, &QToolButton::clicked, this, [this] { showSection(QString()); });
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QWidget::setEnabled);
    back_->setEnabled(false);
    forward_->setEnabled(false);
    retranslate();
}

HelpWindow::~HelpWindow()
{
    stopIndexing();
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

    stopIndexing();
    while (tabs_->count())
        delete tabs_->widget(0);
    static_cast<HelpBrowser*>(browser_)->engine = nullptr;
    engine_.reset();

    // The collection and the search index are the window's own, in a writable place.
    QDir().mkpath(cacheFolder_);
    auto engine = std::make_unique<QHelpEngine>(QDir(cacheFolder_).filePath(QString("manual-%1.qhc").arg(code)));
    engine->setReadOnly(false);   // the collection registers the manual and keeps the index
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
    indexing_ = false;
    indexed_ = false;
    QHelpSearchEngine* search = engine_->searchEngine();
    connect(search, &QHelpSearchEngine::indexingStarted, this, [this] { indexing_ = true; });
    connect(search, &QHelpSearchEngine::indexingFinished, this, [this] {
        indexing_ = false;
        indexed_ = true;
    });
    search->reindexDocumentation();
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

    auto* searchPane = new QWidget;
    auto* sl = new QVBoxLayout(searchPane);
    sl->setContentsMargins(2, 2, 2, 2);
    QHelpSearchEngine* engine = engine_->searchEngine();
    QHelpSearchQueryWidget* query = engine->queryWidget();
    query->setObjectName("help_query");
    QHelpSearchResultWidget* results = engine->resultWidget();
    results->setObjectName("help_results");
    sl->addWidget(query);
    sl->addWidget(results, 1);
    connect(query, &QHelpSearchQueryWidget::search, this, [engine, query] { engine->search(query->searchInput()); });
    connect(results, &QHelpSearchResultWidget::requestShowLink, this, [this](const QUrl& u) { showUrl(u); });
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
    browser_->setSource(url);
    if (url.hasFragment())
        browser_->scrollToAnchor(url.fragment());
    return true;
}

QUrl HelpWindow::currentUrl() const
{
    return browser_->source();
}

QString HelpWindow::currentText() const
{
    return browser_->toPlainText();
}

// Lets the program run (bounded) until `done` holds.
static bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void HelpWindow::stopIndexing()
{
    if (!engine_ || !indexing_)
        return;
    engine_->searchEngine()->cancelIndexing();
    // The indexer's thread reads the engine's collection: it ends before the engine goes.
    waitFor([this] { return !indexing_; }, 10000);
}

QList<QUrl> HelpWindow::search(const QString& text)
{
    QList<QUrl> found;
    if (!engine_)
        return found;
    QHelpSearchEngine* engine = engine_->searchEngine();
    // The index is made in the background after the manual is loaded.
    waitFor([this] { return indexed_ && !indexing_; }, 30000);
    bool finished = false;
    auto c = connect(engine, &QHelpSearchEngine::searchingFinished, this, [&finished] { finished = true; });
    engine->queryWidget()->setSearchInput(text);
    engine->search(text);
    waitFor([&finished] { return finished; }, 30000);
    disconnect(c);
    for (const auto& r : engine->searchResults(0, engine->searchResultCount()))
        found << r.url();
    if (found.isEmpty()) {
        // The background index can come up empty (a collection it could not read); the
        // chapters themselves still answer: every word of the query, in the text.
        const QStringList words = text.toLower().split(' ', Qt::SkipEmptyParts);
        for (const QUrl& url : files()) {
            if (!url.path().endsWith(".html"))
                continue;
            const QString body = QString::fromUtf8(fileData(url)).remove(QRegularExpression("<[^>]*>")).toLower();
            if (!words.isEmpty() && std::all_of(words.begin(), words.end(), [&body](const QString& w) { return body.contains(w); }))
                found << url;
        }
    }
    return found;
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
}

} // namespace arvel

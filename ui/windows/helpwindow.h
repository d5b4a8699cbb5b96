// The manual's window: contents, keyword index and full-text search beside a browser
// pane, over the Qt Help file of the chosen language (manual-<lang>.qch).
#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QHelpEngine;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class QTextBrowser;
class QToolButton;

namespace arvel {

class AppSettings;
class HelpWindow;

// Where the manual is (the setting Help/Folder, else "help" beside the program) and
// where the help window keeps its collection and search index.
QString helpFolderOf(const AppSettings& settings);
QString helpCacheFolder();
// The identifier of the section for a focused control: the first object name, walking
// up through its parents, that the manual knows; empty when none.
QString helpSectionFor(const HelpWindow& help, QWidget* focus);

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // `helpFolder` holds the manual files; `cacheFolder` is where the window keeps its
    // collection and search index (the installed folder may be read-only).
    HelpWindow(QString helpFolder, QString cacheFolder, QWidget* parent = nullptr);
    ~HelpWindow() override;

    // The manual of language 1..7 (English when that one is missing); false when none is found.
    bool setLanguage(int lang);
    int language() const { return lang_; }
    // The file the manual was loaded from (empty when none).
    QString manualFile() const { return qch_; }

    // Whether a section carries this identifier (a page's or window's object name).
    bool knows(const QString& id) const;
    // Shows the section, or the start page for an empty id; false when it is unknown.
    bool showSection(const QString& id);
    bool showUrl(const QUrl& url);
    QUrl currentUrl() const;
    QString currentText() const;

    // Full-text search: the URLs of the pages that hold `text` (waits for the index).
    QList<QUrl> search(const QString& text);
    // Every file of the manual and its bytes (for checks of links and pictures).
    QList<QUrl> files() const;
    QByteArray fileData(const QUrl& url) const;

    void retranslate();
    QHelpEngine* engine() const { return engine_.get(); }

private:
    void buildPanes();
    void stopIndexing();
    QUrl startPage() const;

    QString helpFolder_;
    QString cacheFolder_;
    int lang_ = 0;
    QString qch_;
    QString namespace_;
    std::unique_ptr<QHelpEngine> engine_;
    bool indexing_ = false;   // the search index is being made
    bool indexed_ = false;

    QTabWidget* tabs_ = nullptr;
    QLineEdit* indexFilter_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
    QToolButton* home_ = nullptr;
};

} // namespace arvel

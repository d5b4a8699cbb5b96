// The manual's window: contents, keyword index and full-text search beside a browser
// pane, over the Qt Help file of the chosen language (manual-<lang>.qch).
#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QHelpEngine;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QTabWidget;
class QTextBrowser;
class QToolButton;

namespace arvel {

class AppSettings;
class HelpWindow;
class Prompter;

// Where the manual is (the setting Help/Folder, else "help" beside the program) and
// where the help window keeps its collection.
QString helpFolderOf(const AppSettings& settings);
QString helpCacheFolder();
// The identifier of the section for a focused control: the first object name, walking
// up through its parents, that the manual knows; empty when none.
QString helpSectionFor(const HelpWindow& help, QWidget* focus);

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // `helpFolder` holds the manual files; `cacheFolder` is where the window keeps its
    // collection (the installed folder may be read-only).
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
    // What a click on a link does: a link inside the manual is shown here; an http(s)
    // link goes to the browser after the user agrees; any other scheme (file:, mailto:,
    // a program's) is refused with a message.
    void followLink(const QUrl& link);
    // The questions and messages of the links (the window's own boxes until one is given).
    void setPrompter(Prompter* prompter);
    QUrl currentUrl() const;
    QString currentText() const;

    // Full-text search: the URLs of the chapters that hold every word of `text`, the
    // chapters that say them most first. Case, accents and word endings do not count:
    // "haslo" finds "hasło" and "hasła" (a word matches the words that begin with its stem).
    QList<QUrl> search(const QString& text);
    // The stems a query looks for, as searchStems("Hasła modułów") = {"hasl", "modul"}.
    static QStringList searchStems(const QString& text);
    // The words of the page shown that the last search chosen from the results found
    // (highlighted in the browser pane).
    QStringList highlightedWords() const;
    // The same in the window's search pane (the query, the chapters found, a note).
    void showSearch(const QString& text);
    // Every file of the manual and its bytes (for checks of links and pictures).
    QList<QUrl> files() const;
    QByteArray fileData(const QUrl& url) const;

    void retranslate();
    QHelpEngine* engine() const { return engine_.get(); }

private:
    struct Chapter {
        QUrl url;
        QString title;
        QString text;  // plain, lower case
    };
    void buildPanes();
    // Marks in the page shown every word that begins with one of `stems`.
    void highlight(const QStringList& stems);
    QStringList lastStems_;
    // The manual's chapters, read once per language.
    const std::vector<Chapter>& chapters() const;
    QUrl startPage() const;

    std::unique_ptr<Prompter> ownPrompter_;
    Prompter* prompter_ = nullptr;
    QString helpFolder_;
    QString cacheFolder_;
    int lang_ = 0;
    QString qch_;
    QString namespace_;
    std::unique_ptr<QHelpEngine> engine_;
    mutable std::vector<Chapter> chapters_;

    QTabWidget* tabs_ = nullptr;
    QLineEdit* indexFilter_ = nullptr;
    QLineEdit* searchInput_ = nullptr;
    QLabel* searchNote_ = nullptr;
    QListWidget* searchResults_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
    QToolButton* home_ = nullptr;
};

} // namespace arvel

// The manual's window: contents, keyword index and full-text search beside a browser pane,
// over the HTML pages of the chosen language (help/<lang>/ beside the program) and the
// tables the build writes with them. What is listed and found is help/manualindex.h's;
// this window reads the files and shows.
#pragma once

#include <QUrl>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QTreeWidget;

namespace arvel {

namespace help {
class ManualIndex;
}

class AppSettings;
class HelpWindow;
class Prompter;

// Where the manual is: the setting Help/Folder, else "help" beside the program.
QString helpFolderOf(const AppSettings& settings);
// The identifier of the section for a focused control: the first object name, walking
// up through its parents, that the manual knows; empty when none.
QString helpSectionFor(const HelpWindow& help, QWidget* focus);

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // `helpFolder` holds one folder of pages per language (pl, en, ...).
    explicit HelpWindow(QString helpFolder, QWidget* parent = nullptr);
    ~HelpWindow() override;

    // The manual of language 1..7 (English when that one is missing); false when none is found.
    bool setLanguage(int lang);
    int language() const { return lang_; }
    // The folder the manual was read from (empty when none).
    QString manualFolder() const { return folder_; }

    // The window's own addresses of the manual's pages: manual://<lang>/<page>#<anchor>.
    static constexpr const char* kScheme = "manual";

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
    // chapters that say them most first (case, accents and word endings do not count).
    QList<QUrl> search(const QString& text);
    // The words of the page shown that the last search chosen from the results found
    // (highlighted in the browser pane).
    QStringList highlightedWords() const;
    // The same in the window's search pane (the query, the chapters found, a note).
    void showSearch(const QString& text);
    // The index pane filtered by `text`, as typing it there does.
    void showIndex(const QString& text);
    // Every file of the manual and its bytes (for checks of links and pictures).
    QList<QUrl> files() const;
    QByteArray fileData(const QUrl& url) const;

    void retranslate();

private:
    struct Chapter {
        QUrl url;
        QString title;
        std::u16string text;   // plain, as the browser pane shows it
    };
    QUrl urlOf(const std::string& ref) const;
    void fillContents();
    void fillIndex(const QString& filter);
    // Marks in the page shown every word that begins with one of `stems`.
    void highlight(const std::vector<std::u16string>& stems);
    // The manual's chapters, read once per language.
    const std::vector<Chapter>& chapters() const;

    std::unique_ptr<Prompter> ownPrompter_;
    Prompter* prompter_ = nullptr;
    QString helpFolder_;
    int lang_ = 0;
    QString code_;     // the language of the pages read
    QString folder_;
    std::unique_ptr<help::ManualIndex> index_;
    mutable std::vector<Chapter> chapters_;
    std::vector<std::u16string> lastStems_;

    QTabWidget* tabs_ = nullptr;
    QTreeWidget* contents_ = nullptr;
    QLineEdit* indexFilter_ = nullptr;
    QListWidget* indexList_ = nullptr;
    QLineEdit* searchInput_ = nullptr;
    QLabel* searchNote_ = nullptr;
    QListWidget* searchResults_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
    QToolButton* home_ = nullptr;
};

} // namespace arvel

// The status bar's messages of this run, kept so that one shown for two seconds is not
// lost: a button at the status bar opens the latest ones with the time each was shown,
// the newest first. A message built from the translation table is shown again in the
// language chosen now; failures are marked.
#pragma once

#include <QDateTime>
#include <QString>
#include <QToolButton>

#include <deque>
#include <functional>

class QFrame;
class QListWidget;

namespace arvel {

class StatusHistory : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kKept = 50;

    explicit StatusHistory(QWidget* parent = nullptr);

    // A message as the status bar shows it; `build` (when given) makes it again in the
    // current language. A message repeated within the last few moves up, counted.
    void add(const QString& text, std::function<QString()> build = {});
    // The newest message with this text is a failure.
    void markFailure(const QString& text);
    // The list as it shows: "HH:mm:ss  text", the newest first.
    QStringList lines() const;
    bool isFailure(int line) const;
    // The list beside the button (a pop-up); null until first opened.
    void openList();
    QFrame* listWindow() const { return popup_; }
    QListWidget* listWidget() const { return list_; }

    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

private:
    struct Entry {
        QDateTime time;
        QString text;                   // as shown
        std::function<QString()> build; // the text in the current language, when known
        bool failure = false;
        int repeats = 1;
        QString current() const { return build ? build() : text; }
    };
    void fillList();

    std::deque<Entry> entries_;
    QFrame* popup_ = nullptr;
    QListWidget* list_ = nullptr;
};

} // namespace arvel

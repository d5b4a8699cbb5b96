// "Timery": four timers, each a mode choice and a schedule grid (state, year,
// month, day, time, weekday, with "+"/"-" buttons), shown from and stored into
// the timer record (TimersToPage / PageToTimers).
#pragma once

#include "model/records.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>

class QComboBox;
class QTabWidget;
class QTableWidget;

namespace arvel {

class Configuration;
class RowButtons;

// A time cell as the timer stores it; nullopt when the text is no valid time of day.
struct TimerTime {
    int hour = 0, minute = 0, second = 0;
};
std::optional<TimerTime> parseTimerTime(const QString& text);

class TimersPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimers = 4;
    static constexpr int kMaxRows = 20;  // schedule rows of one timer
    enum Column { ColNumber, ColState, ColYear, ColMonth, ColDay, ColTime, ColWeekday, ColPlus, ColMinus };

    explicit TimersPage(Configuration& cfg, QWidget* parent = nullptr);

    // Shows every timer; returns the configuration errors found ("Błąd konfiguracji Timera …").
    QStringList TimersToPage();
    void PageToTimers();

    // Rows that cannot be stored as they are (no time, no day in the weekly mode, a stored
    // time or day that is none), each with its reason; empty when every timer can be stored.
    QStringList incompleteRows() const;

    QTabWidget* tabs() const { return tabs_; }
    QComboBox* modeChoice(int t) const { return modes_[static_cast<size_t>(t)]; }
    QTableWidget* grid(int t) const { return grids_[static_cast<size_t>(t)]; }
    RowButtons* rowButtons(int t) const { return buttons_[static_cast<size_t>(t)]; }
    int currentTimer() const { return currentTimer_; }

    // Choosing a mode in timer t's list, as the user does.
    void chooseMode(int t, int mode);
    // Cell texts again in the active language.
    void retranslate();

private:
    void showTimer(int t, QStringList& errors);
    void storeTimer(int t);
    void setChoiceCell(int t, int row, int column, int index);
    int choiceIndex(int t, int row, int column) const;
    void prepareRow(int t, int row);
    void applyModeLook(int t);
    void markMissing(int t, int row);
    int modeOf(int t) const;

    // The stored bytes a row was shown from, kept on its number cell.
    static constexpr int kHeldRow = Qt::UserRole + 1;

    Configuration& cfg_;
    QTabWidget* tabs_ = nullptr;
    std::array<QComboBox*, kTimers> modes_{};
    std::array<QTableWidget*, kTimers> grids_{};
    std::array<RowButtons*, kTimers> buttons_{};
    int currentTimer_ = 0;
};

} // namespace arvel

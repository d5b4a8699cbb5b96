// The tab "Symulator" of the logic page: simulated inputs, output lamps,
// markers, L values, analog values and environment flags around one run of
// the logic script on a thread of its own. The window shows the run's state
// after every step and counts the simulation's 100 ms tick on its own timer.
#pragma once

#include "logic/calendar.h"
#include "logic/interpretertask.h"
#include "logic/simstate.h"
#include "logic/stepcontrol.h"

#include <QIcon>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace arvel {

class SimulatorPanel : public QWidget {
    Q_OBJECT
public:
    // What a start needs from the page around it.
    struct Host {
        // Stores what the run needs into the configuration (calendar timers,
        // the script: from the editor or by the wizard) and returns the script.
        std::function<std::string(bool fromEditor)> prepareScript;
        std::function<TimrStruct()> calendarTimers;
        std::function<int()> timerCount;
        // The run ended with an error (on the window's thread).
        std::function<void(const logic::RunResult&)> failed;
    };

    // `clock` and `sleeper` default to the PC's.
    explicit SimulatorPanel(Host host, QWidget* parent = nullptr, const logic::Clock* clock = nullptr,
                            logic::Sleeper* sleeper = nullptr);
    ~SimulatorPanel() override;

    // "Uruchom symulację" (from the wizard) and "Uruchom symulację skrypt" (from the editor).
    void simulate(bool fromEditor);
    // "Zakończ symulację": asks the run to end and waits for it (at most 2 s)
    // while the window keeps serving its events.
    void stopRun();
    bool active() const { return active_; }

    // The 100 ms simulation tick (public so that tests need not wait for it).
    void tick();
    // Shows the run's state: L values, marker lamps, output lamps, flags 1-4, the SMS line.
    void refreshDisplay();
    void showView(const logic::SimulatorView& v);

    logic::SimulatorState& state() { return sim_; }
    QTableWidget* inputsGrid() const { return inputs_; }
    QTableWidget* outputsGrid() const { return outputs_; }
    QTableWidget* markersGrid() const { return markers_; }
    QTableWidget* lGrid() const { return intgrid_; }
    QTableWidget* analogGrid() const { return analog_; }
    QTableWidget* flagsGrid() const { return flags_; }
    QLineEdit* smsLabel() const { return plabel_; }
    QLabel* timeLabel() const { return timelabel_; }
    QProgressBar* progress() const { return progress_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* startScriptButton() const { return startScript_; }
    QPushButton* stopButton() const { return stop_; }
    // Whether a lamp shows "on" (outputs: column 2; markers: column 1).
    bool outputLampOn(int n) const;
    bool markerLampOn(int n) const;

    void retranslate();

signals:
    // An output lamp changed (an output the script sets for one step only blinks).
    void outputLampChanged(int n, bool on);

private:
    void build();
    void userChanged(QTableWidget* grid, int row, int column);
    void runEnded(const logic::RunResult& r);
    void showStopped();
    void showTime();
    void stepRefresh();

    Host host_;
    logic::SystemClock ownClock_;
    logic::SystemSleeper ownSleeper_;
    const logic::Clock& clock_;
    logic::Sleeper& sleeper_;
    logic::SimulatorState sim_;
    bool active_ = false;
    bool filling_ = false;

    QTableWidget* inputs_ = nullptr;
    QTableWidget* outputs_ = nullptr;
    QTableWidget* markers_ = nullptr;
    QTableWidget* intgrid_ = nullptr;
    QTableWidget* analog_ = nullptr;
    QTableWidget* flags_ = nullptr;
    QLineEdit* plabel_ = nullptr;
    QLabel* timelabel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* startScript_ = nullptr;
    QPushButton* stop_ = nullptr;
    QTimer* tick_ = nullptr;
    QIcon lampOff_, lampOn_;

    // What the display shows now, so that a refresh touches only what changed.
    std::array<std::optional<int32_t>, logic::kLValues> shownL_{};
    std::array<std::optional<bool>, logic::kMarkers> shownMarkers_{};
    std::array<int, logic::kSimOutputs> shownOutputs_{};  // set-up draws every lamp off
    std::array<int, 4> shownCalendarFlags_{};
    std::string shownSms_;

    // Last: the run's thread ends before anything it uses goes.
    std::unique_ptr<logic::PacedStepControl> steps_;
    std::unique_ptr<logic::InterpreterTask> task_;
};

} // namespace arvel

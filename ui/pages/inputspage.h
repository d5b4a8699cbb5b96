// "Wejścia": the eight inputs, one at a time (name, polarity, type, delay, blocking and
// the two notifications), chosen from their list; inputs 7 and 8 may be analog, their
// settings in a window of their own. Copy and paste carry one input's settings to another.
#pragma once

#include "rules/pagerules.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace arvel {

class Configuration;
class FormGrid;
class NotifyEditor;

class InputsPage : public QWidget {
    Q_OBJECT
public:
    explicit InputsPage(Configuration& cfg, QWidget* parent = nullptr);

    // Records → controls (the list, then input 1) and the shown input back.
    void structsToPages();
    void pagesToStructs();

    void ShowInput(int n);
    int currentInput() const { return currentInput_; }
    int currentAnalog() const { return currentAnalog_; }
    // The name in the name cell of the shown input into its label and list line.
    void showInputName();
    void copyInput();
    void pasteInput();

    FormGrid* grid() const { return wejscianew_; }
    NotifyEditor* violation() const { return inViol_; }
    NotifyEditor* restore() const { return inRest_; }
    QListWidget* list() const { return listawejsc_; }
    QLabel* label() const { return input_id_; }
    QComboBox* hardType() const { return input_hardtype_; }
    QWidget* analogPanel() const;

signals:
    // An input's name as shown now (the online page shows it too).
    void nameShown(int input, const QString& name);
    // "Parametry wejścia analogowego" of analog input 0 or 1.
    void analogSettingsAsked(int analog);

private:
    void inputsToPage(int n);
    void pageToInput(int n);
    void updateInputPanel();
    void renameInputLive();
    void rebuildInputList();

    Configuration& cfg_;
    const QStringList polarityKeys_, inputTypeKeys_, timeUnitKeys_;
    int currentInput_ = 0;
    int currentAnalog_ = 0;
    std::optional<InputClipboard> inputClipboard_;

    QListWidget* listawejsc_ = nullptr;
    QLabel* input_id_ = nullptr;
    QComboBox* input_hardtype_ = nullptr;
    QLabel* input_hardtype_label_ = nullptr;
    FormGrid* wejscianew_ = nullptr;
    QPushButton* analogsettingsedit_ = nullptr;
    NotifyEditor* inViol_ = nullptr;
    NotifyEditor* inRest_ = nullptr;
};

} // namespace arvel

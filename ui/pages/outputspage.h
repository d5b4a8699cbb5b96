// "Wyjścia": the four outputs, one at a time (name, polarity, mode, time, the SMS and
// DTMF control texts), with their control sources, the telephones whose CLIP switches
// them and the two notifications, chosen from their list.
#pragma once

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QListWidget;
class QTableWidget;

namespace arvel {

class Configuration;
class FormGrid;
class NotifyEditor;

class OutputsPage : public QWidget {
    Q_OBJECT
public:
    explicit OutputsPage(Configuration& cfg, QWidget* parent = nullptr);

    // Records → controls (the list, then output 1) and the shown output back.
    void structsToPages();
    void pagesToStructs();
    // The CLIP columns: telephones 1-8 on the Arvel board, groups a-h on the Plexa board.
    void setBoard(int board);
    // The control sources as wide as their longest caption in the language shown.
    void fitToLanguage();

    void ShowOutput(int n);
    int currentOutput() const { return currentOutput_; }

    FormGrid* grid() const { return newwyjscia_; }
    NotifyEditor* on() const { return outOn_; }
    NotifyEditor* off() const { return outOff_; }
    QListWidget* list() const { return listawyjsc_; }
    QLabel* label() const { return panelwyjscia_; }
    QTableWidget* clipGrid() const { return telclip_; }
    QListWidget* controlSourceList() const { return newoutcheck_; }
    QCheckBox* clipByTimerBox() const { return outtimer1check_; }

signals:
    // An output's name as shown now (the online page shows it too).
    void nameShown(int output, const QString& name);

private:
    void outputsToPage(int n);
    void pageToOutput(int n);
    void renameOutputLive();
    void rebuildOutputList();

    Configuration& cfg_;
    const QStringList outPolarityKeys_, outModeKeys_;
    int currentOutput_ = 0;

    QListWidget* listawyjsc_ = nullptr;
    QLabel* panelwyjscia_ = nullptr;
    FormGrid* newwyjscia_ = nullptr;
    QTableWidget* telclip_ = nullptr;
    QListWidget* newoutcheck_ = nullptr;
    QCheckBox* outtimer1check_ = nullptr;
    NotifyEditor* outOn_ = nullptr;
    NotifyEditor* outOff_ = nullptr;
};

} // namespace arvel

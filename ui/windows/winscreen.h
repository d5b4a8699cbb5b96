// "Konfiguracja ekranu aplikacji NuvekArvel": the editor of the mobile application's
// start screen. Twelve tiles, each a widget type (one of 60 pictures), a name of at most
// 20 bytes of UTF-8 and the parameters of its property page; it works on the
// configuration's screen section directly.
#pragma once

#include "model/configuration.h"
#include "screens/tiles.h"

#include <QDialog>
#include <QIcon>

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace arvel {

// Picture of a widget type (editor numbering), rendered from the compiled-in SVG.
QIcon widgetTypeIcon(int type);

class Twinscreen : public QDialog {
    Q_OBJECT
public:
    // `boardType` is asked whenever the defaults are loaded.
    Twinscreen(Configuration& config, std::function<int()> boardType, QWidget* parent = nullptr);

    // Show: the section and the option byte onto the controls (what opening the window does).
    void load();
    // Opens the window modally after load().
    void showModal();

    // "Zatwierdź", "Przywróć default", Delete on the current tile.
    void sendscreensClick();
    void defaultscreensClick();
    void deleteCurrentTile();

    // Makes tile `index` current, as a click on it does.
    void selectTile(int index);
    int currentTile() const { return current_; }
    // Chooses a type in the picker, as the user does.
    void chooseType(int type);

    void retranslate();

    QListWidget* tiles() const { return ekrany_; }
    QListWidget* typePicker() const { return widget_type_; }
    QStackedWidget* propertyPages() const { return widget_prop_tabs_; }
    QLineEdit* nameEdit() const { return widget_text_; }
    QLabel* typeLabel() const { return widgetlabel_; }
    QCheckBox* appCanEdit() const { return apk_can_editcheck_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildPages();
    void showTiles();
    void showTile(int index);
    void showPropertyPage(int index);
    void storeParameters(int index);
    // The page's controls from `s` (toControls) or `s` from the controls.
    void exchange(screens::TilePage page, screens::TileSettings& s, bool toControls);
    void setTileIcon(int index);
    QString typeName(int type) const;
    ScreenTile& tile(int index) { return cfg_.screen.tiles[index]; }

    Configuration& cfg_;
    std::function<int()> boardType_;
    int current_ = 0;
    bool updating_ = false;
    std::array<QIcon, screens::kWidgetTypeCount> icons_;

    QListWidget* ekrany_ = nullptr;
    QListWidget* widget_type_ = nullptr;
    QLabel* widgetlabel_ = nullptr;
    QLineEdit* widget_text_ = nullptr;
    QStackedWidget* widget_prop_tabs_ = nullptr;
    QCheckBox* apk_can_editcheck_ = nullptr;
    QPushButton* sendscreens_ = nullptr;
    QPushButton* defaultscreens_ = nullptr;

    // property page controls
    QCheckBox* armCode_ = nullptr;
    QCheckBox* disarmCode_ = nullptr;
    QListWidget* outlistOutputs_ = nullptr;
    QSpinBox* inputid_ = nullptr;
    QCheckBox* inputBlocks_ = nullptr;
    QListWidget* inputslistInputs_ = nullptr;
    QButtonGroup* analogRadio_ = nullptr;
    QCheckBox* thresholdI7_ = nullptr;
    QCheckBox* thresholdI8_ = nullptr;
    QSpinBox* outid_ = nullptr;
    QCheckBox* outsCode_ = nullptr;
    QCheckBox* outsShowInput_ = nullptr;
    QSpinBox* showinput_id_ = nullptr;
    QCheckBox* setGroupCode_ = nullptr;
    QListWidget* setGroupOutputs_ = nullptr;
    QCheckBox* unsetGroupCode_ = nullptr;
    QListWidget* unsetGroupOutputs_ = nullptr;
};

} // namespace arvel

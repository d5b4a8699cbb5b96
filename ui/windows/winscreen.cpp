#include "winscreen.h"

#include "model/screendefaults.h"
#include "model/recordtext.h"
#include "ui/fieldlimit.h"
#include "ui/translate.h"
#include "ui/pages/widgetmaker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <type_traits>

namespace arvel {

using screens::TilePage;
using screens::TileSettings;

QIcon widgetTypeIcon(int type)
{
    if (type < 0 || type >= screens::kWidgetTypeCount)
        type = 0;
    // Drawn from the SVG sources at build time (screens/svgtopng.cpp).
    QIcon icon;
    for (int size : {24, 32, 48, 64, 96})
        icon.addFile(QString(":/screens/icons/type_%1_%2.png").arg(type, 2, 10, QChar('0')).arg(size), QSize(size, size));
    return icon;
}

namespace {

constexpr int kTileIcon = 56;
constexpr int kTileWidth = 112, kTileHeight = 108;
constexpr int kPickerIcon = 36;

QListWidget* checkList(QWidget* parent, const QString& name, int count)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    l->setFlow(QListView::LeftToRight);
    l->setProperty("trKey", "");   // the items are the numbers themselves
    for (int i = 1; i <= count; ++i) {
        auto* item = new QListWidgetItem(QString::number(i), l);
        // The items are not selectable, so a click changes the check mark and leaves no
        // highlighted row.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The height is taken from the first row, so count must be at least 1.
    l->setFixedHeight(l->sizeHintForRow(0) + 2 * l->frameWidth() + 6);
    return l;
}

// The list must hold at least N items, because item() returns null past the end. The counts given
// in buildPages() have to match the arrays in TileSettings.
template <size_t N>
void setChecks(QListWidget* l, const std::array<bool, N>& items)
{
    for (size_t k = 0; k < N; ++k)
        l->item(static_cast<int>(k))->setCheckState(items[k] ? Qt::Checked : Qt::Unchecked);
}

template <size_t N>
std::array<bool, N> checks(const QListWidget* l)
{
    std::array<bool, N> a{};
    for (size_t k = 0; k < N; ++k)
        a[k] = l->item(static_cast<int>(k))->checkState() == Qt::Checked;
    return a;
}

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& key = {})
{
    return named<QCheckBox>(name, parent, key);
}

QLabel* caption(QWidget* parent, const QString& name, const QString& key = {})
{
    return named<QLabel>(name, parent, key);
}

// The object name is more than a label: showPropertyPage() finds the page by it, so it must equal
// what screens::tilePageName() returns for that page.
QWidget* page(QStackedWidget* stack, const char* name)
{
    auto* w = new QWidget(stack);
    w->setObjectName(name);
    stack->addWidget(w);
    return w;
}

} // namespace

// Builds the controls without reading any tile; load() fills them. The board type is kept as a
// function and asked only when the defaults are requested, so it is the value of that moment.
Twinscreen::Twinscreen(Configuration& config, std::function<int()> boardType, QWidget* parent)
    : QDialog(parent), cfg_(config), boardType_(std::move(boardType))
{
    setObjectName("Twinscreen");
    setModal(true);
    auto* top = new QHBoxLayout(this);

    // The start screen as the phone shows it: three tiles in a row, four rows.
    auto* tilesBox = new QGroupBox(this);
    tilesBox->setObjectName("ekrany_group");
    auto* tl = new QVBoxLayout(tilesBox);
    ekrany_ = new QListWidget(tilesBox);
    ekrany_->setObjectName("ekrany");
    ekrany_->setViewMode(QListView::IconMode);
    ekrany_->setMovement(QListView::Static);
    ekrany_->setResizeMode(QListView::Fixed);
    ekrany_->setWrapping(true);
    ekrany_->setIconSize(QSize(kTileIcon, kTileIcon));
    ekrany_->setGridSize(QSize(kTileWidth, kTileHeight));
    ekrany_->setWordWrap(true);
    ekrany_->setUniformItemSizes(true);
    ekrany_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ekrany_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the scroll bars off, all tiles must fit. Three columns and four rows give 3 * 112 + 28
    // = 364 by 4 * 108 + 28 = 460 pixels, the extra 28 leaving room for the padding and frame.
    ekrany_->setFixedSize(kTileWidth * screens::kTileColumns + 28,
                          kTileHeight * (screens::kTileCount / screens::kTileColumns) + 28);
    // Dark like the application's screen; the current tile stands out.
    ekrany_->setStyleSheet("QListWidget#ekrany { background: #20252b; color: white; border-radius: 10px; padding: 8px; }"
                           "QListWidget#ekrany::item { background: #2d343c; border-radius: 10px; margin: 4px;"
                           " padding-top: 8px; color: white; }"
                           "QListWidget#ekrany::item:selected { background: #3d6fb6; }");
    for (int i = 0; i < screens::kTileCount; ++i) {
        auto* item = new QListWidgetItem(ekrany_);
        item->setData(Qt::UserRole, i);   // the tile's tag
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    // Key presses go to the list that has the focus, so the dialog has to filter its events to see
    // Delete.
    ekrany_->installEventFilter(this);
    tl->addWidget(ekrany_);
    top->addWidget(tilesBox);

    auto* right = new QVBoxLayout;
    auto* pickerBox = new QGroupBox(this);
    pickerBox->setObjectName("widget_type_group");
    auto* pl = new QVBoxLayout(pickerBox);
    widget_type_ = new QListWidget(pickerBox);
    widget_type_->setObjectName("widget_type");
    widget_type_->setProperty("trKey", "");
    widget_type_->setViewMode(QListView::IconMode);
    widget_type_->setMovement(QListView::Static);
    widget_type_->setResizeMode(QListView::Adjust);
    widget_type_->setIconSize(QSize(kPickerIcon, kPickerIcon));
    widget_type_->setGridSize(QSize(kPickerIcon + 10, kPickerIcon + 10));
    widget_type_->setUniformItemSizes(true);
    widget_type_->setStyleSheet("QListWidget#widget_type::item:selected { background: #9cc0f5; border-radius: 6px; }");
    // Items are added in type order, so the row number is the type number; chooseType() and each
    // setCurrentRow(type) depend on that. The icons are kept for the tiles to share.
    for (int t = 0; t < screens::kWidgetTypeCount; ++t) {
        icons_[static_cast<size_t>(t)] = widgetTypeIcon(t);
        auto* item = new QListWidgetItem(icons_[static_cast<size_t>(t)], QString(), widget_type_);
        item->setData(Qt::UserRole, t);
    }
    // Room for 10 by 6 icons of 46 pixels: 10 * 46 + 24 = 484 wide and 6 * 46 + 8 = 284 high.
    widget_type_->setMinimumSize(10 * (kPickerIcon + 10) + 24, 6 * (kPickerIcon + 10) + 8);
    pl->addWidget(widget_type_);
    right->addWidget(pickerBox);

    widgetlabel_ = new QLabel(this);
    widgetlabel_->setObjectName("widgetlabel");
    widgetlabel_->setProperty("trKey", "");
    QFont bold = widgetlabel_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    widgetlabel_->setFont(bold);
    right->addWidget(widgetlabel_);

    auto* nameRow = new QFormLayout;
    widget_text_ = new QLineEdit(this);
    widget_text_->setObjectName("widget_text");
    // The limit counts UTF-8 bytes, so a letter such as "ó" uses up two.
    limitEdit(widget_text_, FieldLimit{screens::kTileNameBytes, FieldEncoding::Utf8});
    nameRow->addRow(caption(this, "widget_text_label"), widget_text_);
    right->addLayout(nameRow);

    auto* propsBox = new QGroupBox(this);
    propsBox->setObjectName("widget_props_group");
    auto* prl = new QVBoxLayout(propsBox);
    widget_prop_tabs_ = new QStackedWidget(propsBox);
    widget_prop_tabs_->setObjectName("widget_prop_tabs");
    prl->addWidget(widget_prop_tabs_);
    buildPages();
    right->addWidget(propsBox);

    apk_can_editcheck_ = checkBox(this, "apk_can_editcheck");
    right->addWidget(apk_can_editcheck_);
    auto* buttons = new QHBoxLayout;
    defaultscreens_ = new QPushButton(this);
    defaultscreens_->setObjectName("defaultscreens");
    sendscreens_ = new QPushButton(this);
    sendscreens_->setObjectName("sendscreens");
    // As the default button it also answers Enter pressed in the name field.
    sendscreens_->setDefault(true);
    buttons->addWidget(defaultscreens_);
    buttons->addStretch();
    buttons->addWidget(sendscreens_);
    right->addLayout(buttons);
    right->addStretch();
    top->addLayout(right, 1);

    connect(ekrany_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!updating_ && row >= 0)
            selectTile(row);
    });
    connect(widget_type_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!updating_ && row >= 0)
            chooseType(row);
    });
    // textEdited is raised by typing but not by setText(), so showing a tile does not write its
    // name back. The tile's caption is read from the record again, so it shows the name as stored.
    connect(widget_text_, &QLineEdit::textEdited, this, [this](const QString& text) {
        screens::setTileName(tile(current_), text.toStdString());
        ekrany_->item(current_)->setText(QString::fromStdString(screens::tileName(tile(current_))));
    });
    connect(sendscreens_, &QPushButton::clicked, this, &Twinscreen::sendscreensClick);
    connect(defaultscreens_, &QPushButton::clicked, this, &Twinscreen::defaultscreensClick);

    // The type label is still empty here, so retranslate() sets only the title and the tooltips
    // and reads no tile before load().
    retranslateTree(this);
    retranslate();
}

// Creates the property pages. exchange() ties their controls to the settings, so a new control
// needs an entry there too. Object name and translation key are given separately because several
// controls share a text, as arm_code and disarm_code do with "winscreen_code".
void Twinscreen::buildPages()
{
    auto* stack = widget_prop_tabs_;
    // Pages that stack their controls top-down.
    auto vbox = [stack](const char* name) {
        QWidget* p = page(stack, name);
        return std::pair{p, new QVBoxLayout(p)};
    };
    auto spinBox = [](QWidget* p, const char* name, int lo, int hi) {
        auto* sb = new QSpinBox(p);
        sb->setObjectName(name);
        sb->setRange(lo, hi);
        return sb;
    };
    // A caption over a check list of numbered items.
    auto numbered = [](QWidget* p, QVBoxLayout* l, const char* label, const char* key, const char* list, int count) {
        l->addWidget(caption(p, label, key));
        QListWidget* items = checkList(p, list, count);
        l->addWidget(items);
        return items;
    };

    {
        auto [p, l] = vbox("pusta");
        l->addWidget(caption(p, "winscreen_noparams"));
        l->addStretch();
    }
    {
        auto [p, l] = vbox("armpage");
        l->addWidget(armCode_ = checkBox(p, "arm_code", "winscreen_code"));
        l->addStretch();
    }
    {
        auto [p, l] = vbox("disarmpage");
        l->addWidget(disarmCode_ = checkBox(p, "disarm_code", "winscreen_code"));
        l->addStretch();
    }
    {
        auto [p, l] = vbox("outlist");
        outlistOutputs_ = numbered(p, l, "outlist_label", "winscreen_outputs", "outlist_outputs", 4);
        l->addStretch();
    }
    {
        QWidget* p = page(stack, "inputconfig");
        auto* l = new QFormLayout(p);
        inputid_ = spinBox(p, "inputid", 1, 8);
        l->addRow(caption(p, "inputid_label", "winscreen_inputnumber"), inputid_);
        l->addRow(inputBlocks_ = checkBox(p, "input_blocks", "winscreen_blocks"));
    }
    {
        auto [p, l] = vbox("inputslist");
        inputslistInputs_ = numbered(p, l, "inputslist_label", "winscreen_inputs", "inputslist_inputs", 8);
        l->addStretch();
    }
    {
        auto [p, l] = vbox("analogpage");
        auto* box = new QGroupBox(p);
        box->setObjectName("analog_radio");
        box->setProperty("trKey", "IDS_164");
        auto* bl = new QHBoxLayout(box);
        // The group's ids are the values of analogIndex: AI1 is 0 and AI2 is 1.
        analogRadio_ = new QButtonGroup(p);
        int id = 0;
        for (const char* name : {"AI1", "AI2"}) {
            auto* r = new QRadioButton(name, box);
            r->setObjectName(name);
            r->setProperty("trKey", "");
            analogRadio_->addButton(r, id++);
            bl->addWidget(r);
        }
        l->addWidget(box);
        l->addStretch();
    }
    {
        auto [p, l] = vbox("analogThresholds");
        l->addWidget(thresholdI7_ = checkBox(p, "threshold_i7"));
        l->addWidget(thresholdI8_ = checkBox(p, "threshold_i8"));
        l->addStretch();
    }
    {
        QWidget* p = page(stack, "outs");
        auto* l = new QFormLayout(p);
        outid_ = spinBox(p, "outid", 1, 4);
        l->addRow(caption(p, "outid_label", "winscreen_outputnumber"), outid_);
        l->addRow(outsCode_ = checkBox(p, "outs_code", "winscreen_switchcode"));
        l->addRow(outsShowInput_ = checkBox(p, "outs_showinput"));
        // This range starts at 0, unlike that of inputid, which starts at 1.
        showinput_id_ = spinBox(p, "showinput_id", 0, 8);
        l->addRow(caption(p, "showinput_id_label", "winscreen_inputnumber"), showinput_id_);
    }
    // The two group pages differ only in names and captions, so one pass builds each and keeps its
    // controls in the matching members.
    for (bool on : {true, false}) {
        auto [p, l] = vbox(on ? "setgroupouts" : "unsetouts");
        auto* code = checkBox(p, on ? "setgroup_code" : "unsetgroup_code", "winscreen_code");
        l->addWidget(code);
        auto* list = numbered(p, l, on ? "setgroup_label" : "unsetgroup_label", on ? "winscreen_seton" : "winscreen_setoff",
                              on ? "setgroup_outputs" : "unsetgroup_outputs", 4);
        l->addStretch();
        (on ? setGroupCode_ : unsetGroupCode_) = code;
        (on ? setGroupOutputs_ : unsetGroupOutputs_) = list;
    }
    // Pages of the form that no widget type selects.
    page(stack, "impulseouts");
    page(stack, "lockpage");
}

QString Twinscreen::typeName(int type) const
{
    const WidgetTypeName n = widgetTypeName(type);
    if (!n.key.empty())
        return T(QString::fromStdString(n.key));
    return QString::fromStdString(n.fixed);
}

void Twinscreen::retranslate()
{
    setWindowTitle(T("Twinscreen"));
    for (int t = 0; t < widget_type_->count(); ++t)
        widget_type_->item(t)->setToolTip(typeName(t));
    if (!widgetlabel_->text().isEmpty())   // empty after Delete
        widgetlabel_->setText(typeName(tile(current_).type));
}

void Twinscreen::setTileIcon(int index)
{
    // The index is capped at the last icon, so an unexpected type cannot read past the array.
    ekrany_->item(index)->setIcon(icons_[std::min<size_t>(tile(index).type, icons_.size() - 1)]);
    // sendscreensClick() takes the type from this role, so whoever changes a tile's type must call
    // setTileIcon() afterwards.
    ekrany_->item(index)->setData(Qt::UserRole + 1, tile(index).type);
}

void Twinscreen::load()
{
    // A section read from a file or a module holds module numbers; the editor works on its own.
    ScreenToEditorNumbering(cfg_.screen);
    // A nonzero option ticks the box; sending writes back just 1 or 0.
    apk_can_editcheck_->setChecked(cfg_.opt.screenOption != 0);
    showTiles();
}

void Twinscreen::showModal()
{
    load();
    exec();
}

void Twinscreen::showTiles()
{
    for (int i = 0; i < screens::kTileCount; ++i) {
        // An unknown type is replaced by 0 in the record itself, because the picker has no row for
        // it.
        if (tile(i).type >= screens::kWidgetTypeCount)
            tile(i).type = 0;
        ekrany_->item(i)->setText(QString::fromStdString(screens::tileName(tile(i))));
        setTileIcon(i);
    }
    showTile(current_);
}

void Twinscreen::showTile(int index)
{
    // current_ changes before the lists do. Without updating_, the row change would call
    // selectTile(), which would store the controls, still showing the old tile, into the new one.
    current_ = std::clamp(index, 0, screens::kTileCount - 1);
    updating_ = true;
    ekrany_->setCurrentRow(current_);
    widget_type_->setCurrentRow(tile(current_).type);
    widget_type_->scrollToItem(widget_type_->currentItem());
    updating_ = false;
    widgetlabel_->setText(typeName(tile(current_).type));
    widget_text_->setText(QString::fromStdString(screens::tileName(tile(current_))));
    showPropertyPage(current_);
}

// With toControls set, the settings go into the page's controls; otherwise the controls are read
// into s. Reading touches only the fields this page shows, and the rest of s stays as the caller
// passed it.
void Twinscreen::exchange(TilePage page, TileSettings& s, bool toControls)
{
    // One list of which control shows which setting, read in either direction.
    auto box = [toControls](QCheckBox* c, bool& v) {
        if (toControls)
            c->setChecked(v);
        else
            v = c->isChecked();
    };
    auto spin = [toControls](QSpinBox* c, int& v) {
        if (toControls)
            c->setValue(v);
        else
            v = c->value();
    };
    // The number of items read comes from the type of the settings array, so lists of different
    // length share this helper.
    auto list = [toControls](QListWidget* l, auto& items) {
        if (toControls)
            setChecks(l, items);
        else
            items = checks<std::tuple_size_v<std::decay_t<decltype(items)>>>(l);
    };
    switch (page) {
    case TilePage::Arm: box(armCode_, s.codeRequired); break;
    case TilePage::Disarm: box(disarmCode_, s.codeRequired); break;
    case TilePage::OutList: list(outlistOutputs_, s.outputs); break;
    case TilePage::Input:
        spin(inputid_, s.inputNumber);
        box(inputBlocks_, s.pressBlocks);
        break;
    case TilePage::InputList: list(inputslistInputs_, s.inputs); break;
    case TilePage::Analog:
        // analogIndex must be 0 or 1 here, since button() returns null for another id. In the
        // other direction checkedId() is -1 when nothing is chosen, and max() turns that into 0.
        if (toControls)
            analogRadio_->button(s.analogIndex)->setChecked(true);
        else
            s.analogIndex = std::max(analogRadio_->checkedId(), 0);
        break;
    case TilePage::AnalogThresholds:
        box(thresholdI7_, s.thresholdI7);
        box(thresholdI8_, s.thresholdI8);
        break;
    case TilePage::Outs:
        spin(outid_, s.outputNumber);
        box(outsCode_, s.codeRequired);
        box(outsShowInput_, s.showInput);
        spin(showinput_id_, s.shownInput);
        break;
    case TilePage::SetGroupOuts:
        box(setGroupCode_, s.codeRequired);
        list(setGroupOutputs_, s.outputs);
        break;
    case TilePage::UnsetOuts:
        box(unsetGroupCode_, s.codeRequired);
        list(unsetGroupOutputs_, s.outputs);
        break;
    // These pages have no controls, so nothing is copied either way.
    case TilePage::None:
    case TilePage::Empty: break;
    }
}

// Decodes the tile's parameters for its type, fills the controls and then brings their page to the
// front. If no page has the expected name, the one on display stays.
void Twinscreen::showPropertyPage(int index)
{
    const int type = tile(index).type;
    const TilePage page = screens::tilePage(type);
    TileSettings s = screens::decodeTile(type, tile(index).params);
    exchange(page, s, true);
    if (auto* p = widget_prop_tabs_->findChild<QWidget*>(screens::tilePageName(page)))
        widget_prop_tabs_->setCurrentWidget(p);
    widget_prop_tabs_->show();
}

// Valid only while the controls show the tile `index`; otherwise another tile's values would be
// stored. The settings start from their defaults, so fields the page does not show are encoded
// with those.
void Twinscreen::storeParameters(int index)
{
    const int type = tile(index).type;
    TileSettings s;
    exchange(screens::tilePage(type), s, false);
    screens::encodeTile(type, s, tile(index).params);
}

void Twinscreen::selectTile(int index)
{
    if (index < 0 || index >= screens::kTileCount)
        return;
    // The old tile is stored first, while current_ and the controls still belong to it. Going from
    // tile 2 to tile 5 writes the page into 2 and then shows 5.
    storeParameters(current_);
    showTile(index);
}

void Twinscreen::chooseType(int type)
{
    if (type < 0 || type >= screens::kWidgetTypeCount)
        return;
    // The new type reads the tile's stored parameters; what the old page showed is not stored.
    tile(current_).type = static_cast<uint8_t>(type);
    setTileIcon(current_);
    // Keeps the picker in step when the call did not come from it, without calling this method
    // again.
    updating_ = true;
    widget_type_->setCurrentRow(type);
    updating_ = false;
    widgetlabel_->setText(typeName(type));
    showPropertyPage(current_);
}

// Turns the tile into a nameless one of type 0. The parameters are not touched here; the next
// storeParameters() encodes them for type 0. The type label stays empty until a tile is shown or a
// type is chosen.
void Twinscreen::deleteCurrentTile()
{
    tile(current_).type = 0;
    screens::setTileName(tile(current_), {});
    ekrany_->item(current_)->setText({});
    setTileIcon(current_);
    updating_ = true;
    widget_type_->setCurrentRow(0);
    updating_ = false;
    widgetlabel_->clear();
    widget_text_->clear();
    showPropertyPage(current_);
}

void Twinscreen::sendscreensClick()
{
    cfg_.opt.screenOption = apk_can_editcheck_->isChecked() ? 1 : 0;
    // The page on display has not been stored yet, because that otherwise happens only on leaving
    // a tile.
    storeParameters(current_);
    // Type and name are taken from the list items, so these have to be kept equal to the records
    // at each change.
    for (int i = 0; i < screens::kTileCount; ++i)
        screens::storeTile(tile(i), i, ekrany_->item(i)->data(Qt::UserRole + 1).toInt(),
                           ekrany_->item(i)->text().toStdString());
    accept();
}

void Twinscreen::defaultscreensClick()
{
    // Board type 0 is used when no function was given. The tiles are then shown without
    // storeParameters(), which would write the old page's controls over the new defaults.
    ScreenDefaults(cfg_.screen, static_cast<uint8_t>(boardType_ ? boardType_() : 0));
    showTiles();
}

bool Twinscreen::eventFilter(QObject* o, QEvent* e)
{
    if (o == ekrany_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        deleteCurrentTile();
        // Delete is used up here, so the list does not handle it as well; other events take their
        // normal way.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

} // namespace arvel

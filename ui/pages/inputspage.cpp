// The input page: the list, the shown input's grid and notifications, the analog inputs'
// button and the clipboard of one input.
#include "inputspage.h"
#include "widgetmaker.h"

#include "ui/fieldlimit.h"
#include "ui/formgrid.h"
#include "ui/notifyeditor.h"
#include "ui/translate.h"

#include "model/configuration.h"
#include "model/recordtext.h"
#include "qt/qtstring.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace arvel {

// Keeps a reference to the configuration, which must outlive the page. The key lists are filled
// before the body runs, because the grid's rows are set up from them. List lines and cells get
// their contents only in structsToPages.
InputsPage::InputsPage(Configuration& cfg, QWidget* parent)
    : QWidget(parent),
      cfg_(cfg),
      polarityKeys_(choiceKeys("InputStruct.inputs.polarity")),
      inputTypeKeys_(choiceKeys("InputStruct.inputs.type")),
      timeUnitKeys_(choiceKeys("InputStruct.inputs.delayUnit"))
{
    setObjectName("wejsciapage");
    auto* p = this;
    auto* lay = new QHBoxLayout(p);

    auto* left = new QVBoxLayout;
    auto* listCaption = named<QLabel>("listawejsc_label", p);
    left->addWidget(listCaption);
    listawejsc_ = new QListWidget(p);
    listawejsc_->setObjectName("listawejsc");
    for (int i = 0; i < 8; ++i)
        listawejsc_->addItem(QString());
    left->addWidget(listawejsc_, 1);
    auto* nav = new QHBoxLayout;
    auto* prev = named<QPushButton>("previnputbutton", p);
    auto* next = named<QPushButton>("nextinputbutton", p);
    nav->addWidget(prev);
    nav->addWidget(next);
    left->addLayout(nav);
    lay->addLayout(left, 1);
    // Qt reports row -1 when no row is current, and the shown input needs no reload.
    connect(listawejsc_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != currentInput_)
            ShowInput(row);
    });
    connect(prev, &QPushButton::clicked, this, [this] {
        if (currentInput_ > 0)
            ShowInput(currentInput_ - 1);
    });
    connect(next, &QPushButton::clicked, this, [this] {
        if (currentInput_ < 7)
            ShowInput(currentInput_ + 1);
    });

    auto* mid = new QVBoxLayout;
    input_id_ = new QLabel(p);
    input_id_->setObjectName("input_id");
    input_id_->setProperty("trKey", "");
    input_id_->setStyleSheet("font-size:15px;font-weight:bold;");
    mid->addWidget(input_id_);
    auto* ht = new QHBoxLayout;
    input_hardtype_label_ = named<QLabel>("input_hardtype_label", p);
    input_hardtype_ = new QComboBox(p);
    input_hardtype_->setObjectName("input_hardtype");
    for (int i = 0; i < 4; ++i)
        input_hardtype_->addItem(QString());
    ht->addWidget(input_hardtype_label_);
    ht->addWidget(input_hardtype_, 1);
    mid->addLayout(ht);
    // QComboBox sends activated only for a user's choice, so updateInputPanel can set the index
    // without writing back. The hard type goes into the configuration at once; the grid's cells
    // wait for pageToInput.
    connect(input_hardtype_, &QComboBox::activated, this, [this](int i) {
        cfg_.input.inputs[currentInput_].hardType = static_cast<uint8_t>(i);
        updateInputPanel();
    });

    auto* gridStack = new QStackedWidget(p);
    gridStack->setObjectName("inputgridstack");
    // The row numbers are the link between cells and fields: inputsToPage, pageToInput, copyInput
    // and pasteInput all address the rows by them, so moving a row means changing all four.
    wejscianew_ = new FormGrid("wejscianew", 7, p);
    wejscianew_->setSpec(0, CellSpec::text(FieldLimit{20, FieldEncoding::Utf8}));
    wejscianew_->setSpec(1, CellSpec::list(polarityKeys_));
    wejscianew_->setSpec(2, CellSpec::list(inputTypeKeys_));
    wejscianew_->setSpec(3, CellSpec::radio(timeUnitKeys_));
    const SpinRange ms = delayRange(0);
    wejscianew_->setSpec(4, CellSpec::spin(ms.min, ms.max, ms.step));
    wejscianew_->setSpec(5, CellSpec::spin(0, 10000));
    wejscianew_->setSpec(6, CellSpec::check());
    wejscianew_->setMinimumWidth(380);
    connect(wejscianew_, &FormGrid::edited, this, [this](int row) {
        // Only the name renames: edits of the other rows would overwrite a violation
        // text the user wrote with the name again.
        if (row == 0)
            renameInputLive();
        // The delay's range depends on its unit, so a new unit gives row 4 a new range. A unit
        // cell showing no entry counts as unit 0 here.
        if (row == 3) {
            const SpinRange r = delayRange(std::max(0, wejscianew_->index(3)));
            wejscianew_->setSpec(4, CellSpec::spin(r.min, r.max, r.step));
        }
    });
    analogsettingsedit_ = named<QPushButton>("analogsettingsedit", p);
    analogsettingsedit_->setMinimumHeight(80);
    connect(analogsettingsedit_, &QPushButton::clicked, this, [this] {
        emit analogSettingsAsked(currentAnalog_);
    });
    gridStack->addWidget(wejscianew_);
    gridStack->addWidget(analogsettingsedit_);
    mid->addWidget(gridStack, 1);
    auto* clip = new QHBoxLayout;
    auto* copyB = named<QPushButton>("copyinputbutton", p);
    auto* pasteB = named<QPushButton>("pasteinputbutton", p);
    clip->addWidget(copyB);
    clip->addWidget(pasteB);
    mid->addLayout(clip);
    connect(copyB, &QPushButton::clicked, this, [this] { copyInput(); });
    connect(pasteB, &QPushButton::clicked, this, [this] { pasteInput(); });
    lay->addLayout(mid, 2);

    auto* right = new QVBoxLayout;
    inViol_ = new NotifyEditor("inputs", "viol", p);
    inViol_->setObjectName("inputs_viol_box");
    inRest_ = new NotifyEditor("inputs", "rest", p);
    inRest_->setObjectName("inputs_rest_box");
    right->addWidget(inViol_);
    right->addWidget(inRest_);
    right->addStretch();
    lay->addLayout(right, 2);
}

// Works on currentInput_, so that must be set before the call. Only inputs 6 and 7 can be analog,
// and they become analog numbers 0 and 1: n = 7 gives 1. For the other inputs currentAnalog_ keeps
// its last value, which does no harm to the display because the grid is shown.
void InputsPage::updateInputPanel()
{
    const int n = currentInput_;
    const bool analogCapable = n >= 6;
    input_hardtype_->setVisible(analogCapable);
    input_hardtype_label_->setVisible(analogCapable);
    if (analogCapable)
        currentAnalog_ = n - 6;
    const uint8_t hard = cfg_.input.inputs[n].hardType;
    // A stored hard type above 3 selects no entry and stays stored until the user picks one.
    if (analogCapable)
        input_hardtype_->setCurrentIndex(hard < 4 ? hard : -1);
    // addWidget made the stack the grid's parent. The cast holds only while the grid sits directly
    // in that stack.
    auto* stack = static_cast<QStackedWidget*>(wejscianew_->parentWidget());
    // Hard types 2 and 3 replace the grid with the settings button, but only on inputs 6 and 7;
    // input 3 with hard type 2 still shows the grid.
    stack->setCurrentWidget(analogCapable && (hard == 2 || hard == 3) ? static_cast<QWidget*>(analogsettingsedit_)
                                                                      : wejscianew_);
}

void InputsPage::inputsToPage(int n)
{
    const InputEntry& in = cfg_.input.inputs[n];
    const QString name = toQString(fieldUtf8(in.name));
    wejscianew_->setText(0, name);
    wejscianew_->setIndex(1, in.polarity);
    wejscianew_->setIndex(2, in.type);
    wejscianew_->setIndex(3, in.delayUnit);
    // The range of the stored unit is set before the number, so the number meets its own unit's
    // limits and not those of the input shown before.
    const SpinRange r = delayRange(in.delayUnit);
    wejscianew_->setSpec(4, CellSpec::spin(r.min, r.max, r.step));
    wejscianew_->setNumber(4, in.delayTime);
    wejscianew_->setNumber(5, in.blockMinutes);
    wejscianew_->setChecked(6, in.userCannotBlock != 0);
    inViol_->NotifyToGrids(in.onViolation);
    inRest_->NotifyToGrids(in.onRestore);
    // The label reads as the input's line in the list, shown or renamed alike.
    input_id_->setText(toQString(inputListLine(n, toStdString(name))));
    // Selecting the row from code must not come back through currentRowChanged as if the user had
    // clicked it.
    listawejsc_->blockSignals(true);
    listawejsc_->setCurrentRow(n);
    listawejsc_->blockSignals(false);
    updateInputPanel();
}

// Writes the cells and both notification editors into input n, which must be the input the page
// shows. The cell editor is closed first, so no cell is read in the middle of an edit. The hard
// type is not written here, as the combo box has already stored it.
void InputsPage::pageToInput(int n)
{
    wejscianew_->closeCellEditor();
    InputEntry& in = cfg_.input.inputs[n];
    putUtf8(in.name, toStdString(wejscianew_->text(0)), 20);
    // A cell that shows no entry of its list ("????") keeps the stored value.
    if (wejscianew_->index(1) >= 0)
        in.polarity = static_cast<uint8_t>(wejscianew_->index(1));
    if (wejscianew_->index(2) >= 0)
        in.type = static_cast<uint16_t>(wejscianew_->index(2));
    if (wejscianew_->index(3) >= 0)
        in.delayUnit = static_cast<uint8_t>(wejscianew_->index(3));
    // Negative numbers are raised to 0 before the unsigned cast, which would turn -1 into
    // 4294967295.
    in.delayTime = static_cast<uint32_t>(std::max(0, wejscianew_->number(4)));
    in.blockMinutes = static_cast<uint16_t>(std::clamp(wejscianew_->number(5), 0, 10000));
    in.userCannotBlock = wejscianew_->checked(6) ? 1 : 0;
    inViol_->GridsToNotify(in.onViolation);
    inRest_->GridsToNotify(in.onRestore);
}

// The order matters: the cells are stored under the old number before currentInput_ changes,
// otherwise they would overwrite the input being opened. Numbers outside 0 to 7 are ignored.
void InputsPage::ShowInput(int n)
{
    if (n < 0 || n > 7)
        return;
    pageToInput(currentInput_);
    currentInput_ = n;
    inputsToPage(n);
}

// Replaces the violation message with one made from the name as it now stands in the grid.
void InputsPage::renameInputLive()
{
    showInputName();
    const int n = currentInput_;
    inViol_->setMessageText(toQString(violationTextFor(n, toStdString(wejscianew_->text(0)))));
}

// Takes the name from the grid and refreshes label, list line and listeners. The configuration
// gets the name only in pageToInput.
void InputsPage::showInputName()
{
    const int n = currentInput_;
    const std::string name = toStdString(wejscianew_->text(0));
    const QString line = toQString(inputListLine(n, name));
    input_id_->setText(line);
    listawejsc_->item(n)->setText(line);
    emit nameShown(n, toQString(name));
}

// Uses the stored names, not the grid's. Blocking silences only the list, so nameShown still goes
// out for all eight inputs.
void InputsPage::rebuildInputList()
{
    listawejsc_->blockSignals(true);
    for (int i = 0; i < 8; ++i) {
        const std::string name = fieldUtf8(cfg_.input.inputs[i].name);
        listawejsc_->item(i)->setText(toQString(inputListLine(i, name)));
        emit nameShown(i, toQString(name));
    }
    listawejsc_->blockSignals(false);
}

// Copies what the page shows, including edits not yet stored. The hard type and the tick in row 6
// are not taken. A polarity or type without a list entry is copied as it is, while such a delay
// unit becomes 0.
void InputsPage::copyInput()
{
    wejscianew_->closeCellEditor();
    InputClipboard c;
    c.name = toStdString(wejscianew_->text(0));
    c.polarity = wejscianew_->index(1);
    c.type = wejscianew_->index(2);
    c.delayUnit = std::max(0, wejscianew_->index(3));
    c.delayTime = static_cast<uint32_t>(std::max(0, wejscianew_->number(4)));
    c.blockMinutes = static_cast<uint16_t>(std::clamp(wejscianew_->number(5), 0, 10000));
    inViol_->GridsToNotify(c.onViolation);
    inRest_->GridsToNotify(c.onRestore);
    inputClipboard_ = c;
}

// Fills only the page; the configuration follows when pageToInput next runs. Row 6 and the hard
// type keep the target input's values, and an empty clipboard changes nothing.
void InputsPage::pasteInput()
{
    if (!inputClipboard_)
        return;
    const InputClipboard& c = *inputClipboard_;
    wejscianew_->closeCellEditor();
    wejscianew_->setText(0, toQString(c.name));
    wejscianew_->setIndex(1, c.polarity);
    wejscianew_->setIndex(2, c.type);
    wejscianew_->setIndex(3, c.delayUnit);
    const SpinRange r = delayRange(c.delayUnit);
    wejscianew_->setSpec(4, CellSpec::spin(r.min, r.max, r.step));
    wejscianew_->setNumber(4, c.delayTime);
    wejscianew_->setNumber(5, c.blockMinutes);
    inViol_->NotifyToGrids(c.onViolation);
    inRest_->NotifyToGrids(c.onRestore);
}

QWidget* InputsPage::analogPanel() const
{
    return analogsettingsedit_;
}

// Does not go through ShowInput, which would first store the cells still on the page over the
// configuration about to be shown.
void InputsPage::structsToPages()
{
    rebuildInputList();
    currentInput_ = 0;
    inputsToPage(0);
}

// Storing the shown input is enough, since ShowInput stores each input when the user leaves it.
void InputsPage::pagesToStructs()
{
    wejscianew_->closeCellEditor();
    pageToInput(currentInput_);
}

} // namespace arvel

// The window's pages in their stack, what tests and tool windows reach the first four
// by, and the two whole-configuration passes.
#include "tokno.h"
#include "pages/inputspage.h"
#include "pages/outputspage.h"
#include "pages/phonespage.h"
#include "pages/simpage.h"
#include "pages/widgetmaker.h"

#include "listwidth.h"
#include "formgrid.h"
#include "translate.h"

#include "model/heldrecords.h"

#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace arvel {

namespace {

QWidget* namedPage(const QString& name)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    return w;
}

} // namespace

void Tokno::buildPages()
{
    sim_ = new SimPage(cfg_, smsCenters_);
    phones_ = new PhonesPage(cfg_);
    inputs_ = new InputsPage(cfg_);
    outputs_ = new OutputsPage(cfg_);
    for (QWidget* p : std::initializer_list<QWidget*>{sim_, phones_, inputs_, outputs_})
        stack_->addWidget(p);
    connect(phones_, &PhonesPage::phoneRowSelected, this, [this](int row) {
        if (onPhoneRowSelected)
            onPhoneRowSelected(row);
    });
    connect(phones_, &PhonesPage::saveListToModule, this, [this] { savelisttodevicebuttonClick(); });
    connect(phones_, &PhonesPage::readListFromModule, this, [this] { readphonesbuttonClick(); });
    connect(phones_, &PhonesPage::clearListAsked, this, [this] { clearClick(); });
    connect(phones_, &PhonesPage::exportListAsked, this, [this] { csveksportClick(); });
    connect(phones_, &PhonesPage::importListAsked, this, [this] { csvimportClick(); });
    connect(phones_, &PhonesPage::findInListAsked, this, [this] { searchbuttonClick(); });
    connect(inputs_, &InputsPage::analogSettingsAsked, this, [this](int analog) {
        if (openAnalogWindow)
            openAnalogWindow(analog);
    });
    // The online page names the inputs and outputs as their pages do.
    connect(inputs_, &InputsPage::nameShown, this, [this](int n, const QString& name) {
        if (online_wejscia_)
            setCellText(online_wejscia_, n, 1, name);
    });
    connect(outputs_, &OutputsPage::nameShown, this, [this](int n, const QString& name) {
        if (online_wyjscia_)
            setCellText(online_wyjscia_, n, 1, name);
    });
    languageHooks.push_back([this] { outputs_->fitToLanguage(); });
    // Pages whose editing comes with later work: present under their final names.
    for (const char* name : {"timerypage", "commpage", "optionspage", "temppage", "lppage", "eventspage",
                             "temperaturelogpage", "emptypage"}) {
        auto* p = namedPage(name);
        auto* lay = new QVBoxLayout(p);
        if (QString(name) == "emptypage") {
            // "Termostaty pokojowe" has no page: its settings are made on the thermostats.
            auto* note = named<QLabel>("thermostats_note", p);
            note->setWordWrap(true);
            lay->addWidget(note);
            lay->addStretch();
        }
        stack_->addWidget(p);
    }
    stack_->addWidget(buildOnlinePage());
    // The page list keeps its width unless a language's page names need more.
    languageHooks.push_back([this] {
        zakladki_->setMinimumWidth(0);
        zakladki_->setMaximumWidth(QWIDGETSIZE_MAX);
        fitWidthToItems(zakladki_, 250);
        zakladki_->setFixedWidth(zakladki_->minimumWidth());
    });
}

// ---- whole-configuration passes ---------------------------------------------------

void Tokno::PagesToStructs()
{
    sim_->pagesToStructs();
    inputs_->pagesToStructs();
    outputs_->pagesToStructs();
    phones_->pagesToStructs();
    for (auto& c : converters_)
        if (c.pagesToStructs)
            c.pagesToStructs();
    // The input kind of inputs 7 and 8 travels to the module in the analog records too.
    cfg_.aninp.entries[0].inputKind = cfg_.input.inputs[6].hardType;
    cfg_.aninp.entries[1].inputKind = cfg_.input.inputs[7].hardType;
    if (!heldStored_.empty())
        keepUntouchedFields(cfg_, heldStored_, heldShown_);
}

namespace {
// Collecting the pages only to learn what they give back untouched: nothing is asked or told.
class SilentPrompter : public Prompter {
public:
    bool question(QWidget*, const QString&, const QString&) override { return false; }
    bool questionWithList(QWidget*, const QString&, const QString&, const QString&, const QStringList&,
                          const QString&) override
    {
        return false;
    }
    void error(QWidget*, const QString&, const QString&) override {}
    void information(QWidget*, const QString&, const QString&) override {}
    SaveAnswer askSave(QWidget*, const QString&, const QString&) override { return SaveAnswer::Cancel; }
    bool errorOkCancel(QWidget*, const QString&, const QString&) override { return false; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString askText(QWidget*, const QString&, const QString&) override { return {}; }
};
} // namespace

void Tokno::holdShownRecords()
{
    const RecordSnapshot stored = snapshotRecords(cfg_);
    dropHeldRecords();
    {
        std::shared_ptr<Prompter> prompter = std::exchange(prompter_, std::make_shared<SilentPrompter>());
        auto hook = std::exchange(beepHook, [](BeepKind) {});
        PagesToStructs();
        prompter_ = std::move(prompter);
        beepHook = std::move(hook);
    }
    heldShown_ = snapshotRecords(cfg_);
    restoreRecords(cfg_, stored);
    heldStored_ = stored;
}

void Tokno::dropHeldRecords()
{
    heldStored_ = {};
    heldShown_ = {};
}

void Tokno::StructsToPages()
{
    sim_->structsToPages();
    for (auto& o : cfg_.out.outputs)
        o.clipPhones &= 0x01FF;
    phones_->structsToPages();
    for (auto& c : converters_)
        if (c.structsToPages)
            c.structsToPages();
    inputs_->structsToPages();
    outputs_->structsToPages();
    ScreenToEditorNumbering(cfg_.screen);
    // What the pages give back untouched is known now: fields the user leaves alone
    // keep their stored bytes, whatever the controls can show.
    holdShownRecords();
    // The logic page keeps the rules it shows and stores them again with PagesToStructs.
    cfg_.logBin.ruleCount = 0;
}

// ---- what tests and tool windows reach the first four pages by ------------------------

void Tokno::ShowInput(int n) { inputs_->ShowInput(n); }
void Tokno::ShowOutput(int n) { outputs_->ShowOutput(n); }
int Tokno::currentInput() const { return inputs_->currentInput(); }
int Tokno::currentOutput() const { return outputs_->currentOutput(); }
int Tokno::currentAnalog() const { return inputs_->currentAnalog(); }
void Tokno::showInputName() { inputs_->showInputName(); }
void Tokno::copyInput() { inputs_->copyInput(); }
void Tokno::pasteInput() { inputs_->pasteInput(); }
FormGrid* Tokno::inputGrid() const { return inputs_->grid(); }
FormGrid* Tokno::outputGrid() const { return outputs_->grid(); }
NotifyEditor* Tokno::inputViolation() const { return inputs_->violation(); }
NotifyEditor* Tokno::inputRestore() const { return inputs_->restore(); }
NotifyEditor* Tokno::outputOn() const { return outputs_->on(); }
NotifyEditor* Tokno::outputOff() const { return outputs_->off(); }
QListWidget* Tokno::inputList() const { return inputs_->list(); }
QListWidget* Tokno::outputList() const { return outputs_->list(); }
QLabel* Tokno::inputLabel() const { return inputs_->label(); }
QLabel* Tokno::outputLabel() const { return outputs_->label(); }
QComboBox* Tokno::inputHardType() const { return inputs_->hardType(); }
QWidget* Tokno::analogPanel() const { return inputs_->analogPanel(); }
QTableWidget* Tokno::clipGrid() const { return outputs_->clipGrid(); }
QListWidget* Tokno::controlSourceList() const { return outputs_->controlSourceList(); }
QCheckBox* Tokno::clipByTimerBox() const { return outputs_->clipByTimerBox(); }
QTableWidget* Tokno::arvelPhones() const { return phones_->arvelPhones(); }
QTableWidget* Tokno::plexaPhones() const { return phones_->plexaPhones(); }
QTableWidget* Tokno::plexaEmails() const { return phones_->plexaEmails(); }
RowButtons* Tokno::plexaRowButtons() const { return phones_->plexaRowButtons(); }
QLineEdit* Tokno::serviceNumber(int i) const { return phones_->serviceNumber(i); }
QPlainTextEdit* Tokno::notesMemo() const { return phones_->notesMemo(); }
QWidget* Tokno::arvelPhonePage() const { return phones_->arvelPhonePage(); }
QWidget* Tokno::plexaPhonePage() const { return phones_->plexaPhonePage(); }
QLineEdit* Tokno::pinEdit() const { return sim_->pinEdit(); }
QLineEdit* Tokno::smsCenterEdit() const { return sim_->smsCenterEdit(); }
QComboBox* Tokno::operatorList() const { return sim_->operatorList(); }
QLineEdit* Tokno::modemNumberEdit() const { return sim_->modemNumberEdit(); }

} // namespace arvel

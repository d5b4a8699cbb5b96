// The window's pages in their stack, and the two whole-configuration passes.
#include "tokno.h"
#include "pages/widgetmaker.h"

#include "listwidth.h"
#include "formgrid.h"

#include "config/heldrecords.h"

#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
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
    stack_->addWidget(buildSimPage());
    stack_->addWidget(buildNumbersPage());
    stack_->addWidget(buildInputsPage());
    stack_->addWidget(buildOutputsPage());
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
    wejscianew_->closeCellEditor();
    newwyjscia_->closeCellEditor();
    pageToSim();
    pageToInput(currentInput_);
    pageToOutput(currentOutput_);
    if (cfg_.boardType == BoardPlexa)
        pageToPlexaEmails();
    else
        pageToArvelPhones();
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
    simToPage();
    for (auto& o : cfg_.out.outputs)
        o.clipPhones &= 0x01FF;
    arvelPhonesToPage();
    plexaEmailsToPage();
    for (auto& c : converters_)
        if (c.structsToPages)
            c.structsToPages();
    rebuildInputList();
    rebuildOutputList();
    currentInput_ = 0;
    currentOutput_ = 0;
    inputsToPage(0);
    outputsToPage(0);
    ScreenToEditorNumbering(cfg_.screen);
    // What the pages give back untouched is known now: fields the user leaves alone
    // keep their stored bytes, whatever the controls can show.
    holdShownRecords();
    // The logic page keeps the rules it shows and stores them again with PagesToStructs.
    cfg_.logBin.ruleCount = 0;
}

} // namespace arvel
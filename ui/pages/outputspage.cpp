// The output page: the list, the shown output's grid, control sources, CLIP telephones
// and notifications.
#include "outputspage.h"
#include "widgetmaker.h"

#include "ui/fieldlimit.h"
#include "ui/formgrid.h"
#include "ui/listwidth.h"
#include "ui/notifyeditor.h"
#include "rules/pagerules.h"
#include "ui/translate.h"

#include "model/board.h"
#include "model/recordtext.h"
#include "qt/qtstring.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace arvel {

OutputsPage::OutputsPage(Configuration& cfg, QWidget* parent)
    : QWidget(parent),
      cfg_(cfg),
      outPolarityKeys_(choiceKeys("OutStruct.outputs.polarity")),
      outModeKeys_(choiceKeys("OutStruct.outputs.mode"))
{
    setObjectName("wyjsciapage");
    auto* p = this;
    auto* lay = new QHBoxLayout(p);

    auto* left = new QVBoxLayout;
    left->addWidget(named<QLabel>("listawyjsc_label", p));
    listawyjsc_ = new QListWidget(p);
    listawyjsc_->setObjectName("listawyjsc");
    for (int i = 0; i < 4; ++i)
        listawyjsc_->addItem(QString());
    // Four outputs need little height: the control sources fill the column below them, so
    // that the page fits a laptop screen without scrolling sideways.
    listawyjsc_->setMaximumHeight(4 * 24 + 8);
    left->addWidget(listawyjsc_);
    auto* nav = new QHBoxLayout;
    auto* up = named<QPushButton>("outsup", p);
    auto* down = named<QPushButton>("outsdown", p);
    nav->addWidget(up);
    nav->addWidget(down);
    left->addLayout(nav);
    left->addWidget(named<QLabel>("newoutcheck_label", p));
    newoutcheck_ = new QListWidget(p);
    newoutcheck_->setObjectName("newoutcheck");
    for (int i = 0; i < 21; ++i) {
        auto* it = new QListWidgetItem(newoutcheck_);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    left->addWidget(newoutcheck_, 1);
    lay->addLayout(left, 1);
    connect(listawyjsc_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != currentOutput_)
            ShowOutput(row);
    });
    connect(up, &QPushButton::clicked, this, [this] {
        if (currentOutput_ > 0)
            ShowOutput(currentOutput_ - 1);
    });
    connect(down, &QPushButton::clicked, this, [this] {
        if (currentOutput_ < 3)
            ShowOutput(currentOutput_ + 1);
    });

    auto* mid = new QVBoxLayout;
    panelwyjscia_ = new QLabel(p);
    panelwyjscia_->setObjectName("panelwyjscia");
    panelwyjscia_->setProperty("trKey", "");
    panelwyjscia_->setStyleSheet("font-size:15px;font-weight:bold;");
    mid->addWidget(panelwyjscia_);
    newwyjscia_ = new FormGrid("newwyjscia", 10, p);
    newwyjscia_->setSpec(0, CellSpec::text(FieldLimit{20, FieldEncoding::Utf8}));
    newwyjscia_->setSpec(1, CellSpec::list(outPolarityKeys_));
    newwyjscia_->setSpec(2, CellSpec::list(outModeKeys_));
    newwyjscia_->setSpec(3, CellSpec::spin(0, 16777215));
    newwyjscia_->setSpec(4, CellSpec::text(20));
    newwyjscia_->setSpec(5, CellSpec::text(20));
    newwyjscia_->setSpec(6, CellSpec::check());
    newwyjscia_->setSpec(7, CellSpec::text(4));
    newwyjscia_->setSpec(8, CellSpec::text(4));
    newwyjscia_->setSpec(9, CellSpec::check());
    newwyjscia_->setOutOfRangeText(1, QString());
    newwyjscia_->setOutOfRangeText(2, QString());
    newwyjscia_->item(0, 0)->setForeground(Qt::white);
    newwyjscia_->item(0, 0)->setBackground(QColor(0, 0, 160));
    newwyjscia_->setMinimumWidth(380);
    connect(newwyjscia_, &FormGrid::edited, this, [this](int row) {
        if (row == 0)
            renameOutputLive();
    });
    mid->addWidget(newwyjscia_, 1);

    auto* clipBox = new QGroupBox(p);
    clipBox->setObjectName("telclipgroup");
    auto* cl = new QVBoxLayout(clipBox);
    telclip_ = new QTableWidget(1, 9, clipBox);
    telclip_->setObjectName("telclip");
    telclip_->verticalHeader()->hide();
    telclip_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    telclip_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    telclip_->setSelectionMode(QAbstractItemView::NoSelection);
    for (int k = 0; k < 9; ++k)
        setCellChecked(telclip_, 0, k, false);
    telclip_->setHorizontalHeaderItem(8, new QTableWidgetItem);
    telclip_->horizontalHeader()->setSectionResizeMode(8, QHeaderView::ResizeToContents);
    telclip_->setFixedHeight(60);
    cl->addWidget(telclip_);
    outtimer1check_ = new QCheckBox(clipBox);
    outtimer1check_->setObjectName("outtimer1check");
    cl->addWidget(outtimer1check_);
    mid->addWidget(clipBox);
    lay->addLayout(mid, 2);

    auto* right = new QVBoxLayout;
    outOn_ = new NotifyEditor("outputs", "on", p);
    outOn_->setObjectName("outputs_on_box");
    outOff_ = new NotifyEditor("outputs", "off", p);
    outOff_->setObjectName("outputs_off_box");
    right->addWidget(outOn_);
    right->addWidget(outOff_);
    right->addStretch();
    lay->addLayout(right, 2);
}

void OutputsPage::fitToLanguage()
{
    // As wide as its longest caption in the language shown, so that no source is cut.
    fitWidthToItems(newoutcheck_);
}

void OutputsPage::outputsToPage(int n)
{
    const OutEntry& o = cfg_.out.outputs[n];
    const QString name = toQString(fieldUtf8(o.name));
    newwyjscia_->setText(0, name);
    newwyjscia_->setIndex(1, o.polarity);
    newwyjscia_->setIndex(2, o.mode);
    newwyjscia_->setNumber(3, o.onTime);
    newwyjscia_->setText(4, toQString(fieldAnsi(o.smsOnText)));
    newwyjscia_->setText(5, toQString(fieldAnsi(o.smsOffText)));
    newwyjscia_->setChecked(6, o.smsCodeRequired != 0);
    newwyjscia_->setText(7, toQString(fieldAnsi(o.dtmfOn)));
    newwyjscia_->setText(8, toQString(fieldAnsi(o.dtmfOff)));
    newwyjscia_->setChecked(9, o.confirmClipBySms != 0);
    for (int k = 0; k < 9; ++k)
        setCellChecked(telclip_, 0, k, (o.clipPhones >> k) & 1);
    for (int i = 0; i < 21; ++i)
        newoutcheck_->item(i)->setCheckState((o.controlSources >> i) & 1 ? Qt::Checked : Qt::Unchecked);
    outtimer1check_->setChecked(o.clipByTimer1 != 0);
    outOn_->NotifyToGrids(o.onSwitchOn);
    outOff_->NotifyToGrids(o.onSwitchOff);
    panelwyjscia_->setText(toQString(outputListLine(n, toStdString(name))));
    listawyjsc_->blockSignals(true);
    listawyjsc_->setCurrentRow(n);
    listawyjsc_->blockSignals(false);
}

void OutputsPage::pageToOutput(int n)
{
    newwyjscia_->closeCellEditor();
    OutEntry& o = cfg_.out.outputs[n];
    putUtf8(o.name, toStdString(newwyjscia_->text(0)), 20);
    if (newwyjscia_->index(1) >= 0)
        o.polarity = static_cast<uint8_t>(newwyjscia_->index(1));
    if (newwyjscia_->index(2) >= 0)
        o.mode = static_cast<uint8_t>(newwyjscia_->index(2));
    o.onTime = std::clamp(newwyjscia_->number(3), 0, 16777215);
    putAnsi(o.smsOnText, toStdString(newwyjscia_->text(4)), 20);
    putAnsi(o.smsOffText, toStdString(newwyjscia_->text(5)), 20);
    o.smsCodeRequired = newwyjscia_->checked(6) ? 1 : 0;
    putAnsi(o.dtmfOn, toStdString(newwyjscia_->text(7)), 4);
    putAnsi(o.dtmfOff, toStdString(newwyjscia_->text(8)), 4);
    o.confirmClipBySms = newwyjscia_->checked(9) ? 1 : 0;
    uint16_t clip = 0;
    for (int k = 0; k < 9; ++k)
        if (cellChecked(telclip_, 0, k))
            clip |= static_cast<uint16_t>(1u << k);
    o.clipPhones = clip;
    uint32_t sources = 0;
    for (int i = 0; i < 21; ++i)
        if (newoutcheck_->item(i)->checkState() == Qt::Checked)
            sources |= 1u << i;
    o.controlSources = sources;
    o.clipByTimer1 = outtimer1check_->isChecked() ? 1 : 0;
    outOn_->GridsToNotify(o.onSwitchOn);
    outOff_->GridsToNotify(o.onSwitchOff);
}

void OutputsPage::ShowOutput(int n)
{
    if (n < 0 || n > 3)
        return;
    pageToOutput(currentOutput_);
    currentOutput_ = n;
    outputsToPage(n);
}

void OutputsPage::renameOutputLive()
{
    const int n = currentOutput_;
    const std::string name = toStdString(newwyjscia_->text(0));
    const QString line = toQString(outputListLine(n, name));
    panelwyjscia_->setText(line);
    listawyjsc_->item(n)->setText(line);
    emit nameShown(n, toQString(name));
}

void OutputsPage::rebuildOutputList()
{
    listawyjsc_->blockSignals(true);
    for (int i = 0; i < 4; ++i) {
        const std::string name = fieldUtf8(cfg_.out.outputs[i].name);
        listawyjsc_->item(i)->setText(toQString(outputListLine(i, name)));
        emit nameShown(i, toQString(name));
    }
    listawyjsc_->blockSignals(false);
}

void OutputsPage::structsToPages()
{
    rebuildOutputList();
    currentOutput_ = 0;
    outputsToPage(0);
}

void OutputsPage::pagesToStructs()
{
    newwyjscia_->closeCellEditor();
    pageToOutput(currentOutput_);
}

void OutputsPage::setBoard(int board)
{
    const bool groups = boardOf(board).groups;
    for (int k = 0; k < 8; ++k) {
        auto* h = telclip_->horizontalHeaderItem(k);
        if (!h) {
            h = new QTableWidgetItem;
            telclip_->setHorizontalHeaderItem(k, h);
        }
        h->setText(groups ? QString(QChar('a' + k)) : QString::number(k + 1));
    }
}

} // namespace arvel

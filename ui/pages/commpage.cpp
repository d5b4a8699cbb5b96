// The communication page: its parts, the test tab with the time and counter grids,
// the system event bar and the two whole-configuration passes. The access,
// monitoring and e-mail tabs are in commpage_net.cpp.
#include "commpage.h"
#include "ui/listwidth.h"
#include "commpage_parts.h"

#include "ui/fieldlimit.h"
#include "ui/tokno.h"
#include "ui/translate.h"
#include "ui/windows/sendreqwindow.h"

#include "model/recordtext.h"
#include "qt/qtstring.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace arvel {

// ---- parts -------------------------------------------------------------------

RadioGroup::RadioGroup(const QString& name, int choices, QWidget* parent) : QGroupBox(parent)
{
    setObjectName(name);
    auto* lay = new QGridLayout(this);
    group_ = new QButtonGroup(this);
    for (int i = 0; i < choices; ++i) {
        auto* b = new QRadioButton(this);
        // The group's name is the stem of its buttons' names and translation keys: for "radiotest"
        // the first button is radiotest_0 with the key radiotest.0. Renaming a group therefore
        // changes its keys too.
        b->setObjectName(name + "_" + QString::number(i));
        b->setProperty("trKey", name + "." + QString::number(i));
        // The button's id equals its row, so index() and setIndex() work directly in the values
        // the configuration stores.
        group_->addButton(b, i);
        lay->addWidget(b, i, 0);
    }
    // With the buttons in column 0 the column count is 1, so the stretch goes to column 1, the
    // free space beside the buttons where a caller may add controls.
    lay->setColumnStretch(lay->columnCount(), 1);
    // idClicked follows the user's clicks, not setChecked(). A caller of setIndex() must therefore
    // refresh whatever depends on the choice itself, as testToPage() does with
    // showIntervalControls().
    connect(group_, &QButtonGroup::idClicked, this, &RadioGroup::chosen);
}

// Lets a page put controls beside the radio buttons. The cast is unchecked and holds because the
// constructor installs a QGridLayout; another kind of layout there would break it.
QGridLayout* RadioGroup::grid() const
{
    return static_cast<QGridLayout*>(layout());
}

// Gives -1 when no button is checked, which pageToTest() takes as "keep what is stored".
int RadioGroup::index() const
{
    return group_->checkedId();
}

void RadioGroup::setIndex(int index)
{
    if (QAbstractButton* b = group_->button(index)) {
        b->setChecked(true);
        return;
    }
    // A stored value outside the choices shows no choice.
    group_->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, hence the exclusivity is
    // lifted for the loop and restored after it.
    for (QAbstractButton* b : group_->buttons())
        b->setChecked(false);
    group_->setExclusive(true);
}

FoldPanel::FoldPanel(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name + "_panel");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    header_ = new QToolButton(this);
    header_->setObjectName(name);
    header_->setCheckable(true);
    header_->setChecked(true);
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setArrowType(Qt::DownArrow);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header_->setStyleSheet("QToolButton { font-weight: bold; text-align: left; padding: 3px; }");
    auto* frame = new QFrame(this);
    frame->setObjectName(name + "_content");
    frame->setFrameShape(QFrame::StyledPanel);
    content_ = frame;
    lay->addWidget(header_);
    lay->addWidget(content_);
    // Connected after the header was checked above, so building the panel does not run
    // setFolded(); the content simply starts open.
    connect(header_, &QToolButton::toggled, this, [this](bool open) { setFolded(!open); });
}

// Serves both the header's click and calls from code, so it brings content, arrow and check state
// into line whichever of them started the change.
void FoldPanel::setFolded(bool folded)
{
    content_->setHidden(folded);
    header_->setArrowType(folded ? Qt::RightArrow : Qt::DownArrow);
    // setChecked() would emit toggled and enter this method again. The earlier blocking state is
    // put back rather than simply cleared, in case the caller had blocked the header itself.
    const bool blocked = header_->blockSignals(true);
    header_->setChecked(!folded);
    header_->blockSignals(blocked);
}

bool FoldPanel::folded() const
{
    // isHidden() tells whether the content itself was hidden. isVisible() would also be false
    // while the panel merely sits on a tab that is not in front, and an open panel would count as
    // folded.
    return content_->isHidden();
}

// The mask has one star for each character, so a value of five characters shows as five stars and
// an empty one as nothing.
QString SecretRowDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    return shown_ ? GridDelegate::displayText(value, locale) : QString(value.toString().size(), QChar('*'));
}

QWidget* SecretRowDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    QWidget* e = GridDelegate::createEditor(parent, option, index);
    // An editor that is not a line edit has no echo mode and is passed on as the base class made
    // it.
    if (auto* line = qobject_cast<QLineEdit*>(e))
        line->setEchoMode(shown_ ? QLineEdit::Normal : QLineEdit::Password);
    return e;
}

// The flag alone is read only when an editor is created or a cell is painted. An editor already
// open is therefore switched here, and the viewport is repainted so that displayText() is asked
// again.
void SecretRowDelegate::setShown(bool shown, QAbstractItemView* view)
{
    shown_ = shown;
    if (auto* line = qobject_cast<QLineEdit*>(openEditor()))
        line->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    view->viewport()->update();
}

// Makes a text cell whose filter drops unwanted characters and then fits the rest to the field. A
// null `keep` lets every character through. With isAsciiAlnum, "ab-12" becomes "ab12" before its
// length is considered.
CellSpec fieldCell(int bytes, bool (*keep)(QChar))
{
    CellSpec s = CellSpec::text(bytes);
    const FieldLimit limit{bytes, FieldEncoding::Ansi};
    // The limit and the function pointer are captured by value because the filter lives on in the
    // cell specification after this function has returned.
    s.filter = [limit, keep](const QString& typed) {
        QString kept;
        if (keep) {
            for (QChar c : typed)
                if (keep(c))
                    kept += c;
        } else {
            kept = typed;
        }
        return fitToField(kept, limit);
    };
    return s;
}

namespace commparts {

// Compares with plain ranges on purpose: QChar::isLetterOrNumber() would also accept letters such
// as "ą".
bool isAsciiAlnum(QChar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

QLabel* caption(const QString& name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

QSpinBox* spinBox(const QString& name, int min, int max, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(min, max);
    return s;
}

QCheckBox* checkBox(const QString& name, QWidget* parent)
{
    auto* c = new QCheckBox(parent);
    c->setObjectName(name);
    return c;
}

// The entries are added without text, but their number already matters: an entry's index is the
// stored value, so a list of five can show 0 to 4.
QComboBox* choiceList(const QString& name, int count, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    for (int i = 0; i < count; ++i)
        c->addItem(QString());
    return c;
}

QTimeEdit* timeEdit(const QString& name, QWidget* parent)
{
    auto* t = new QTimeEdit(parent);
    t->setObjectName(name);
    t->setDisplayFormat("HH:mm");
    return t;
}

// An hour or minute that is no time of day shows as 00:00. This happens in normal use:
// testToPage() passes the interval's hours here too, and 100 hours is a valid interval but not a
// valid QTime.
void setTime(QTimeEdit* edit, int hour, int minute)
{
    const QTime t(hour, minute);
    edit->setTime(t.isValid() ? t : QTime(0, 0));
}

// A value outside the list selects nothing (-1) instead of a wrong entry. Code that reads the list
// back must check for -1 before it casts the index to an unsigned field.
void setChoice(QComboBox* c, int stored)
{
    c->setCurrentIndex(stored >= 0 && stored < c->count() ? stored : -1);
}

QTableWidget* tickRow(const QString& name, int columns, QWidget* parent)
{
    auto* t = new QTableWidget(1, columns, parent);
    t->setObjectName(name);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    t->horizontalHeader()->setMinimumSectionSize(24);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    for (int k = 0; k < columns; ++k) {
        // Every column gets a header item at once, so callers can write
        // horizontalHeaderItem(k)->setText() without a null check, as setBoard() does.
        t->setHorizontalHeaderItem(k, new QTableWidgetItem);
        setCellChecked(t, 0, k, false);
    }
    t->setFixedHeight(t->horizontalHeader()->sizeHint().height() + 30);
    return t;
}

// Column k is bit k: ticks in columns 0 and 3 give 1 + 8 = 9. The row must not have more than 32
// columns, or the shift would leave the 32-bit value.
uint32_t tickBits(const QTableWidget* t)
{
    uint32_t v = 0;
    for (int k = 0; k < t->columnCount(); ++k)
        if (cellChecked(t, 0, k))
            v |= 1u << k;
    return v;
}

// The reverse of tickBits(). Only bits that have a column are shown; a bit beyond the last column
// has no cell to appear in.
void setTickBits(QTableWidget* t, uint32_t bits)
{
    for (int k = 0; k < t->columnCount(); ++k)
        setCellChecked(t, 0, k, (bits >> k) & 1);
}

QListWidget* checkList(const QString& name, int count, QWidget* parent)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    for (int i = 0; i < count; ++i) {
        // Constructing the item with the list as its parent also appends it, so no addItem() call
        // is needed. Its flags leave out selection: a row can be ticked but not highlighted.
        auto* it = new QListWidgetItem(l);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    return l;
}

// Entry i is bit i, so the order of the list is part of the stored format. Entries 0 and 17 ticked
// give 1 + 131072 = 131073.
uint32_t checkedBits(const QListWidget* l)
{
    uint32_t v = 0;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->checkState() == Qt::Checked)
            v |= 1u << i;
    return v;
}

void setCheckedBits(QListWidget* l, uint32_t bits)
{
    for (int i = 0; i < l->count(); ++i)
        l->item(i)->setCheckState((bits >> i) & 1 ? Qt::Checked : Qt::Unchecked);
}

// Fixes the height to the rows as they are now, so call it once the rows exist. Three rows of 24
// pixels under a hidden header give 4 + 72 = 76. The header adds its size hint, which is available
// before the table has been laid out.
void fitGridHeight(QTableWidget* t)
{
    int h = 4;
    for (int r = 0; r < t->rowCount(); ++r)
        h += t->rowHeight(r);
    if (t->horizontalHeader()->isVisible())
        h += t->horizontalHeader()->sizeHint().height();
    t->setFixedHeight(h);
}

} // namespace commparts

using namespace commparts;

namespace {

// The system event buttons and the notification each edits.
struct EventButton {
    // Must equal the button's object name, because the buttons are found again by it through
    // findChild().
    const char* name;
    // A pointer to member, not an address: it is applied to w_.config().evnt at each use, so the
    // table itself refers to no particular configuration.
    NotifyStruct EvntStruct::*field;
};
// eventRecord() and markEventButtons() both work from this table. A button whose name is not
// listed opens nothing and is never made bold. The names do not always match the record:
// evt_dclost_button edits acLost and env_dcrestore_button edits acRestored.
constexpr EventButton kEventButtons[] = {
    {"env_akufailstart_button", &EvntStruct::batteryFailStart},
    {"env_akufailend_button", &EvntStruct::batteryFailEnd},
    {"evt_dclost_button", &EvntStruct::acLost},
    {"env_dcrestore_button", &EvntStruct::acRestored},
    {"evt_lowdcstart_button", &EvntStruct::lowDcStart},
    {"evt_lowdcend_button", &EvntStruct::lowDcEnd},
    {"alarmstart", &EvntStruct::alarmStart},
    {"alarmend", &EvntStruct::alarmEnd},
};

constexpr uint8_t kBatteryTestBit = 0x80;   // flagsA: dynamic battery test
constexpr uint8_t kNoAcInputBit = 0x20;     // flagsB: FAC input inactive
// One bit of stateSms belongs to each entry, so this may not exceed 32.
constexpr uint32_t kStateSmsEntries = 18;

} // namespace

// ---- page ----------------------------------------------------------------------

CommPage::CommPage(Tokno& w, QWidget* parent) : QTabWidget(parent), w_(w)
{
    setObjectName("commtabs");
    // The tabs are added untitled; retranslateTabs() at the end gives them their titles. It must
    // stay last, since it uses statesms_, which buildTestsTab() creates.
    addTab(buildTestsTab(), QString());
    addTab(buildEventsTab(), QString());
    addTab(buildAccessTab(), QString());
    addTab(buildMonitoringTab(), QString());
    addTab(buildEmailTab(), QString());
    retranslateTabs();
}

void CommPage::retranslateTabs()
{
    // The width is measured from the texts the items hold at this moment, so after a language
    // change they must be translated before this is called.
    fitWidthToItems(statesms_);
    if (accessNoteBuild_)
        accessNoteText_->setText(accessNoteBuild_());
    // Each tab page's object name is also the translation key of its title, for example
    // commtab_tests.
    for (int i = 0; i < count(); ++i)
        setTabText(i, T(widget(i)->objectName()));
}

// ---- tests, times and counters ---------------------------------------------------

QWidget* CommPage::buildTestsTab()
{
    // Created without a parent because addTab() in the constructor takes ownership of the returned
    // page.
    auto* p = new QWidget;
    p->setObjectName("commtab_tests");
    auto* lay = new QHBoxLayout(p);

    auto* left = new QVBoxLayout;
    radiotest_ = new RadioGroup("radiotest", 5, p);
    left->addWidget(radiotest_);

    testinterval_ = new RadioGroup("testinterval", 3, p);
    // RadioGroup fills column 0 with choice i in row i. The hours and minutes go beside choice 0
    // and the time of day beside choice 1.
    auto* ig = testinterval_->grid();
    testhour_ = spinBox("testhour", 0, 168, testinterval_);
    testminute_ = spinBox("testminute", 0, 59, testinterval_);
    testhourLabel_ = caption("testhour_label", testinterval_);
    testminuteLabel_ = caption("testminute_label", testinterval_);
    auto* every = new QHBoxLayout;
    every->addWidget(testhour_);
    every->addWidget(testhourLabel_);
    every->addWidget(testminute_);
    every->addWidget(testminuteLabel_);
    every->addStretch();
    ig->addLayout(every, 0, 1);
    testtime_ = timeEdit("testtime", testinterval_);
    ig->addWidget(testtime_, 1, 1, Qt::AlignLeft);
    // The last choice has nothing beside it; its long caption need not widen the first column.
    QWidget* byTimer = ig->itemAtPosition(2, 0)->widget();
    // The button is taken out of its single cell and put back spanning both columns. Its id in the
    // button group is untouched by this, so it still stands for choice 2.
    ig->removeWidget(byTimer);
    ig->addWidget(byTimer, 2, 0, 1, 2);
    connect(testinterval_, &RadioGroup::chosen, this, [this] { showIntervalControls(); });
    left->addWidget(testinterval_);

    auto* recipients = new QGroupBox(p);
    recipients->setObjectName("testmaskgroup");
    auto* rl = new QVBoxLayout(recipients);
    testmask_ = tickRow("testmask", 8, recipients);
    rl->addWidget(testmask_);
    auto* smsRow = new QFormLayout;
    testsms_ = new QLineEdit(recipients);
    testsms_->setObjectName("testsms");
    // The same 20 bytes that pageToTest() gives to putAnsi(); the two limits have to change
    // together.
    limitEdit(testsms_, {20, FieldEncoding::Ansi});
    smsRow->addRow(caption("testsms_label", recipients), testsms_);
    rl->addLayout(smsRow);
    left->addWidget(recipients);

    auto* keyFobs = new QGroupBox(p);
    keyFobs->setObjectName("keyfobgroup");
    auto* kl = new QFormLayout(keyFobs);
    armKeyfob_ = choiceList("armKeyfob", 5, keyFobs);
    // Both key fob lists share one translation key because they offer the same buttons; their
    // object names still differ.
    armKeyfob_->setProperty("trKey", "keyfobbutton");
    disarmKeyfob_ = choiceList("disarmKeyfob", 5, keyFobs);
    disarmKeyfob_->setProperty("trKey", "keyfobbutton");
    kl->addRow(caption("armKeyfob_label", keyFobs), armKeyfob_);
    kl->addRow(caption("disarmKeyfob_label", keyFobs), disarmKeyfob_);
    echoDestCombo_ = choiceList("echoDestCombo", 9, keyFobs);
    echoDestLabel_ = caption("echoDestCombo_label", keyFobs);
    kl->addRow(echoDestLabel_, echoDestCombo_);
    armGroupLabel_ = caption("armGroupControl_label", keyFobs);
    // Nine columns: 0 to 7 are the groups a to h and column 8 is "any". That last tick is bit 8,
    // value 256, which is why armGroups is written as 16 bits.
    armGroupControl_ = tickRow("armGroupControl", 9, keyFobs);
    for (int k = 0; k < 8; ++k)
        armGroupControl_->horizontalHeaderItem(k)->setText(QString(QChar('a' + k)));
    // The groups share the row; "any" is as wide as its word in the language shown.
    armGroupControl_->horizontalHeader()->setSectionResizeMode(8, QHeaderView::ResizeToContents);
    kl->addRow(armGroupLabel_);
    kl->addRow(armGroupControl_);
    left->addWidget(keyFobs);
    left->addStretch();
    lay->addLayout(left, 3);

    auto* middle = new QVBoxLayout;
    middle->addWidget(caption("statesms_label", p));
    statesms_ = checkList("statesms", kStateSmsEntries, p);
    middle->addWidget(statesms_, 1);
    lay->addLayout(middle, 2);

    auto* right = new QVBoxLayout;
    right->addWidget(caption("czasygrid_label", p));
    czasygrid_ = new FormGrid("czasygrid", 3, p);
    // The row order is shared with timesAndCountsToPage() and pageToTimesAndCounts(): ring time,
    // clip time, SMS wait time. Moving a row here means moving it in both.
    czasygrid_->setSpec(0, CellSpec::spin(0, 120));
    czasygrid_->setSpec(1, CellSpec::spin(0, 10));
    czasygrid_->setSpec(2, CellSpec::spin(10, 30));
    fitGridHeight(czasygrid_);
    right->addWidget(czasygrid_);
    right->addSpacing(12);
    right->addWidget(caption("licznikigrid_label", p));
    licznikigrid_ = new FormGrid("licznikigrid", 4, p);
    for (int r = 0; r < 4; ++r)
        licznikigrid_->setSpec(r, CellSpec::spin(0, 100));
    fitGridHeight(licznikigrid_);
    right->addWidget(licznikigrid_);
    right->addStretch();
    lay->addLayout(right, 2);
    return p;
}

// Choice 0 shows the hours and minutes, choice 1 the time of day. With choice 2, or with none
// selected (-1), both sets are hidden.
void CommPage::showIntervalControls()
{
    const int choice = testinterval_->index();
    // The casts give the list elements one common type; a braced list of different pointer types
    // could not be deduced in the loop.
    for (QWidget* wgt : {static_cast<QWidget*>(testhour_), static_cast<QWidget*>(testminute_),
                         static_cast<QWidget*>(testhourLabel_), static_cast<QWidget*>(testminuteLabel_)})
        wgt->setVisible(choice == 0);
    testtime_->setVisible(choice == 1);
}

void CommPage::testToPage()
{
    const TestStruct& t = w_.config().test;
    radiotest_->setIndex(t.testKind);
    testinterval_->setIndex(t.testInterval);
    // One stored pair fills both sets of controls, and the interval kind decides which is visible.
    // 6 and 30 show as 6 hours 30 minutes in one and as 06:30 in the other, so switching the
    // choice starts from the same numbers.
    testhour_->setValue(t.testHour);
    testminute_->setValue(t.testMinute);
    setTime(testtime_, t.testHour, t.testMinute);
    // setIndex() does not emit chosen, so the visible controls are matched to the loaded choice
    // here.
    showIntervalControls();
    setTickBits(testmask_, t.testRecipients);
    testsms_->setText(toQString(fieldAnsi(t.testSms)));
    setCheckedBits(statesms_, t.stateSms);
    setChoice(armKeyfob_, t.armKeyFob);
    setChoice(disarmKeyfob_, t.disarmKeyFob);
    setChoice(echoDestCombo_, t.echoDestination);
    setTickBits(armGroupControl_, t.armGroups);
}

void CommPage::pageToTest()
{
    TestStruct& t = w_.config().test;
    // A choice that shows nothing (a stored value outside the list) keeps the stored value.
    if (radiotest_->index() >= 0)
        t.testKind = static_cast<uint8_t>(radiotest_->index());
    if (testinterval_->index() >= 0)
        t.testInterval = static_cast<uint8_t>(testinterval_->index());
    // Asks the record, which was updated just above, and not the radio group. The branch is thus
    // defined even when no choice is shown: a stored kind of 5 takes the time of day.
    if (t.testInterval == 0) {
        t.testHour = static_cast<uint8_t>(testhour_->value());
        t.testMinute = static_cast<uint8_t>(testminute_->value());
    } else {
        t.testHour = static_cast<uint8_t>(testtime_->time().hour());
        t.testMinute = static_cast<uint8_t>(testtime_->time().minute());
    }
    // The row has eight columns, so the bits fit the byte without loss.
    t.testRecipients = static_cast<uint8_t>(tickBits(testmask_));
    putAnsi(t.testSms, toStdString(testsms_->text()), 20);
    t.stateSms = checkedBits(statesms_);
    if (armKeyfob_->currentIndex() >= 0)
        t.armKeyFob = static_cast<uint8_t>(armKeyfob_->currentIndex());
    if (disarmKeyfob_->currentIndex() >= 0)
        t.disarmKeyFob = static_cast<uint8_t>(disarmKeyfob_->currentIndex());
    // The echo destination and group arming exist on the Plexa board only.
    if (w_.boardType() == BoardPlexa) {
        // On another board these controls are hidden and both fields keep their stored values.
        if (echoDestCombo_->currentIndex() >= 0)
            t.echoDestination = static_cast<uint8_t>(echoDestCombo_->currentIndex());
        t.armGroups = static_cast<uint16_t>(tickBits(armGroupControl_));
    }
}

void CommPage::timesAndCountsToPage()
{
    const TimesStruct& t = w_.config().times;
    czasygrid_->setNumber(0, t.ringTime);
    czasygrid_->setNumber(1, t.clipTime);
    czasygrid_->setNumber(2, t.smsWaitTime);
    const CountStruct& c = w_.config().count;
    licznikigrid_->setNumber(0, c.dailySms);
    licznikigrid_->setNumber(1, c.dailyCalls);
    licznikigrid_->setNumber(2, c.dailyEmails);
    licznikigrid_->setNumber(3, c.callRounds);
}

void CommPage::pageToTimesAndCounts()
{
    // Clamped before the cast, because a cast alone would wrap: 300 would become 44 in a byte,
    // whereas here it becomes 255. Negative numbers become 0.
    const auto u8 = [](FormGrid* g, int row) { return static_cast<uint8_t>(std::clamp(g->number(row), 0, 255)); };
    const auto u16 = [](FormGrid* g, int row) { return static_cast<uint16_t>(std::clamp(g->number(row), 0, 65535)); };
    TimesStruct& t = w_.config().times;
    t.ringTime = u16(czasygrid_, 0);
    t.clipTime = u8(czasygrid_, 1);
    t.smsWaitTime = u8(czasygrid_, 2);
    CountStruct& c = w_.config().count;
    c.dailySms = u8(licznikigrid_, 0);
    c.dailyCalls = u8(licznikigrid_, 1);
    // This counter and the ring time are written as 16-bit values, the others on these two grids
    // as bytes.
    c.dailyEmails = u16(licznikigrid_, 2);
    c.callRounds = u8(licznikigrid_, 3);
}

// ---- system events -----------------------------------------------------------------

QPushButton* CommPage::eventButton(const QString& name, QWidget* parent)
{
    // The name does double duty: it is the object name for findChild() and the key by which the
    // click finds its record, so it must appear in kEventButtons.
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    connect(b, &QPushButton::clicked, this, [this, name] { openEventNotification(name); });
    return b;
}

// Returns a pointer into the live configuration, not a copy, so what is written through it is an
// edit of the configuration. An unknown name gives nullptr.
NotifyStruct* CommPage::eventRecord(const QString& buttonName)
{
    for (const EventButton& e : kEventButtons)
        if (buttonName == e.name)
            return &(w_.config().evnt.*e.field);
    return nullptr;
}

void CommPage::openEventNotification(const QString& buttonName)
{
    // Looked up at each click rather than stored, so the window edits the record the configuration
    // holds now.
    NotifyStruct* record = eventRecord(buttonName);
    auto* button = findChild<QPushButton*>(buttonName);
    if (!record || !button)
        return;
    // The window writes the record only when closed with OK.
    if (sendRequestWindow(&w_)->OpenSendRequest(T("IDS_709") + button->text(), *record))
        markEventButtons();
}

void CommPage::markEventButtons()
{
    // An event that notifies anyone shows its button in bold, so nobody has to open each one to see.
    for (const EventButton& e : kEventButtons)
        if (auto* b = findChild<QPushButton*>(e.name)) {
            // Any recipient of an SMS, call or e-mail is enough, and of sendFlags only the push
            // bit counts. A record with other flags set but no recipients stays plain.
            const NotifyStruct& n = w_.config().evnt.*e.field;
            // Starts from the button's own font so that only the weight changes. The weight is set
            // both ways, so a button loses its bold when its last recipient is removed.
            QFont f = b->font();
            f.setBold(n.smsTo || n.callTo || n.emailTo || (n.sendFlags & NotifyPush));
            b->setFont(f);
        }
}

QWidget* CommPage::buildEventsTab()
{
    auto* p = new QWidget;
    p->setObjectName("commtab_events");
    auto* outer = new QVBoxLayout(p);
    auto* heading = caption("lowbat_heading", p);
    heading->setStyleSheet("font-size: 14px; font-weight: bold;");
    outer->addWidget(heading);

    auto* scroll = new QScrollArea(p);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Has no parent yet; scroll->setWidget() below takes ownership of it.
    auto* bar = new QWidget;
    bar->setObjectName("lowbat");
    auto* bl = new QVBoxLayout(bar);
    bl->setContentsMargins(0, 0, 0, 0);

    auto* battery = new FoldPanel("lowbat_battery", bar);
    auto* b = new QGridLayout(battery->content());
    b->addWidget(eventButton("env_akufailstart_button", battery->content()), 0, 0);
    b->addWidget(eventButton("env_akufailend_button", battery->content()), 0, 1);
    env_akutest_ = checkBox("env_akutest", battery->content());
    b->addWidget(env_akutest_, 1, 0, 1, 2);
    bl->addWidget(battery);

    auto* ac = new FoldPanel("lowbat_ac", bar);
    auto* a = new QGridLayout(ac->content());
    a->addWidget(eventButton("evt_dclost_button", ac->content()), 0, 0);
    a->addWidget(eventButton("env_dcrestore_button", ac->content()), 0, 1);
    auto* delay = new QHBoxLayout;
    delay->addWidget(caption("noac_delay_label", ac->content()));
    // The upper limit stays below 65535, so the cast to 16 bits in pageToEvents() loses nothing.
    noac_delay_ = spinBox("noac_delay", 0, 65000, ac->content());
    delay->addWidget(noac_delay_);
    delay->addStretch();
    a->addLayout(delay, 1, 0, 1, 2);
    fnoac_active_ = checkBox("fnoac_active", ac->content());
    a->addWidget(fnoac_active_, 2, 0, 1, 2);
    bl->addWidget(ac);

    auto* dc = new FoldPanel("lowbat_dc", bar);
    auto* d = new QGridLayout(dc->content());
    d->addWidget(eventButton("evt_lowdcstart_button", dc->content()), 0, 0);
    d->addWidget(eventButton("evt_lowdcend_button", dc->content()), 0, 1);
    bl->addWidget(dc);

    // The key fob battery text of the Plexa board: its controls come from the
    // telephone page's records and are kept there; they are shown here, beside
    // the other system events.
    keyFobPanel_ = new FoldPanel("lowbat_keyfob", bar);
    auto* k = new QVBoxLayout(keyFobPanel_->content());
    // The group is searched for in the whole window, so the page that creates it must be built
    // before this one; otherwise the panel stays empty. Adding it to this layout moves the widget
    // itself, and pointers held to it elsewhere stay valid.
    if (auto* group = w_.findChild<QGroupBox*>("lowbatgroup")) {
        // The fold panel's header takes the place of the group's title, so the title is cleared
        // together with its translation key.
        group->setProperty("trKey", QString());
        group->setTitle(QString());
        group->setFlat(true);
        k->addWidget(group);
    }
    bl->addWidget(keyFobPanel_);

    auto* alarm = new FoldPanel("lowbat_alarm", bar);
    auto* al = new QGridLayout(alarm->content());
    al->addWidget(eventButton("alarmstart", alarm->content()), 0, 0);
    al->addWidget(eventButton("alarmend", alarm->content()), 0, 1);
    env_alarm_add_line_ = checkBox("env_alarm_add_line", alarm->content());
    al->addWidget(env_alarm_add_line_, 1, 0, 1, 2);
    bl->addWidget(alarm);
    bl->addStretch();

    scroll->setWidget(bar);
    outer->addWidget(scroll, 1);
    return p;
}

void CommPage::eventsToPage()
{
    const Configuration& c = w_.config();
    env_akutest_->setChecked(c.opt.flagsA & kBatteryTestBit);
    fnoac_active_->setChecked(c.opt.flagsB & kNoAcInputBit);
    noac_delay_->setValue(c.opt.noAcDelay);
    // Any value but 0 shows as ticked, while pageToEvents() writes exactly 1 or 0.
    env_alarm_add_line_->setChecked(c.evnt.alarmAddLine != 0);
    // The bold marks come from the records, so they are worked out again whenever records are
    // shown.
    markEventButtons();
}

void CommPage::pageToEvents()
{
    Configuration& c = w_.config();
    // Clears the one bit and sets it again from the box, leaving the other seven as stored: 0x85
    // with the box unticked becomes 0x05, and 0x05 with it ticked becomes 0x85.
    c.opt.flagsA = static_cast<uint8_t>((c.opt.flagsA & ~kBatteryTestBit) | (env_akutest_->isChecked() ? kBatteryTestBit : 0));
    c.opt.flagsB = static_cast<uint8_t>((c.opt.flagsB & ~kNoAcInputBit) | (fnoac_active_->isChecked() ? kNoAcInputBit : 0));
    c.opt.noAcDelay = static_cast<uint16_t>(noac_delay_->value());
    c.evnt.alarmAddLine = env_alarm_add_line_->isChecked() ? 1 : 0;
}

// ---- board and passes ----------------------------------------------------------------

void CommPage::setBoard(int boardType)
{
    const bool plexa = boardType == BoardPlexa;
    // These are only hidden, not emptied. What the key fob controls hold survives a change of
    // board.
    for (QWidget* wgt : {static_cast<QWidget*>(echoDestCombo_), static_cast<QWidget*>(echoDestLabel_),
                         static_cast<QWidget*>(armGroupControl_), static_cast<QWidget*>(armGroupLabel_),
                         static_cast<QWidget*>(keyFobPanel_)})
        wgt->setVisible(plexa);
    // E-mail through the bridge is an Arvel service.
    if (plexa)
        sendemailviabridge_->setChecked(false);
    // The tick is removed before the box is hidden, so that no invisible option stays on. Going
    // back to the other board shows the box unticked.
    sendemailviabridge_->setVisible(!plexa);
    for (int k = 0; k < 8; ++k)
        testmask_->horizontalHeaderItem(k)->setText(plexa ? QString(QChar('a' + k)) : QString::number(k + 1));
    // Comes last because the bridge tick may have just changed.
    applyEmailEnabling();
}

void CommPage::closeCellEditors()
{
    // Text being typed lives in the cell's open editor until that closes. Without this step,
    // saving could miss the cell the user is still in.
    for (FormGrid* g : {czasygrid_, licznikigrid_, apngrid_, gprssettings_, smtpgrid_})
        g->closeCellEditor();
    stationKeyDelegate_->closeOpenEditor();
    smtpPasswordDelegate_->closeOpenEditor();
}

// Each group shown here has its counterpart in pagesToStructs(). A new group belongs in both: left
// out here, its controls keep old contents, which the other pass would then write over the record.
void CommPage::structsToPages()
{
    // Showing records changes no tick through the page's rules; the enabling follows afterwards.
    loading_ = true;
    hideAccessNote();
    gprsToPage();
    commToPage();
    smtpToPage();
    timesAndCountsToPage();
    testToPage();
    eventsToPage();
    loading_ = false;
    applyEmailEnabling();
}

void CommPage::pagesToStructs()
{
    // Must come before the pages are read, so that a cell still being edited is included.
    closeCellEditors();
    pageToGprs();
    pageToTest();
    pageToTimesAndCounts();
    pageToSmtp();
    pageToComm();
    pageToEvents();
}

} // namespace arvel

// The online page: live inputs, outputs and module status, the signal bar, the
// NetMonitor memo and the service buttons.
#include "tokno.h"
#include "filedialogs.h"
#include "pages/widgetmaker.h"

#include "formgrid.h"
#include "rowbuttons.h"
#include "translate.h"

#include "link/commands.h"
#include "link/komunikacja.h"
#include "link/status.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>

namespace arvel {

namespace {

// Image list of the online grids: 0 inactive, 1 active, 2 alarm, 4 off, 5 on.
QIcon stateImage(int n)
{
    // The icons are drawn on the first call and reused afterwards. Painting cannot happen at
    // static initialisation, because a QPixmap needs the running GUI application, and it belongs
    // to the GUI thread.
    static QIcon icons[6];
    static bool made = false;
    if (!made) {
        // The index into this array is the image number callers pass, so entries may not be
        // reordered. Number 2 gives the red lamp and 5 the same green as 1.
        const QColor colours[6] = {QColor(170, 170, 170), QColor(0, 200, 0), QColor(230, 0, 0),
                                   QColor(170, 170, 170), QColor(170, 170, 170), QColor(0, 200, 0)};
        for (int i = 0; i < 6; ++i) {
            QPixmap pm(16, 16);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(colours[i]);
            p.setPen(colours[i].darker(150));
            p.drawEllipse(1, 1, 14, 14);
            icons[i] = QIcon(pm);
        }
        made = true;
    }
    // A number outside 0 to 5 gives an empty icon, so an unexpected image value leaves the cell
    // blank and does not read past the array.
    return n >= 0 && n < 6 ? icons[n] : QIcon();
}

} // namespace

// Builds the page once and leaves it without a parent for the caller to place. The grid has three
// columns: inputs above outputs on the left, the status table across both rows in the middle,
// version, signal and service boxes on the right, and the memo across the full width below.
// showStatus uses the cells of columns 0 and 2 without testing for null, so every row it writes
// has to be filled here.
QWidget* Tokno::buildOnlinePage()
{
    auto* p = new QWidget;
    p->setObjectName("onlinepage");
    auto* lay = new QGridLayout(p);

    online_wejscia_ = new QTableWidget(8, 3, p);
    online_wejscia_->setObjectName("online_wejscia");
    online_wejscia_->verticalHeader()->hide();
    online_wejscia_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    online_wejscia_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    online_wejscia_->setColumnWidth(0, 40);
    // setCellText has to come before the icon, because item(r, 2) is used right after it and again
    // on each status. Column 1 stays empty here: the input names come from rebuildInputList and
    // showInputName.
    for (int r = 0; r < 8; ++r) {
        setCellText(online_wejscia_, r, 0, QString::number(r + 1));
        setCellText(online_wejscia_, r, 2, QString());
        online_wejscia_->item(r, 2)->setIcon(stateImage(0));
    }
    lay->addWidget(online_wejscia_, 0, 0);

    online_wyjscia_ = new QTableWidget(4, 5, p);
    online_wyjscia_->setObjectName("online_wyjscia");
    online_wyjscia_->verticalHeader()->hide();
    online_wyjscia_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    online_wyjscia_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    online_wyjscia_->setColumnWidth(0, 40);
    // Narrow state and button columns leave the name readable on small screens.
    online_wyjscia_->setColumnWidth(2, 50);
    online_wyjscia_->setColumnWidth(3, 75);
    online_wyjscia_->setColumnWidth(4, 75);
    // The second button column stands under "Sterowanie" with no heading of its own.
    online_wyjscia_->setHorizontalHeaderItem(4, new QTableWidgetItem(QString()));
    for (int r = 0; r < 4; ++r) {
        setCellText(online_wyjscia_, r, 0, QString::number(r + 1));
        setCellText(online_wyjscia_, r, 2, QString());
        online_wyjscia_->item(r, 2)->setIcon(stateImage(0));
        setCellText(online_wyjscia_, r, 3, T("IDS_711"));
        setCellText(online_wyjscia_, r, 4, T("IDS_712"));
    }
    // Columns 3 and 4 look like buttons through the delegate but remain plain cells, so a press
    // arrives as cellClicked with its column. The column numbers here and in the handler have to
    // agree.
    online_wyjscia_->setItemDelegateForColumn(3, new ButtonCellDelegate(online_wyjscia_));
    online_wyjscia_->setItemDelegateForColumn(4, new ButtonCellDelegate(online_wyjscia_));
    // The row goes out as the command's argument and counts from 0: a click in the row labelled 3
    // queues the command with 2. Clicks in the other columns do nothing.
    connect(online_wyjscia_, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (col == 3)
            queue(CMD_OUTPUT_ON, row, true);
        else if (col == 4)
            queue(CMD_OUTPUT_OFF, row, true);
    });
    // The switch buttons are cells: the grid as a whole needs a module.
    online_wyjscia_->setProperty("needsModule", true);
    // Four rows and a heading at 30 pixels each, 150 in all, so the grid does not compete with the
    // memo for height.
    online_wyjscia_->setFixedHeight(4 * 30 + 30);
    lay->addWidget(online_wyjscia_, 1, 0);

    online_status_ = new QTableWidget(kStatusRows, 1, p);
    online_status_->setObjectName("online_status");
    online_status_->horizontalHeader()->hide();
    online_status_->horizontalHeader()->setStretchLastSection(true);
    online_status_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Header items and cells are created blank for every row, as showStatus writes through item(r,
    // 0) without a null check.
    for (int r = 0; r < kStatusRows; ++r) {
        online_status_->setVerticalHeaderItem(r, new QTableWidgetItem);
        setCellText(online_status_, r, 0, QString());
    }
    lay->addWidget(online_status_, 0, 1, 2, 1);

    auto* side = new QVBoxLayout;
    auto* versions = new QGroupBox(p);
    versions->setObjectName("Wersja");
    auto* vf = new QFormLayout(versions);
    typ_ = new QLabel(versions);
    typ_->setObjectName("typ");
    typ_->setProperty("trKey", "");
    typ_->setStyleSheet("font-weight:bold;");
    hv_text_ = new QLabel(versions);
    hv_text_->setObjectName("hv_text");
    hv_text_->setProperty("trKey", "");
    sv_text_ = new QLabel(versions);
    sv_text_->setObjectName("sv_text");
    sv_text_->setProperty("trKey", "");
    boardID_ = new QLineEdit(versions);
    boardID_->setObjectName("boardID");
    boardID_->setReadOnly(true);
    vf->addRow(typ_);
    vf->addRow(hv_text_);
    vf->addRow(sv_text_);
    vf->addRow(boardID_);
    side->addWidget(versions);

    auto* signal = new QGroupBox(p);
    signal->setObjectName("netlevelgroup");
    auto* sl = new QVBoxLayout(signal);
    netlevel_ = new QProgressBar(signal);
    netlevel_->setObjectName("netlevel");
    // The scale has a negative start: -8 is the empty bar and 7 the full one, so a level of 0
    // fills 8 of 15 steps.
    netlevel_->setRange(-8, 7);
    // Nothing is shown until the module's first status.
    netlevel_->setValue(-8);
    // The empty format hides the number as well, since -8 would otherwise read as a measured
    // level. showStatus switches the format to "%v" when it has a real value.
    netlevel_->setFormat(QString());
    sl->addWidget(netlevel_);
    side->addWidget(signal);

    auto* service = new QGroupBox(p);
    service->setObjectName("servicegroup_online");
    auto* sg = new QGridLayout(service);
    auto* clock = named<QPushButton>("AdvGlassButton1", service);
    auto* pin = named<QPushButton>("AdvGlassButton3", service);
    auto* testSms = named<QPushButton>("AdvGlassButton2", service);
    smsonline_ = new QLineEdit(service);
    smsonline_->setObjectName("smsonline");
    smsonline_->setMaxLength(49);
    auto* testMail = named<QPushButton>("sendemail", service);
    auto* selfTest = named<QPushButton>("testboard", service);
    auto* resistance = named<QPushButton>("r_ohm", service);
    auto* modemRestart = named<QPushButton>("modemrestartbutton", service);
    auto* moduleRestart = named<QPushButton>("arvelrestart", service);
    auto* resetCodes = named<QPushButton>("resetcodes", service);
    auto* smsEmulation = named<QPushButton>("smsemulation", service);
    smsEmulation->setEnabled(false);  // the virtual SMS window comes with its own work
    // The property is just a mark on the widget; nothing in this method enables or disables by it.
    // A new control that sends a command to the module belongs in this list.
    for (QWidget* needs : std::initializer_list<QWidget*>{clock, pin, testSms, smsonline_, testMail, selfTest,
                                                          resistance, modemRestart, moduleRestart, resetCodes})
        needs->setProperty("needsModule", true);
    sg->addWidget(clock, 0, 0);
    sg->addWidget(pin, 0, 1);
    sg->addWidget(smsonline_, 1, 0);
    sg->addWidget(testSms, 1, 1);
    sg->addWidget(testMail, 2, 0);
    sg->addWidget(selfTest, 2, 1);
    sg->addWidget(resistance, 3, 0, 1, 2);
    sg->addWidget(modemRestart, 4, 0);
    sg->addWidget(moduleRestart, 4, 1);
    sg->addWidget(resetCodes, 5, 0, 1, 2);
    sg->addWidget(smsEmulation, 6, 0, 1, 2);
    side->addWidget(service);
    side->addStretch();
    lay->addLayout(side, 0, 2, 2, 1);

    connect(clock, &QPushButton::clicked, this, [this] { queue(CMD_SET_CLOCK, 0, false); });
    connect(pin, &QPushButton::clicked, this, [this] { queue(CMD_ENTER_PIN, 0, false); });
    // Shared by the button and the Enter key in the text field. mayQueue is asked first, so a
    // refused command shows no message or popup and leaves the command text alone. The text is
    // handed to comm_ before the command is queued, so that it is in place when the command's turn
    // comes.
    auto sendTestSms = [this] {
        if (!mayQueue(CMD_TEST_SMS))
            return;
        statusText(Message("IDS_675"));
        ShowPopUp(T("IDS_675"));
        comm_->setCommandText(&CommandTexts::testSms, smsonline_->text().toStdString());
        queue(CMD_TEST_SMS, 0, false);
    };
    connect(testSms, &QPushButton::clicked, this, sendTestSms);
    connect(smsonline_, &QLineEdit::returnPressed, this, sendTestSms);
    // Follows the order of the test SMS: permission first, then the messages, then the command, so
    // the user is not told of a test that cannot be queued.
    connect(testMail, &QPushButton::clicked, this, [this] {
        if (!mayQueue(CMD_TEST_EMAIL))
            return;
        statusText(Message("IDS_675a"));
        ShowPopUp(T("IDS_675a"));
        queue(CMD_TEST_EMAIL, 0, false);
    });
    // The memo is emptied before queuing, so that reports appended by showStatus afterwards start
    // on a clean page. net_monitor_ is created further down; that works because the lambda reads
    // the member at the click, not now.
    connect(selfTest, &QPushButton::clicked, this, [this] {
        net_monitor_->clear();
        queue(CMD_SELF_TEST, 0, false);
    });
    connect(resistance, &QPushButton::clicked, this, [this] {
        net_monitor_->clear();
        queue(CMD_INPUT_RESISTANCE, 0, false);
    });
    connect(modemRestart, &QPushButton::clicked, this, [this] { queue(CMD_MODEM_RESTART, 0, true); });
    connect(moduleRestart, &QPushButton::clicked, this, [this] { queue(CMD_MODULE_RESTART, 0, true); });
    // The short circuit matters: the user is asked to confirm only when the command could be
    // queued at all, and a "no" queues nothing.
    connect(resetCodes, &QPushButton::clicked, this, [this] {
        if (mayQueue(CMD_RESET_CODES) && prompter_->question(this, T("IDS_207"), T("IDS_425")))
            queue(CMD_RESET_CODES, 0, true);
    });

    auto* memoBox = new QGroupBox(p);
    memoBox->setObjectName("netmonitorgroup");
    auto* ml = new QVBoxLayout(memoBox);
    // The switch and the memo's buttons share one row: the page then fits a laptop's
    // screen without scrolling down.
    auto* mb = new QHBoxLayout;
    eng_mode_ = new QCheckBox(memoBox);
    eng_mode_->setObjectName("eng_mode");
    eng_mode_->setProperty("needsModule", true);
    auto* clear = named<QPushButton>("AdvGlassButton5", memoBox);
    auto* save = named<QPushButton>("AdvGlassButton6", memoBox);
    mb->addWidget(eng_mode_);
    mb->addStretch();
    mb->addWidget(clear);
    mb->addWidget(save);
    ml->addLayout(mb);
    net_monitor_ = new QPlainTextEdit(memoBox);
    net_monitor_->setObjectName("net_monitor");
    net_monitor_->setReadOnly(true);
    net_monitor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    ml->addWidget(net_monitor_, 1);
    lay->addWidget(memoBox, 2, 0, 1, 3);
    lay->setRowStretch(2, 1);
    // This connection takes the pointer itself, so it has to stay below the creation of
    // net_monitor_.
    connect(clear, &QPushButton::clicked, net_monitor_, &QPlainTextEdit::clear);
    connect(save, &QPushButton::clicked, this, [this] { AdvGlassButton6Click(); });
    // toggled fires for changes made by code as well as by the user. engModeUpdating_ has to be
    // set around a change from code, or showing the state would queue a command to the module.
    connect(eng_mode_, &QCheckBox::toggled, this, [this](bool on) {
        if (!engModeUpdating_)
            queue(on ? CMD_NETMONITOR_ON : CMD_NETMONITOR_OFF, 0, false);
    });
    return p;
}

// Draws one status on the page, and appends the report to the memo if there is one. Inputs and
// text rows are rewritten each time, output lamps only where they changed. It relies on the cells
// made by buildOnlinePage and on clearLiveValues to ask for a full redraw.
void Tokno::showStatus(const StatusView& v, const std::string& netMonitor)
{
    // Each branch clears what the other one shows, so an input that changes between analog and
    // digital keeps neither an old lamp nor an old reading.
    for (int n = 0; n < 8; ++n) {
        QTableWidgetItem* it = online_wejscia_->item(n, 2);
        const auto& c = v.inputs[static_cast<size_t>(n)];
        if (c.analog) {
            it->setIcon(QIcon());
            it->setText(QString::fromStdString(c.text));
        } else {
            it->setText(QString());
            it->setIcon(stateImage(c.image));
        }
    }
    // The four output states are packed into one mask, bit 0 for the first output, to compare them
    // with the last status. With outputs 1 and 3 on the mask is 5; if the last one was 4, the XOR
    // gives 1 and only the first row is redrawn.
    uint8_t outs = 0;
    for (int n = 0; n < 4; ++n)
        if (v.outputImages[static_cast<size_t>(n)])
            outs |= static_cast<uint8_t>(1u << n);
    for (int n = 0; n < 4; ++n)
        if (redrawAll_ || (((outs ^ lastOutputs_) >> n) & 1))
            online_wyjscia_->item(n, 2)->setIcon(stateImage(v.outputImages[static_cast<size_t>(n)] ? 1 : 0));
    for (int r = 0; r < kStatusRows; ++r) {
        if (r == 8 || r == 9)
            continue;  // identity texts, written at identification
        QTableWidgetItem* it = online_status_->item(r, 0);
        // These two rows show a lamp and no text, so they skip the text assignment below.
        if (r == 11 || r == 12) {
            it->setIcon(stateImage(r == 11 ? v.row11Image : v.row12Image));
            continue;
        }
        it->setText(QString::fromStdString(v.rows[static_cast<size_t>(r)]));
    }
    netlevel_->setFormat("%v");
    netlevel_->setValue(v.signalLevel);
    statusSeen_ = true;
    // The mask is remembered after the drawing loop, which still needs the previous one to find
    // the changes.
    lastOutputs_ = outs;
    redrawAll_ = false;
    if (!netMonitor.empty()) {
        QString text = QString::fromUtf8(netMonitor.c_str());
        // The link stamps the report with the C library's date form; show the language's.
        const int eol = static_cast<int>(text.indexOf("\r\n"));
        // Only a report that begins with a blank and has a line end after it is taken as stamped;
        // others are shown as they came. Everything before the first "\r\n" is replaced, and
        // mid(eol) keeps the line break and the rest. The new stamp is the time of display, not a
        // conversion of the old one.
        if (text.startsWith(' ') && eol > 0) {
            const QDateTime now = QDateTime::currentDateTime();
            text = " " + QLocale().toString(now.date(), QLocale::ShortFormat) + " " +
                   QLocale().toString(now.time(), "HH:mm:ss") + text.mid(eol);
        }
        // The memo is bounded: once it holds more than 2000 lines it is emptied in one go,
        // together with the report just added.
        net_monitor_->appendPlainText(text);
        if (net_monitor_->document()->blockCount() > 2000)
            net_monitor_->clear();
    }
}

// Blanks the live cells but keeps the names, the switch cells and the identity rows. The cells are
// tested for null here, unlike in showStatus.
void Tokno::clearLiveValues()
{
    for (int n = 0; n < online_wejscia_->rowCount(); ++n)
        if (QTableWidgetItem* it = online_wejscia_->item(n, 2)) {
            it->setText(QString());
            it->setIcon(QIcon());
        }
    for (int n = 0; n < online_wyjscia_->rowCount(); ++n)
        if (QTableWidgetItem* it = online_wyjscia_->item(n, 2))
            it->setIcon(QIcon());
    for (int r = 0; r < kStatusRows; ++r) {
        if (r == 8 || r == 9)
            continue;  // the identity of the module last connected
        if (QTableWidgetItem* it = online_status_->item(r, 0)) {
            it->setText(QString());
            it->setIcon(QIcon());
        }
    }
    // Without this, an output whose state equals the one in lastOutputs_ would keep the blank icon
    // set above, since showStatus redraws only changed outputs.
    redrawAll_ = true;
}

// Returns true only when the whole text was written and the file was put in place. QSaveFile
// writes to a temporary file, so a failure at any step leaves an existing file under that name
// untouched.
bool Tokno::saveNetMonitor(const QString& path)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QByteArray text = net_monitor_->toPlainText().toUtf8() + "\n";
    // commit is reached only after a complete write. On a short write the QSaveFile is destroyed
    // uncommitted and its temporary file is dropped.
    return f.write(text) == text.size() && f.commit();
}

// An empty path means that no file was chosen, and the method ends without a message. Success goes
// to the status line, failure to a dialog that names the path.
void Tokno::AdvGlassButton6Click()
{
    const QString path = askSaveFile(*this, this, FileKind::Text, QString(), "netmonitor.txt", "(*.txt)|*.txt", "txt");
    if (path.isEmpty())
        return;
    if (saveNetMonitor(path)) {
        statusText(Message::joined({Message("IDS_144"), Message::literal(path.toStdString())}));
        beep(BeepKind::Information);
    } else {
        beep(BeepKind::Error);
        prompter_->error(this, T("IDS_4"), T("IDS_610") + path);
    }
}

} // namespace arvel

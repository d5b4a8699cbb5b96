// The communication page's access, monitoring and e-mail tabs, and the rules that
// tie the mobile application access, the monitoring station and e-mail through
// the bridge together.
#include "commpage.h"
#include "commpage_parts.h"
#include "ui/secretedit.h"
#include "ui/notebar.h"

#include "rules/pagerules.h"
#include "ui/fieldlimit.h"
#include "ui/fieldmarks.h"
#include "ui/tokno.h"

#include "model/recordtext.h"
#include "qt/qtstring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace arvel {

using namespace commparts;

namespace {

// Passwords are letters and digits of a fixed count; the field rule keeps the byte limit.
class PasswordValidator : public FieldValidator {
public:
    using FieldValidator::FieldValidator;
    // One character outside ASCII letters and digits makes the whole input Invalid, so a QLineEdit
    // refuses that keystroke or paste as a whole. Empty input passes the loop and is left to the
    // base class, so a field can be cleared while typing.
    State validate(QString& input, int& pos) const override
    {
        for (QChar c : input)
            if (!isAsciiAlnum(c))
                return Invalid;
        return FieldValidator::validate(input, pos);
    }
};

bool isAddressChar(QChar c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

// Rows of the monitoring grid.
enum GprsRow { ObjectCodeRow, StationKeyRow, StationIpRow, StationPortRow, BackupIpRow, BackupPortRow,
               // GprsRows stands last so that its value, 9, is the row count given to the FormGrid
               // constructor. A new row goes before it, and the loading and saving code finds rows
               // by these names.
               TestPeriodRow, TestCodeRow, EncryptionRow, GprsRows };
// Rows of the e-mail grid.
enum SmtpRow { ServerRow, PortRow, UserRow, PasswordRow, SenderRow, SmsOnErrorRow, SmtpRows };

// The value is both the entry's index in the protocol box and what is stored in the record's
// protocol field.
constexpr int kKronosNet = 1;  // protocol whose object code is a number

// A column of settings that does not stretch over a wide window.
QVBoxLayout* boundedColumn(QWidget* page)
{
    // The column takes the width up to its 760 pixel limit, and the trailing stretch takes what is
    // left, which keeps the column at the left edge. The caller gets the column's own layout, not
    // the page's, and adds its widgets there.
    auto* outer = new QHBoxLayout(page);
    auto* column = new QWidget(page);
    column->setMaximumWidth(760);
    outer->addWidget(column, 1);
    outer->addStretch(0);
    auto* lay = new QVBoxLayout(column);
    lay->setContentsMargins(0, 0, 0, 0);
    return lay;
}

// A secret row's "Pokaż", at the right under its grid.
QHBoxLayout* showButtonRow(QPushButton* show)
{
    // The layout is created without a parent; it gets its owner when the caller passes it to
    // addLayout.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(show);
    return row;
}

uint16_t portValue(const FormGrid* g, int row)
{
    // Clamping comes before the cast because a bare cast to 16 bits wraps: 70000 would become
    // 4464, while here it becomes 65535, and a negative number becomes 0.
    return static_cast<uint16_t>(std::clamp(g->number(row), 0, 65535));
}

} // namespace

// ---- access ------------------------------------------------------------------------

QWidget* CommPage::buildAccessTab()
{
    // Builds the controls empty; commToPage fills them and pageToComm reads them back. The page
    // has no parent here, so the caller must place it in a widget that owns it.
    auto* p = new QWidget;
    p->setObjectName("commtab_access");
    auto* lay = new QHBoxLayout(p);

    auto* left = new QVBoxLayout;
    auto* passwords = new QGroupBox(p);
    passwords->setObjectName("passwordsgroup");
    auto* pg = new QGridLayout(passwords);
    struct PasswordRow {
        const char* name;
        int length;
        const char* showButton;
        QLineEdit** edit;
    };
    // The lengths serve as the typing limit and the length check, and must agree with the byte
    // counts 6, 16 and 4 that pageToComm passes to putAnsi. The last column says which member
    // receives the created edit.
    const PasswordRow rows[] = {{"commpassword", 6, "commpassshow", &commpassword_},
                                {"tcpippassword", 16, "tcppasswshow", &tcpippassword_},
                                {"userpassword", 4, "showpasswordbutton", &userpassword_}};
    int r = 0;
    for (const PasswordRow& row : rows) {
        auto* edit = new QLineEdit(passwords);
        edit->setObjectName(row.name);
        edit->setMaxLength(row.length);
        edit->setValidator(new PasswordValidator({row.length, FieldEncoding::Ansi}, edit));
        *row.edit = edit;
        // Secrets are not shown until asked for.
        auto* show = secretToggle(row.showButton, edit, passwords);
        // The length is copied into the lambda because the rows table is local and gone by the
        // time the user types; a reference to row would dangle.
        checkAsTyped(edit, [n = row.length](std::string_view v) { return checkLength(v, n); });
        pg->addWidget(caption(QString(row.name) + "_label", passwords), r, 0);
        pg->addWidget(edit, r, 1);
        pg->addWidget(show, r, 2);
        ++r;
    }
    pg->setColumnStretch(1, 1);
    left->addWidget(passwords);

    auto* options = new QGroupBox(p);
    options->setObjectName("commoptionsgroup");
    auto* ol = new QVBoxLayout(options);
    commoptions_ = checkList("commoptions", 2, options);
    // Room for exactly two rows without scrolling: two row heights, the frame on both sides and 4
    // pixels to spare. With rows of 20 and a frame of 1 that is 40 + 2 + 4 = 46. The items must
    // exist first, as the height is asked from row 0.
    commoptions_->setFixedHeight(2 * commoptions_->sizeHintForRow(0) + 2 * commoptions_->frameWidth() + 4);
    ol->addWidget(commoptions_);
    options->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    left->addWidget(options);
    left->addStretch();
    lay->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    mobile_ = new QGroupBox(p);
    mobile_->setObjectName("mobile_connection_enabled");
    // A checkable group box greys its contents when unticked, so the connection type and both
    // application buttons follow this tick without further code.
    mobile_->setCheckable(true);
    auto* ml = new QFormLayout(mobile_);
    mobileType_ = choiceList("mobile_connection_type", 2, mobile_);
    ml->addRow(caption("mobile_connection_type_label", mobile_), mobileType_);
    auto* appButtons = new QHBoxLayout;
    auto* apk = new QPushButton(mobile_);
    apk->setObjectName("apk_screen");
    auto* pairing = new QPushButton(mobile_);
    pairing->setObjectName("appsettings");
    appButtons->addWidget(apk);
    appButtons->addWidget(pairing);
    ml->addRow(appButtons);
    // toggled also fires for setChecked from code, so loading a record and monitoringSetsAccess go
    // through the same handler. That handler uses sendemailviabridge_, so the e-mail tab must be
    // built before this box changes state.
    connect(mobile_, &QGroupBox::toggled, this, [this](bool on) { mobileAccessToggled(on); });
    right->addWidget(mobile_);

    sendlogenabled_ = new QGroupBox(p);
    sendlogenabled_->setObjectName("sendlogenabled");
    sendlogenabled_->setCheckable(true);
    auto* sl = new QFormLayout(sendlogenabled_);
    // The order fixes the stored bits: entry i is bit i + 1 of logSendFlags, from templogsend at
    // bit 1 to humlogsend at bit 4. Reordering the names would change the meaning of existing
    // records.
    const char* logNames[4] = {"templogsend", "ai1send", "ai2send", "humlogsend"};
    for (int i = 0; i < 4; ++i) {
        logBoxes_[i] = checkBox(logNames[i], sendlogenabled_);
        sl->addRow(logBoxes_[i]);
    }
    // A spin box holds its value inside its range, so a recorded logMax of 0 is shown as 10, and
    // pageToComm then stores 10.
    logmax_ = spinBox("logmax", 10, 1500, sendlogenabled_);
    sl->addRow(caption("logmax_label", sendlogenabled_), logmax_);
    loginterwal_ = spinBox("loginterwal", 0, 1440, sendlogenabled_);
    sl->addRow(caption("loginterwal_label", sendlogenabled_), loginterwal_);
    sendlogtime_ = timeEdit("sendlogtime", sendlogenabled_);
    sl->addRow(caption("sendlogtime_label", sendlogenabled_), sendlogtime_);
    right->addWidget(sendlogenabled_);
    right->addStretch();
    lay->addLayout(right, 1);
    return p;
}

void CommPage::commToPage()
{
    const CommStruct& c = w_.config().comm;
    commoptions_->item(0)->setCheckState(c.smsConfigAllowed ? Qt::Checked : Qt::Unchecked);
    commoptions_->item(1)->setCheckState(c.remoteProgrammingAllowed ? Qt::Checked : Qt::Unchecked);
    commpassword_->setText(toQString(fieldAnsi(c.commPassword)));
    tcpippassword_->setText(toQString(fieldAnsi(c.tcpipPassword)));
    userpassword_->setText(toQString(fieldAnsi(c.userPassword)));
    // If this changes the state, mobileAccessToggled runs at once. With loading_ set it leaves the
    // bridge tick of the e-mail tab alone; without it, a record with no mobile access would clear
    // that tick.
    mobile_->setChecked(c.mobileAccess != 0);
    // The record keeps 0 for no access and index + 1 for a type: 1 shows entry 0, 2 shows entry 1.
    // With access off, entry 0 is preselected for when the box is ticked.
    setChoice(mobileType_, c.mobileAccess == 0 ? 0 : c.mobileAccess - 1);
    sendlogenabled_->setChecked(c.logSendFlags & 1);
    // Bit 0 is the group's own tick and bits 1 to 4 are the boxes. Flags of 11 (1 + 2 + 8) tick
    // the group, templogsend and ai2send.
    for (int i = 0; i < 4; ++i)
        logBoxes_[i]->setChecked((c.logSendFlags >> (i + 1)) & 1);
    logmax_->setValue(c.logMax);
    loginterwal_->setValue(c.logInterval);
    setTime(sendlogtime_, c.logSendHour, c.logSendMinute);
}

void CommPage::pageToComm()
{
    // Writes straight into the window's configuration; the fields are overwritten in place, so a
    // value a control cannot express has to be kept explicitly, as for mobileAccess below.
    CommStruct& c = w_.config().comm;
    c.smsConfigAllowed = commoptions_->item(0)->checkState() == Qt::Checked ? 1 : 0;
    c.remoteProgrammingAllowed = commoptions_->item(1)->checkState() == Qt::Checked ? 1 : 0;
    putAnsi(c.commPassword, toStdString(commpassword_->text()), 6);
    putAnsi(c.tcpipPassword, toStdString(tcpippassword_->text()), 16);
    putAnsi(c.userPassword, toStdString(userpassword_->text()), 4);
    // Reverse of the mapping in commToPage. When the type box has no selection (index -1), the
    // recorded type is kept, except that 0 becomes 1, since a ticked group must not be stored as
    // switched off.
    if (!mobile_->isChecked())
        c.mobileAccess = 0;
    else if (mobileType_->currentIndex() >= 0)
        c.mobileAccess = static_cast<uint8_t>(1 + mobileType_->currentIndex());
    else if (c.mobileAccess == 0)
        c.mobileAccess = 1;
    // The flags are built from zero, so bits 5 to 7 end up clear. The four boxes are stored even
    // when the group is unticked: with just templogsend ticked inside it the result is 2, and the
    // choice survives until sending is switched on again.
    uint8_t flags = sendlogenabled_->isChecked() ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        if (logBoxes_[i]->isChecked())
            flags |= static_cast<uint8_t>(1u << (i + 1));
    c.logSendFlags = flags;
    c.logMax = static_cast<uint16_t>(logmax_->value());
    c.logInterval = static_cast<uint16_t>(loginterwal_->value());
    c.logSendHour = static_cast<uint8_t>(sendlogtime_->time().hour());
    c.logSendMinute = static_cast<uint8_t>(sendlogtime_->time().minute());
}

// ---- monitoring ----------------------------------------------------------------------

QWidget* CommPage::buildMonitoringTab()
{
    auto* p = new QWidget;
    p->setObjectName("commtab_monitoring");
    auto* lay = boundedColumn(p);

    gprsenabled_ = new QGroupBox(p);
    gprsenabled_->setObjectName("gprsenabled");
    gprsenabled_->setCheckable(true);
    auto* gl = new QVBoxLayout(gprsenabled_);
    auto* choices = new QFormLayout;
    gprsmode_ = choiceList("gprsmode", 3, gprsenabled_);
    choices->addRow(caption("gprsmode_label", gprsenabled_), gprsmode_);
    protocol_ = choiceList("protocol", 2, gprsenabled_);
    choices->addRow(caption("protocol_label", gprsenabled_), protocol_);
    gl->addLayout(choices);
    gprssettings_ = new FormGrid("gprssettings", GprsRows, gprsenabled_);
    // The byte limits given to fieldCell in this grid match those pageToGprs uses when saving;
    // change both together.
    gprssettings_->setSpec(StationKeyRow, fieldCell(16, isAsciiAlnum));
    gprssettings_->setSpec(StationIpRow, fieldCell(15, isAddressChar));
    gprssettings_->setSpec(StationPortRow, CellSpec::spin(0, 65535));
    gprssettings_->setSpec(BackupIpRow, fieldCell(15, isAddressChar));
    gprssettings_->setSpec(BackupPortRow, CellSpec::spin(0, 65535));
    gprssettings_->setSpec(TestPeriodRow, CellSpec::spin(15, 600, 10));
    gprssettings_->setSpec(TestCodeRow, fieldCell(2));
    gprssettings_->setSpec(EncryptionRow, CellSpec::check());
    // Starts with the editor for protocol 0, in line with the initial shownProtocol_; gprsToPage
    // replaces it once a record is loaded.
    setObjectCodeEditor(0);
    // The station key is a secret: drawn as '*', typed without echo.
    stationKeyDelegate_ = new SecretRowDelegate([g = gprssettings_](int row, int) { return g->spec(row); },
                                                gprssettings_);
    // The row delegate takes the place of the grid's general one for this row. Its lambda passes
    // on the grid's own spec, so the key keeps its limit of 16 letters and digits. The view does
    // not own the delegate; the grid does, as its parent.
    gprssettings_->setItemDelegateForRow(StationKeyRow, stationKeyDelegate_);
    checkCellsAsTyped(gprssettings_, [](int row, int) {
        return row == StationIpRow || row == BackupIpRow ? FieldRule(checkHost) : FieldRule();
    });
    fitGridHeight(gprssettings_);
    gl->addWidget(gprssettings_);
    gl->addLayout(showButtonRow(secretToggle(
        "stationkeyshow", [this](bool shown) { stationKeyDelegate_->setShown(shown, gprssettings_); }, gprsenabled_)));
    gprsenabled_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    lay->addWidget(gprsenabled_);
    QHBoxLayout* noteRow = nullptr;
    // noteBar hands back the bar's inner layout through noteRow, and noteText needs it to put the
    // label there, so the two calls must stay in this order.
    accessNote_ = noteBar("monitoring_access_note", p, &noteRow);
    accessNoteText_ = noteText(accessNote_, noteRow);
    lay->addWidget(accessNote_);

    auto* apn = new QGroupBox(p);
    apn->setObjectName("apngroup");
    auto* al = new QVBoxLayout(apn);
    apngrid_ = new FormGrid("apngrid", 3, apn);
    // Rows 0, 1 and 2 hold apn, apnUser and apnPassword, by position; gprsToPage and pageToGprs
    // rely on the same numbers and the same 31 byte limit.
    for (int r = 0; r < 3; ++r)
        apngrid_->setSpec(r, fieldCell(31));
    fitGridHeight(apngrid_);
    al->addWidget(apngrid_);
    apn->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    lay->addWidget(apn);
    lay->addStretch();

    // Monitoring and the mobile application's connection share the modem.
    connect(gprsenabled_, &QGroupBox::clicked, this, [this] { monitoringSetsAccess(false); });
    // clicked and activated come from user actions, not from setChecked or setCurrentIndex, so
    // loading a record does not alter the access tab. Choosing mode 0 ticks the mobile access,
    // modes 1 and 2 untick it, and a click on the group box unticks it whichever way the box went.
    connect(gprsmode_, &QComboBox::activated, this, [this](int mode) { monitoringSetsAccess(mode == 0); });
    connect(protocol_, &QComboBox::activated, this, [this](int protocol) { protocolChosen(protocol); });
    return p;
}

void CommPage::monitoringSetsAccess(bool on)
{
    // Both states are read first because setChecked below runs mobileAccessToggled before it
    // returns, and that may also clear the bridge tick. settingAccess_ tells that handler the
    // change came from here, so it leaves the note alone.
    const bool accessBefore = mobile_->isChecked();
    const bool bridgeBefore = sendemailviabridge_->isChecked();
    settingAccess_ = true;
    mobile_->setChecked(on);
    settingAccess_ = false;
    // Nothing changed, so there is nothing new to report, and a note already on view stays.
    if (mobile_->isChecked() == accessBefore)
        return;
    // The boxes changed are on other tabs: said here, where the user clicked, since a write
    // sends them as they are now.
    const bool bridgeOff = bridgeBefore && !sendemailviabridge_->isChecked();
    // The sentence is kept as a function rather than a text, so it can be built again from the
    // current translations. It captures copies, as both locals are gone when it runs later. With
    // access lost and the bridge tick cleared, the note has two sentences.
    accessNoteBuild_ = [on, bridgeOff] {
        QString t = T(on ? "monitoring.access.on" : "monitoring.access.off")
                        .arg(T("mobile_connection_enabled"), T("commtab_access"));
        if (bridgeOff)
            t += " " + T("monitoring.bridge.off").arg(T("sendemailviabridge"), T("commtab_email"));
        return t;
    };
    accessNoteText_->setText(accessNoteBuild_());
    accessNote_->show();
}

void CommPage::hideAccessNote()
{
    // mobile_ can be toggled before the monitoring tab has created the note, hence the null check.
    // Emptying the builder leaves no old sentence to rebuild.
    if (accessNote_)
        accessNote_->hide();
    accessNoteBuild_ = nullptr;
}

void CommPage::setObjectCodeEditor(int protocol)
{
    // Protocol 1 edits the code as a number from 0 to 65535, another protocol as up to four
    // letters or digits. This sets just the cell's spec, so protocolChosen and gprsToPage put a
    // text in the matching form right after it.
    gprssettings_->setSpec(ObjectCodeRow, protocol == kKronosNet ? CellSpec::spin(0, 65535)
                                                                 : fieldCell(4, isAsciiAlnum));
}

void CommPage::protocolChosen(int protocol)
{
    // activated is also sent when the user picks the entry already selected; without this test
    // that would wipe the object code.
    if (protocol == shownProtocol_)
        return;
    // An open editor was made for the old form of the code, so it is closed before the spec and
    // the text change under it.
    gprssettings_->closeCellEditor();
    setObjectCodeEditor(protocol);
    // A code of one form has no meaning in the other, so it is reset: going from protocol 0 to 1
    // turns 12AB into 0, and going back gives 0000, not 12AB.
    gprssettings_->setText(ObjectCodeRow, protocol == kKronosNet ? "0" : "0000");
    shownProtocol_ = protocol;
}

void CommPage::gprsToPage()
{
    const GprsCfgStruct& g = w_.config().gprsCfg;
    gprsenabled_->setChecked(g.enabled != 0);
    apngrid_->setText(0, toQString(fieldAnsi(g.apn)));
    apngrid_->setText(1, toQString(fieldAnsi(g.apnUser)));
    apngrid_->setText(2, toQString(fieldAnsi(g.apnPassword)));
    setChoice(gprsmode_, g.mode);
    setChoice(protocol_, g.protocol);
    // Taken from the box so that the next pick is compared with what the user sees. Left at 0
    // after loading protocol 1, re-picking that protocol would count as a change and replace a
    // code of 1234 with 0.
    shownProtocol_ = protocol_->currentIndex();
    // The editor and the text below are both chosen by the recorded protocol, so the cell's form
    // and its content agree.
    setObjectCodeEditor(g.protocol);
    gprssettings_->setText(ObjectCodeRow, toQString(objectCodeText(g.objectCode, g.protocol == kKronosNet)));
    gprssettings_->setText(StationKeyRow, toQString(fieldAnsi(g.stationKey)));
    gprssettings_->setText(StationIpRow, toQString(fieldAnsi(g.stationIp)));
    // Both station ports are kept in the record as text, unlike the mail server's port, which is a
    // number.
    gprssettings_->setText(StationPortRow, toQString(fieldAnsi(g.stationPort)));
    gprssettings_->setText(BackupIpRow, toQString(fieldAnsi(g.backupIp)));
    gprssettings_->setText(BackupPortRow, toQString(fieldAnsi(g.backupPort)));
    gprssettings_->setNumber(TestPeriodRow, g.testPeriod);
    gprssettings_->setText(TestCodeRow, toQString(twoCharCodeText(g.testCode)));
    gprssettings_->setChecked(EncryptionRow, g.packetEncryption != 0);
}

void CommPage::pageToGprs()
{
    GprsCfgStruct& g = w_.config().gprsCfg;
    g.enabled = gprsenabled_->isChecked() ? 1 : 0;
    putAnsi(g.apn, toStdString(apngrid_->text(0)), 31);
    putAnsi(g.apnUser, toStdString(apngrid_->text(1)), 31);
    putAnsi(g.apnPassword, toStdString(apngrid_->text(2)), 31);
    // Index -1 means the box shows no choice; the recorded mode is then kept instead of being cast
    // to 255. The protocol below is treated the same way.
    if (gprsmode_->currentIndex() >= 0)
        g.mode = static_cast<uint8_t>(gprsmode_->currentIndex());
    if (protocol_->currentIndex() >= 0)
        g.protocol = static_cast<uint8_t>(protocol_->currentIndex());
    // Must come after g.protocol is set, because the protocol decides whether the text is stored
    // as a number or as characters.
    putObjectCode(g.objectCode, toStdString(gprssettings_->text(ObjectCodeRow)), g.protocol == kKronosNet);
    putAnsi(g.stationKey, toStdString(gprssettings_->text(StationKeyRow)), 16);
    putAnsi(g.stationIp, toStdString(gprssettings_->text(StationIpRow)), 15);
    // Five bytes are enough for the largest port the cell accepts, 65535.
    putAnsi(g.stationPort, toStdString(gprssettings_->text(StationPortRow)), 5);
    putAnsi(g.backupIp, toStdString(gprssettings_->text(BackupIpRow)), 15);
    putAnsi(g.backupPort, toStdString(gprssettings_->text(BackupPortRow)), 5);
    // portValue serves here as a plain 16-bit conversion; the narrower range of 15 to 600 comes
    // from the cell's spin editor.
    g.testPeriod = portValue(gprssettings_, TestPeriodRow);
    putTwoCharCode(g.testCode, toStdString(gprssettings_->text(TestCodeRow)));
    g.packetEncryption = gprssettings_->checked(EncryptionRow) ? 1 : 0;
}

// ---- e-mail ----------------------------------------------------------------------------

QWidget* CommPage::buildEmailTab()
{
    auto* p = new QWidget;
    p->setObjectName("commtab_email");
    auto* lay = boundedColumn(p);
    email_active_ = checkBox("email_active", p);
    lay->addWidget(email_active_);
    sendemailviabridge_ = checkBox("sendemailviabridge", p);
    lay->addWidget(sendemailviabridge_);

    smtpgrid_ = new FormGrid("smtpgrid", SmtpRows, p);
    for (int r : {ServerRow, UserRow, PasswordRow, SenderRow})
        smtpgrid_->setSpec(r, fieldCell(31));
    smtpgrid_->setSpec(PortRow, CellSpec::spin(0, 65535));
    smtpgrid_->setSpec(SmsOnErrorRow, CellSpec::check());
    // The mail account's password is a secret like the access passwords.
    smtpPasswordDelegate_ = new SecretRowDelegate([g = smtpgrid_](int row, int) { return g->spec(row); }, smtpgrid_);
    // As with the station key, the delegate gets the grid's spec passed through, so masking the
    // row does not lift its 31 byte limit.
    smtpgrid_->setItemDelegateForRow(PasswordRow, smtpPasswordDelegate_);
    checkCellsAsTyped(smtpgrid_, [](int row, int) {
        return row == ServerRow ? FieldRule(checkHost) : row == SenderRow ? FieldRule(checkEmail) : FieldRule();
    });
    fitGridHeight(smtpgrid_);
    lay->addWidget(smtpgrid_);
    lay->addLayout(showButtonRow(
        secretToggle("smtppassshow", [this](bool shown) { smtpPasswordDelegate_->setShown(shown, smtpgrid_); }, p)));

    auto* form = new QFormLayout;
    email_crypto_box_ = choiceList("email_crypto_box", 3, p);
    form->addRow(caption("email_crypto_box_label", p), email_crypto_box_);
    site_name_ = new QLineEdit(p);
    site_name_->setObjectName("site_name");
    // Sent without Polish letters: the field shows the name so as it is typed.
    limitEdit(site_name_, {20, FieldEncoding::Ansi},
              [](const QString& t) { return QString::fromStdString(replacePolishLetters(t.toStdString())); });
    form->addRow(caption("site_name_label", p), site_name_);
    lay->addLayout(form);
    lay->addStretch();

    // toggled fires for changes from code too, so when mobileAccessToggled clears the bridge tick,
    // the SMTP grid is enabled again through this connection.
    connect(sendemailviabridge_, &QCheckBox::toggled, this, [this] { applyEmailEnabling(); });
    connect(email_active_, &QCheckBox::toggled, this, [this] { applyEmailEnabling(); });
    return p;
}

void CommPage::mobileAccessToggled(bool on)
{
    // Ticked or unticked by hand (or shown anew): the note of the monitoring tab no longer holds.
    if (!settingAccess_)
        hideAccessNote();
    // Mail through the bridge needs the mobile connection: losing it takes the bridge
    // away, e-mail active or not, so that no tick stays behind a greyed box.
    if (!loading_ && !on)
        sendemailviabridge_->setChecked(false);
    // Needed even when the bridge was not ticked: no signal comes from that box then, yet whether
    // it can be ticked depends on the new state of mobile_.
    applyEmailEnabling();
}

void CommPage::applyEmailEnabling()
{
    // During loading the boxes are set one after another, and a decision from half of them would
    // be wrong. The greying is therefore not updated here, and this must be called again once
    // loading_ is cleared.
    if (loading_)
        return;
    // With the bridge ticked, the SMTP grid and the encryption box are greyed. If it is unticked
    // while the mobile access is off, the bridge box greys itself as well and cannot be ticked
    // again until the access is back.
    const bool viaBridge = sendemailviabridge_->isChecked();
    smtpgrid_->setEnabled(!viaBridge);
    email_crypto_box_->setEnabled(!viaBridge);
    // A tick that came with a file or module stays changeable even without the mobile connection.
    sendemailviabridge_->setEnabled(mobile_->isChecked() || viaBridge);
}

void CommPage::smtpToPage()
{
    const SmtpStruct& s = w_.config().smtp;
    smtpgrid_->setText(ServerRow, toQString(fieldAnsi(s.server)));
    smtpgrid_->setNumber(PortRow, s.port);
    smtpgrid_->setText(UserRow, toQString(fieldAnsi(s.user)));
    smtpgrid_->setText(PasswordRow, toQString(fieldAnsi(s.password)));
    smtpgrid_->setText(SenderRow, toQString(fieldAnsi(s.sender)));
    smtpgrid_->setChecked(SmsOnErrorRow, s.smsOnError != 0);
    site_name_->setText(toQString(fieldAnsi(s.siteName)));
    email_active_->setChecked(s.enabled != 0);
    setChoice(email_crypto_box_, s.security);
    // A Plexa record with the bridge set (the field is always 0 there) must not grey out the SMTP settings.
    sendemailviabridge_->setChecked(s.viaBridge != 0 && w_.boardType() == BoardArvel);
}

void CommPage::pageToSmtp()
{
    // A greyed grid still holds its texts, so the server settings are saved unchanged even when
    // mail goes through the bridge.
    SmtpStruct& s = w_.config().smtp;
    putAnsi(s.server, toStdString(smtpgrid_->text(ServerRow)), 31);
    s.port = portValue(smtpgrid_, PortRow);
    putAnsi(s.user, toStdString(smtpgrid_->text(UserRow)), 31);
    putAnsi(s.password, toStdString(smtpgrid_->text(PasswordRow)), 31);
    putAnsi(s.sender, toStdString(smtpgrid_->text(SenderRow)), 31);
    s.smsOnError = smtpgrid_->checked(SmsOnErrorRow) ? 1 : 0;
    // The letters are replaced before the 20 byte limit is applied, so the limit counts the text
    // as it will be stored.
    putAnsi(s.siteName, replacePolishLetters(toStdString(site_name_->text())), 20);
    s.enabled = email_active_->isChecked() ? 1 : 0;
    if (email_crypto_box_->currentIndex() >= 0)
        s.security = static_cast<uint8_t>(email_crypto_box_->currentIndex());
    // The board is checked again on saving: a tick still set when the board is not BoardArvel is
    // stored as 0.
    s.viaBridge = w_.boardType() == BoardArvel && sendemailviabridge_->isChecked() ? 1 : 0;
}

} // namespace arvel

/*
 * Edits the four values of the remote connection in a modal dialog. The constructor ties a rule to
 * every edit, load() fills the edits from the settings, and store() writes them back once no edit
 * has a problem, taking the four together or none. accept() closes the dialog when store() returns
 * true, so a refused value leaves it open. The constructor fills in no values, so load() has to
 * come before the dialog is shown.
 */
#include "bridgesettings.h"

#include "ui/appsettings.h"
#include "ui/fieldmarks.h"
#include "ui/pages/widgetmaker.h"
#include "ui/prompter.h"
#include "ui/secretedit.h"
#include "ui/translate.h"

#include "rules/fieldcheck.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace arvel {

namespace {

constexpr int kServiceIdLength = 16;

// A port the remote connection cannot do without: "not set" (empty or 0) is no choice here.
FieldVerdict requiredPort(std::string_view v)
{
    // Empty, "0" and "000" hold nothing but zeros and get the port fault at once; "080" has
    // another digit and goes on to checkPort().
    return v.find_first_not_of('0') == std::string_view::npos ? FieldVerdict{"check.port"} : checkPort(v);
}

// The identity goes to the service byte for byte: printable ASCII only.
FieldVerdict serviceIdRule(std::string_view v)
{
    // 0x21 to 0x7E pass, so a space inside the identity is refused as well; bytes from 0x80 up
    // fail too.
    for (unsigned char c : v)
        if (c <= 0x20 || c >= 0x7F)
            return {"bridgesettings.ascii"};
    return checkLength(v, kServiceIdLength, true);
}

QLineEdit* field(const char* name, int maxLength, QWidget* parent)
{
    auto* e = named<QLineEdit>(name, parent);
    e->setMaxLength(maxLength);
    return e;
}

} // namespace

TbridgeSettings::TbridgeSettings(AppSettings& settings, Prompter& prompter, QWidget* parent)
    : QDialog(parent), settings_(settings), prompter_(prompter)
{
    setObjectName("bridgesettings");
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    auto* intro = named<QLabel>("bridgesettings_intro", this);
    intro->setWordWrap(true);
    lay->addWidget(intro);

    auto* form = new QFormLayout;
    host_ = field("bridgehost", 253, this);
    checkAsTyped(host_, checkHost);
    form->addRow(named<QLabel>("bridgehost_label", this), host_);
    modulePort_ = field("bridgemoduleport", 5, this);
    checkAsTyped(modulePort_, requiredPort);
    form->addRow(named<QLabel>("bridgemoduleport_label", this), modulePort_);
    servicePort_ = field("bridgeserviceport", 5, this);
    checkAsTyped(servicePort_, requiredPort);
    form->addRow(named<QLabel>("bridgeserviceport_label", this), servicePort_);
    serviceId_ = field("bridgeserviceid", kServiceIdLength, this);
    checkAsTyped(serviceId_, serviceIdRule);
    showId_ = secretToggle("bridgeserviceidshow", serviceId_, this);
    // Room for the whole identity, masked or shown.
    const QChar mask(style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, serviceId_));
    // Seventeen characters, one more than the identity holds, measured both as mask characters and
    // as 'W'. The wider is taken, so that switching the mask does not cut the text, and 12 pixels
    // are added.
    serviceId_->setMinimumWidth(std::max(serviceId_->fontMetrics().horizontalAdvance(QString(kServiceIdLength + 1, mask)),
                                         serviceId_->fontMetrics().horizontalAdvance(QString(kServiceIdLength + 1, 'W'))) +
                                12);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(serviceId_, 1);
    idRow->addWidget(showId_);
    form->addRow(named<QLabel>("bridgeserviceid_label", this), idRow);
    lay->addLayout(form);

    demoNote_ = named<QLabel>("bridgesettings_demo", this);
    demoNote_->setWordWrap(true);
    demoNote_->hide();
    lay->addWidget(demoNote_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("bridgesettings_buttons");
    connect(buttons, &QDialogButtonBox::accepted, this, &TbridgeSettings::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
    retranslate();
    setMinimumWidth(460);
}

void TbridgeSettings::retranslate()
{
    setWindowTitle(T("bridgesettings.title"));
    retranslateTree(this);
    recheckFields(this);
}

void TbridgeSettings::load(bool thisRunOnly)
{
    thisRunOnly_ = thisRunOnly;
    host_->setText(settings_.bridgeHost);
    // A port of 0 appears as "0", which requiredPort() refuses, so OK does not pass until another
    // port is typed.
    modulePort_->setText(QString::number(settings_.bridgeModulePort));
    servicePort_->setText(QString::number(settings_.bridgeServicePort));
    serviceId_->setText(settings_.bridgeServiceId);
    // The dialog may be loaded again after the identity was left shown, so it starts masked each
    // time.
    showId_->setChecked(false);
    demoNote_->setVisible(thisRunOnly);
    host_->setFocus();
}

bool TbridgeSettings::store()
{
    const std::pair<const char*, QLineEdit*> fields[] = {{"bridgehost_label", host_},
                                                         {"bridgemoduleport_label", modulePort_},
                                                         {"bridgeserviceport_label", servicePort_},
                                                         {"bridgeserviceid_label", serviceId_}};
    // Trimmed before the check, as serviceIdRule() refuses a space that came along with pasted
    // text. The trimmed text stays in the edit even when a value is refused.
    for (const auto& [label, edit] : fields)
        edit->setText(edit->text().trimmed());
    QStringList refused;
    QLineEdit* first = nullptr;
    // Goes through every field before saying anything, so one message lists the faults together
    // and the focus goes to the first.
    for (const auto& [label, edit] : fields) {
        const QString why = fieldProblem(edit);
        if (why.isEmpty())
            continue;
        refused << T(label) + ": " + why;
        if (!first)
            first = edit;
    }
    if (!refused.isEmpty()) {
        prompter_.error(this, T("IDS_4"), T("bridgesettings.refused") + "\n\n" + refused.join('\n'));
        first->setFocus();
        return false;
    }
    settings_.bridgeHost = host_->text();
    settings_.bridgeModulePort = modulePort_->text().toInt();
    settings_.bridgeServicePort = servicePort_->text().toInt();
    settings_.bridgeServiceId = serviceId_->text();
    // A load for this run alone skips the write. A failed write is reported but still returns
    // true: the settings already hold the new values, and the dialog closes.
    if (!thisRunOnly_ && !settings_.saveBridge())
        prompter_.error(this, T("IDS_4"), T("bridgesettings.notsaved").arg(settings_.userFile()));
    return true;
}

void TbridgeSettings::accept()
{
    if (store())
        QDialog::accept();
}

} // namespace arvel

// Failures that must not be missed: besides the short pop-up, a bar above the pages
// names what failed and stays until the user closes it or starts the next action;
// what cannot be stored is refused, with the reasons, before a save or a write; and
// refused values are asked about.
#include "tokno.h"

#include "translate.h"
#include "windows/statushistory.h"

#include "qt/qtstring.h"
#include "rules/fieldcheck.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTime>

namespace arvel {

namespace {
// The limit counts lines, not messages: a text with a line break in it takes two of the four.
constexpr int kFailureLines = 4;
}

QWidget* Tokno::buildFailureBar(QWidget* parent)
{
    auto* bar = new QFrame(parent);
    bar->setObjectName("failbar");
    bar->setStyleSheet("QFrame#failbar{background:#fde2e1;border:1px solid #c0392b;border-radius:4px;}"
                       "QLabel{color:#7b1d14;font-weight:bold;}");
    auto* lay = new QHBoxLayout(bar);
    lay->setContentsMargins(8, 4, 4, 4);
    auto* icon = new QLabel(bar);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(20, 20));
    lay->addWidget(icon);
    failText_ = new QLabel(bar);
    failText_->setObjectName("failtext");
    failText_->setProperty("trKey", "");
    failText_->setWordWrap(true);
    failText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lay->addWidget(failText_, 1);
    auto* ok = new QPushButton(bar);
    ok->setObjectName("failbar_ok");
    connect(ok, &QPushButton::clicked, this, [this] { clearFailure(); });
    lay->addWidget(ok);
    bar->hide();
    // showFailure, clearFailure and failureText test this pointer, so a call made before the bar
    // is built does nothing.
    failBar_ = bar;
    return bar;
}

void Tokno::showFailure(const QString& text)
{
    if (!text.isEmpty())
        showFailure(std::function<QString()>([text] { return text; }));
}

void Tokno::showFailure(std::function<QString()> build)
{
    if (!failBar_ || !build)
        return;
    const QString text = build();
    if (text.isEmpty())
        return;
    if (failBar_->isHidden())
        failureLines_.clear();
    failureLines_.push_back({QTime::currentTime().toString("HH:mm:ss"), std::move(build)});
    while (failureLines_.size() > kFailureLines)
        failureLines_.erase(failureLines_.begin());
    showFailureLines();
    failBar_->show();
    history_->markFailure(text);
}

void Tokno::showFailure(const Message& message)
{
    showFailure(std::function<QString()>([message] { return QString::fromStdString(message.text()); }));
}

void Tokno::showFailureLines()
{
    QStringList lines;
    for (const FailureLine& line : failureLines_)
        lines << line.time + "  " + line.build();
    failText_->setText(lines.join('\n'));
}

void Tokno::statusFailure(const QString& text)
{
    statusText(text);
    showFailure(text);
}

void Tokno::statusFailure(std::function<QString()> build)
{
    statusText(build);
    showFailure(std::move(build));
}

void Tokno::statusFailure(const Message& message)
{
    statusFailure(std::function<QString()>([message] { return QString::fromStdString(message.text()); }));
}

void Tokno::clearFailure()
{
    if (!failBar_)
        return;
    failureLines_.clear();
    failText_->clear();
    failBar_->hide();
}

QString Tokno::failureText() const
{
    return failBar_ && !failBar_->isHidden() ? failText_->text() : QString();
}

bool Tokno::isFailureMessage(const std::string& id)
{
    static const char* const kFailures[] = {"IDS_568", "IDS_604", "IDS_580", "IDS_582", "IDS_578", "IDS_171",
                                            "IDS_561", "IDS_143", "IDS_156", "IDS_170", "IDS_148", "IDS_601",
                                            "IDS_588", "IDS_588a", "id.writefailed", "selftest.failed",
                                            "ident.oldhardware", "ident.unknowndevice", "IDS_109", "IDS_524",
                                            "IDS_QUEUE_FULL"};
    for (const char* f : kFailures)
        if (id == f)
            return true;
    return false;
}

bool Tokno::pagesStorable()
{
    QStringList reasons;
    for (auto& check : storeChecks)
        if (check)
            reasons << check();
    if (reasons.isEmpty())
        return true;
    beep(BeepKind::Error);
    const QString text = T("IDS_NOT_STORABLE") + "\n\n" + reasons.mid(0, 12).join('\n');
    // The reasons are made by the pages in the language of now: asked again after a switch
    // (what was said stays when the pages have been mended since).
    showFailure(std::function<QString()>([this, said = reasons.first()] {
        QStringList now;
        for (auto& check : storeChecks)
            if (check)
                now << check();
        return T("IDS_NOT_STORABLE") + " " + (now.isEmpty() ? said : now.first());
    }));
    prompter_->error(this, T("IDS_4"), text);
    return false;
}

bool Tokno::confirmInvalidFields(const char* goOnKey)
{
    PagesToStructs();
    const auto refused = invalidFields(cfg_);
    if (refused.empty())
        return true;
    // Every refused value, in the list that scrolls as the changes before a write do.
    QStringList lines;
    for (const InvalidField& f : refused)
        lines << "• " + toQString(describeRefused(f, boardType()));
    beep(BeepKind::Error);
    return prompter_->questionWithList(this, "invalidfields", T("IDS_207"), T("check.list").arg(refused.size()), lines,
                                       T(goOnKey));
}

} // namespace arvel

#include "statushistory.h"
#include "screenfit.h"

#include "ui/translate.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace arvel {

namespace {
// Messages that come in turns (status read, status received, …) collapse into one line each.
constexpr size_t kRepeatWindow = 3;
} // namespace

StatusHistory::StatusHistory(QWidget* parent) : QToolButton(parent)
{
    setObjectName("message_history");
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(this, &QToolButton::clicked, this, &StatusHistory::openList);
}

void StatusHistory::add(const QString& text, std::function<QString()> build)
{
    if (text.trimmed().isEmpty())
        return;
    const size_t look = std::min(kRepeatWindow, entries_.size());
    for (size_t i = 0; i < look; ++i)
        if (entries_[i].text == text) {
            Entry e = std::move(entries_[i]);
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            e.time = now();
            ++e.repeats;
            if (build)
                e.build = std::move(build);
            entries_.push_front(std::move(e));
            fillList();
            return;
        }
    entries_.push_front({now(), text, std::move(build)});
    while (entries_.size() > static_cast<size_t>(kKept))
        entries_.pop_back();
    fillList();
}

void StatusHistory::markFailure(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    if (entries_.empty() || entries_.front().text != text)
        add(text);
    entries_.front().failure = true;
    fillList();
}

QStringList StatusHistory::lines() const
{
    QStringList out;
    for (const Entry& e : entries_) {
        QString line = e.time.toString("HH:mm:ss") + "  " + e.current();
        if (e.repeats > 1)
            line += QString("  (×%1)").arg(e.repeats);
        out << line;
    }
    return out;
}

bool StatusHistory::isFailure(int line) const
{
    return line >= 0 && line < static_cast<int>(entries_.size()) && entries_[static_cast<size_t>(line)].failure;
}

void StatusHistory::openList()
{
    if (!popup_) {
        popup_ = new QFrame(this, Qt::Popup);
        popup_->setObjectName("message_history_window");
        popup_->setFrameShape(QFrame::StyledPanel);
        auto* lay = new QVBoxLayout(popup_);
        lay->setContentsMargins(6, 6, 6, 6);
        auto* heading = new QLabel(popup_);
        heading->setObjectName("message_history_title");
        QFont f = heading->font();
        f.setBold(true);
        heading->setFont(f);
        lay->addWidget(heading);
        list_ = new QListWidget(popup_);
        list_->setObjectName("message_history_list");
        list_->setWordWrap(true);
        list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        lay->addWidget(list_);
    }
    // Shown in the language chosen now.
    popup_->findChild<QLabel*>("message_history_title")->setText(T("message_history_title"));
    // Above the button, within the window and the screen.
    QWidget* top = window();
    const QRect area = top->screen() ? top->screen()->availableGeometry() : QRect(0, 0, 1366, 768);
    const int width = std::min({720, std::max(320, top->width() - 40), area.width()});
    const int height = std::min({360, std::max(160, top->height() / 2), area.height()});
    popup_->resize(width, height);
    QPoint at = mapToGlobal(QPoint(0, -height));
    at.setX(std::clamp(at.x(), area.left(), area.right() - width + 1));
    at.setY(std::clamp(at.y(), area.top(), area.bottom() - height + 1));
    popup_->move(at);
    popup_->show();
    fillList();
    // Its frame, known now, inside the screen too.
    const QRect frame = popup_->frameGeometry();
    if (const QRect fitted = fitFrame(frame, area); fitted != frame)
        popup_->move(popup_->pos() + fitted.topLeft() - frame.topLeft());
    popup_->raise();
}

void StatusHistory::fillList()
{
    // Filled when it opens; while open it follows every new message.
    if (!list_ || !popup_->isVisible())
        return;
    list_->clear();
    const QStringList shown = lines();
    for (int i = 0; i < shown.size(); ++i) {
        auto* it = new QListWidgetItem(shown[i], list_);
        if (isFailure(i)) {
            it->setForeground(QColor(0x9b, 0x1c, 0x12));
            it->setIcon(style()->standardIcon(QStyle::SP_MessageBoxCritical));
        }
    }
    if (shown.isEmpty()) {
        auto* it = new QListWidgetItem(T("message_history_empty"), list_);
        it->setFlags(Qt::NoItemFlags);
    }
}

} // namespace arvel

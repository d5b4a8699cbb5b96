/*
 * Keeps top-level windows, frame included, inside the available area of a screen. An event filter
 * on the application hands a window to keepOnScreen as it is shown; that picks a screen, adds the
 * frame margins, lets fitFrame cut and move the outer rectangle, and takes the margins off again
 * before setting the geometry. placeMainWindow chooses a start geometry, and leaves a restored one
 * for the filter to correct.
 */
#include "screenfit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace arvel {

namespace {

// A title bar and a thin border, for a window manager that has not said yet.
const QMargins kUsualFrame(4, 32, 4, 4);

// The parent's screen comes first, so a dialog opens where its owner is; then the screen under the
// window's centre. The result is null when there is no screen at all, so callers check it.
QScreen* screenFor(const QWidget* window)
{
    if (const QWidget* parent = window->parentWidget())
        if (QScreen* s = parent->window()->screen())
            return s;
    if (QScreen* s = QGuiApplication::screenAt(window->geometry().center()))
        return s;
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

bool placesItself(const QWidget* w)
{
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return true;
    default:
        return false;
    }
}

class ScreenKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Spontaneous show events come from the window system, as when a minimised window is
        // restored, and must not move the window.
        if (e->type() == QEvent::Show && !e->spontaneous() && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() && !placesItself(w))
                keepOnScreen(w);
        }
        return false;
    }
};

} // namespace

// Cutting the size first keeps the clamp's upper bound from falling below its lower one. A frame
// 1340 wide at x 100, in an area 1280 wide from 0, becomes 1280 wide at x 0.
QRect fitFrame(const QRect& frame, const QRect& available)
{
    const int width = std::min(frame.width(), available.width());
    const int height = std::min(frame.height(), available.height());
    const int x = std::clamp(frame.x(), available.left(), available.left() + available.width() - width);
    const int y = std::clamp(frame.y(), available.top(), available.top() + available.height() - height);
    return {x, y, width, height};
}

QMargins frameMarginsOf(const QWidget* window)
{
    auto known = [](const QWidget* w) {
        return w && w->isVisible() && w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
    };
    // Null margins count as not known, so another visible window is asked next.
    if (const QMargins m = known(window); !m.isNull())
        return m;
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != window && !placesItself(other))
            if (const QMargins m = known(other); !m.isNull())
                return m;
    return kUsualFrame;
}

void keepOnScreen(QWidget* window)
{
    if (!window || !window->isWindow() || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen |
                                                                    Qt::WindowMinimized)))
        return;
    QScreen* screen = screenFor(window);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins margins = frameMarginsOf(window);
    QRect frame = window->geometry().marginsAdded(margins);
    if (!window->testAttribute(Qt::WA_Moved)) {
        // Not placed yet: over the window it belongs to, else in the middle of the screen.
        const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        frame.moveCenter(owner && owner->isVisible() ? owner->frameGeometry().center() : available.center());
    }
    const QRect fitted = fitFrame(frame, available).marginsRemoved(margins);
    // An unchanged geometry is not set again.
    if (fitted != window->geometry())
        window->setGeometry(fitted);
}

void keepWindowsOnScreen()
{
    static ScreenKeeper* keeper = nullptr;
    // Without an application nothing is installed, and a later call can still do it.
    if (keeper || !qApp)
        return;
    keeper = new ScreenKeeper(qApp);
    qApp->installEventFilter(keeper);
}

void placeMainWindow(QWidget& window, const QByteArray& kept, QSize wanted)
{
    // A kept geometry is taken as it was; keepOnScreen brings it inside when it is shown.
    if (!kept.isEmpty() && window.restoreGeometry(kept))
        return;
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window.resize(wanted);
        return;
    }
    const QRect available = screen->availableGeometry();
    const QMargins margins = frameMarginsOf(&window);
    // The room is for the contents: 1280x800 less margins of 4, 32, 4, 4 leaves 1272x764.
    const QRect room = available.marginsRemoved(margins);
    if (wanted.width() <= room.width() && wanted.height() <= room.height()) {
        QRect frame(QPoint(), wanted.grownBy(margins));
        frame.moveCenter(available.center());
        window.setGeometry(frame.marginsRemoved(margins));
        return;
    }
    // Un-maximised it keeps to the screen as well.
    window.setGeometry(room);
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

} // namespace arvel

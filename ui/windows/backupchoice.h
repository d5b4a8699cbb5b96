// The open and compare buttons of a window's list of backups, and a double click that
// compares: each passes the chosen backup on through the window's signal.
#pragma once

#include <QObject>
#include <QPushButton>
#include <QString>

namespace arvel {

template <class Window, class View>
void connectBackupChoice(Window* window, View* list, QPushButton* open, QPushButton* compare,
                         QString (Window::*selected)() const)
{
    auto passOn = [window, selected](void (Window::*signal)(const QString&)) {
        return [window, selected, signal] {
            const QString path = (window->*selected)();
            if (!path.isEmpty())
                emit(window->*signal)(path);
        };
    };
    QObject::connect(list, &View::itemDoubleClicked, window, passOn(&Window::compareRequested));
    QObject::connect(open, &QPushButton::clicked, window, passOn(&Window::openRequested));
    QObject::connect(compare, &QPushButton::clicked, window, passOn(&Window::compareRequested));
}

} // namespace arvel

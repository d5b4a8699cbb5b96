// A secret (a password, the SIM PIN, a key) typed without echo, with the button that shows it.
#pragma once

#include "ui/translate.h"

#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace arvel {

// The button beside a secret ("Pokaż") shows it and, clicked again, hides it ("Ukryj"):
// its caption always names what the next click does. `show` applies what it asks for.
inline QPushButton* secretToggle(const QString& name, std::function<void(bool shown)> show, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setCheckable(true);
    QObject::connect(b, &QPushButton::toggled, b, [b, name, show = std::move(show)](bool shown) {
        show(shown);
        b->setProperty("trKey", shown ? QStringLiteral("secret.hide") : name);
        b->setText(T(translationKey(b)));
    });
    return b;
}

// The same for a secret typed in a line edit.
inline QPushButton* secretToggle(const QString& name, QLineEdit* secret, QWidget* parent)
{
    secret->setEchoMode(QLineEdit::Password);
    return secretToggle(
        name, [secret](bool shown) { secret->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); }, parent);
}

} // namespace arvel

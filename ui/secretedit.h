// A secret (a password, the SIM PIN) typed without echo, with the button that shows it.
#pragma once

#include "ui/translate.h"

#include <QLineEdit>
#include <QPushButton>

namespace arvel {

// A secret is typed without echo; the button beside it ("Pokaż") shows it and, clicked
// again, hides it ("Ukryj"): its caption always names what the next click does.
inline QPushButton* secretToggle(const QString& name, QLineEdit* secret, QWidget* parent)
{
    secret->setEchoMode(QLineEdit::Password);
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setCheckable(true);
    QObject::connect(b, &QPushButton::toggled, secret, [b, secret, name](bool shown) {
        secret->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        b->setProperty("trKey", shown ? QStringLiteral("secret.hide") : name);
        b->setText(T(translationKey(b)));
    });
    return b;
}

} // namespace arvel

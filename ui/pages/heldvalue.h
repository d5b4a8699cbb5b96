// Numbers and choices shown in controls that cannot hold every stored value (a
// spin box's range or decimals, a list without the stored index): the control
// remembers the value it was shown from and gives that back unless the user changed
// what was shown, so showing and collecting a configuration never alters a value
// nobody touched.
#pragma once

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace arvel {

inline void showHeld(QDoubleSpinBox* s, double v)
{
    const QSignalBlocker b(s);
    s->setValue(std::isfinite(v) ? v : 0.0);
    s->setProperty("heldShown", s->value());
    s->setProperty("heldFrom", v);
}

inline void showHeld(QSpinBox* s, long long v)
{
    const QSignalBlocker b(s);
    s->setValue(static_cast<int>(std::clamp<long long>(v, s->minimum(), s->maximum())));
    s->setProperty("heldShown", s->value());
    s->setProperty("heldFrom", v);
}

inline bool heldChanged(const QAbstractSpinBox* s)
{
    const QVariant shown = s->property("heldShown");
    if (!shown.isValid())
        return true;
    if (auto* d = qobject_cast<const QDoubleSpinBox*>(s))
        return d->value() != shown.toDouble();
    if (auto* i = qobject_cast<const QSpinBox*>(s))
        return i->value() != shown.toInt();
    return true;
}

// The spin box's value into `field` when the user changed it, otherwise the value it was shown from.
template <typename T>
void takeHeld(const QDoubleSpinBox* s, T& field)
{
    if (!heldChanged(s)) {
        field = static_cast<T>(s->property("heldFrom").toDouble());
        return;
    }
    if constexpr (std::is_floating_point_v<T>)
        field = static_cast<T>(s->value());
    else
        field = static_cast<T>(std::clamp<double>(std::round(s->value()), std::numeric_limits<T>::min(),
                                                  std::numeric_limits<T>::max()));
}

template <typename T>
void takeHeld(const QSpinBox* s, T& field)
{
    field = static_cast<T>(heldChanged(s) ? s->value() : s->property("heldFrom").toLongLong());
}

// A stored list index: outside the list the choice shows nothing and gives the stored index back.
inline void showChoice(QComboBox* c, int index)
{
    const QSignalBlocker b(c);
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
    c->setProperty("heldFrom", index);
}

template <typename T>
void takeChoice(const QComboBox* c, T& field)
{
    if (c->currentIndex() >= 0)
        field = static_cast<T>(c->currentIndex());
    else if (const QVariant v = c->property("heldFrom"); v.isValid())
        field = static_cast<T>(v.toInt());
}

// Bit `bit` of `flags` from a tick.
template <typename T>
void putBit(T& flags, int bit, bool on)
{
    flags = static_cast<T>(on ? flags | (1u << bit) : flags & ~(1u << bit));
}

} // namespace arvel

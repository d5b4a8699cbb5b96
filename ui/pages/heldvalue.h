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

// A stored value outside the range the user may choose from is shown as it is: the
// range widens to hold it, and narrows back to the choosable one as soon as the user
// changes the value. The box thus never shows a value other than the stored one.
template <typename Box, typename V>
void widenToHeld(Box* s, V v)
{
    if (!s->property("heldMin").isValid()) {
        s->setProperty("heldMin", s->minimum());
        s->setProperty("heldMax", s->maximum());
        QObject::connect(s, &Box::valueChanged, s, [s] {
            using R = decltype(s->minimum());
            const R lo = s->property("heldMin").template value<R>(), hi = s->property("heldMax").template value<R>();
            if (s->minimum() != lo || s->maximum() != hi)
                s->setRange(lo, hi);
        });
    }
    using R = decltype(s->minimum());
    const R lo = s->property("heldMin").template value<R>(), hi = s->property("heldMax").template value<R>();
    s->setRange(std::min<R>(lo, static_cast<R>(v)), std::max<R>(hi, static_cast<R>(v)));
}

inline void showHeld(QDoubleSpinBox* s, double v)
{
    const QSignalBlocker b(s);
    const double shown = std::isfinite(v) ? v : 0.0;
    widenToHeld(s, shown);
    s->setValue(shown);
    s->setProperty("heldShown", s->value());
    s->setProperty("heldFrom", v);
}

inline void showHeld(QSpinBox* s, long long v)
{
    const QSignalBlocker b(s);
    const int shown = static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(),
                                                             std::numeric_limits<int>::max()));
    widenToHeld(s, shown);
    s->setValue(shown);
    s->setProperty("heldShown", s->value());
    s->setProperty("heldFrom", v);
}

// A number stored in steps (0.5 °C, say): what the user typed snaps to the nearest step
// when the box is left, so the box shows what will be stored.
inline void keepToSteps(QDoubleSpinBox* s)
{
    QObject::connect(s, &QDoubleSpinBox::editingFinished, s, [s] {
        const double step = s->singleStep();
        if (step <= 0)
            return;
        const double snapped = std::round(s->value() / step) * step;
        if (snapped != s->value())
            s->setValue(std::clamp(snapped, s->minimum(), s->maximum()));
    });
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

// Controls made with their object names (which also key their texts), for the
// pages and tool windows.
#pragma once

#include "rules/fieldnames.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QSpinBox>
#include <QWidget>

namespace arvel {

// Names a control; its text is keyed by `trKey` when given, by the name otherwise.
template <typename W>
W* named(W* w, const QString& name, const QString& trKey = {})
{
    w->setObjectName(name);
    if (!trKey.isEmpty())
        w->setProperty("trKey", trKey);
    return w;
}

template <typename W>
W* named(const QString& name, QWidget* parent, const QString& trKey = {})
{
    return named(new W(parent), name, trKey);
}

inline QSpinBox* wholeSpin(const QString& name, int min, int max, QWidget* parent)
{
    auto* s = named<QSpinBox>(name, parent);
    s->setRange(min, max);
    return s;
}

inline QDoubleSpinBox* realSpin(const QString& name, double min, double max, int decimals, QWidget* parent,
                                double step = 1.0)
{
    auto* s = named<QDoubleSpinBox>(name, parent);
    s->setRange(min, max);
    s->setDecimals(decimals);
    s->setSingleStep(step);
    return s;
}

// A list of `count` items whose texts come from `trKey` (the object name when empty) + ".0", ".1" ….
inline QComboBox* choiceList(const QString& name, int count, QWidget* parent, const QString& trKey = {})
{
    auto* c = named<QComboBox>(name, parent);
    if (!trKey.isEmpty())
        c->setProperty("trKey", trKey);
    for (int i = 0; i < count; ++i)
        c->addItem(QString());
    return c;
}

// The translation keys of a field's choices, as the lists of differences name them.
inline QStringList choiceKeys(const char* path)
{
    QStringList out;
    for (const std::string& k : fieldChoiceKeys(path))
        out << QString::fromStdString(k);
    return out;
}

// A list of `count` tick items, texts keyed as above.
inline QListWidget* tickList(const QString& name, int count, QWidget* parent)
{
    auto* l = named<QListWidget>(name, parent);
    for (int i = 0; i < count; ++i) {
        auto* it = new QListWidgetItem(l);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    l->setMaximumHeight(count * 24 + 8);
    return l;
}

} // namespace arvel

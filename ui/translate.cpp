/*
 * Looks texts up by key in the translation table and writes them onto Qt objects. retranslateTree
 * hands the root and its descendants to retranslateOne, which gets the key from translationKey,
 * asks hasText which texts exist and sets just those through T. A control without a row keeps the
 * text it had. No text is cached here, so the pass can be repeated after a language switch.
 */
#include "translate.h"

#include "translation/translations.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>
#include <QWidget>

namespace arvel {

QString T(const char* key)
{
    return QString::fromStdString(tr(key));
}

QString T(const QString& key)
{
    return QString::fromStdString(tr(key.toStdString()));
}

bool hasText(const QString& key)
{
    return builtinTranslations().contains(key.toStdString());
}

QStringList Ts(const QStringList& keys)
{
    QStringList out;
    out.reserve(keys.size());
    for (const auto& k : keys)
        out << T(k);
    return out;
}

Message saidMessage(const std::string& id, const std::string& text)
{
    // The match is made against the active language only: a text said in another language fails it
    // and stays literal.
    if (!id.empty() && QString::fromStdString(text) == T(QString::fromStdString(id)))
        return Message(id);
    return Message::literal(text);
}

QString translationKey(const QObject* o)
{
    // A trKey set to an empty string is still a valid QVariant, so it yields an empty key and
    // retranslateOne skips the object. objectName counts only when the property was not set.
    const QVariant k = o->property("trKey");
    return k.isValid() ? k.toString() : o->objectName();
}

namespace {

void retranslateOne(QObject* o)
{
    const QString key = translationKey(o);
    if (key.isEmpty())
        return;
    // T gives back the key itself when there is no row, so without these checks a raw key would
    // show up as a caption.
    const bool has = hasText(key);
    const QString hintKey = key + ".hint";
    const bool hasHint = hasText(hintKey);

    // QAction is no QWidget, so it has to be handled before the cast below.
    if (auto* a = qobject_cast<QAction*>(o)) {
        if (has)
            a->setText(T(key));
        if (hasHint) {
            a->setToolTip(T(hintKey));
            a->setStatusTip(T(hintKey));
        }
        return;
    }
    auto* w = qobject_cast<QWidget*>(o);
    if (!w)
        return;
    if (hasHint)
        w->setToolTip(T(hintKey));
    if (auto* m = qobject_cast<QMenu*>(w)) {
        if (has)
            m->setTitle(T(key));
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        if (has)
            g->setTitle(T(key));
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (has)
            b->setText(T(key));
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        if (has)
            l->setText(T(key));
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < c->count(); ++i) {
            const QString k = key + "." + QString::number(i);
            if (hasText(k))
                c->setItemText(i, T(k));
        }
    } else if (auto* lw = qobject_cast<QListWidget*>(w)) {
        for (int i = 0; i < lw->count(); ++i) {
            const QString k = key + "." + QString::number(i);
            if (hasText(k))
                lw->item(i)->setText(T(k));
        }
    } else if (auto* t = qobject_cast<QTableWidget*>(w)) {
        for (int c = 0; c < t->columnCount(); ++c) {
            const QString k = key + ".c" + QString::number(c);
            if (hasText(k)) {
                // A header item is null until one is set; the table then owns it.
                if (!t->horizontalHeaderItem(c))
                    t->setHorizontalHeaderItem(c, new QTableWidgetItem);
                t->horizontalHeaderItem(c)->setText(T(k));
            }
        }
        for (int r = 0; r < t->rowCount(); ++r) {
            const QString k = key + ".r" + QString::number(r);
            if (hasText(k)) {
                if (!t->verticalHeaderItem(r))
                    t->setVerticalHeaderItem(r, new QTableWidgetItem);
                t->verticalHeaderItem(r)->setText(T(k));
            }
        }
    }
}

} // namespace

void retranslateTree(QObject* root)
{
    retranslateOne(root);
    // The search descends through all levels but leaves out root, hence the separate call above.
    const auto children = root->findChildren<QObject*>();
    for (QObject* o : children)
        retranslateOne(o);
}

} // namespace arvel

// Captions follow the active language by control name: a widget's text comes from
// the row of the translation table keyed by its objectName (or by its "trKey"
// property, for parts of reusable widgets that share one set of texts). Hints use
// the key + ".hint", list items key + ".0", ".1" …, table rows key + ".rN" and
// columns key + ".cN". Messages are keyed IDS_….
#pragma once

#include "translation/message.h"

#include <QString>
#include <QStringList>

#include <string>

class QObject;

namespace arvel {

// Text of a key in the active language (the key itself when the table has no row).
QString T(const char* key);
QString T(const QString& key);
bool hasText(const QString& key);
// Texts of a list of keys.
QStringList Ts(const QStringList& keys);
// A text the link said under `id`: the table's message when it is that message's text (so
// that it follows a language switch), else the text as it is.
Message saidMessage(const std::string& id, const std::string& text);

// Re-translates every caption, hint, list item and table heading under `root`.
void retranslateTree(QObject* root);

// The key a widget is translated by.
QString translationKey(const QObject* o);

} // namespace arvel

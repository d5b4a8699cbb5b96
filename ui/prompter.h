// The modal questions, message boxes and file dialogs of the main window behind
// one interface, so that tests can answer them without a user.
#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace arvel {

enum class SaveAnswer { Save, Discard, Cancel };

class Prompter {
public:
    virtual ~Prompter() = default;
    // Yes/No question with the question icon; true = Yes.
    virtual bool question(QWidget* parent, const QString& caption, const QString& text);
    // Yes/No question over a list that may be long (the changes before a write): the
    // heading, every line in a list that scrolls, then the question; true = Yes. `name` is
    // the window's object name (F1 opens its section of the manual).
    virtual bool questionWithList(QWidget* parent, const QString& name, const QString& caption, const QString& heading,
                                  const QStringList& lines, const QString& ask);
    virtual void error(QWidget* parent, const QString& caption, const QString& text);
    virtual void information(QWidget* parent, const QString& caption, const QString& text);
    // Save / Discard / Cancel question about unsaved changes.
    virtual SaveAnswer askSave(QWidget* parent, const QString& caption, const QString& text);
    // OK/Cancel error box; true = OK.
    virtual bool errorOkCancel(QWidget* parent, const QString& caption, const QString& text);
    // File dialogs; an empty result means cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& file, const QString& filter,
                                 const QString& defaultSuffix);
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& file, const QString& filter);
    // One line of text (the find dialog); empty = cancelled.
    virtual QString askText(QWidget* parent, const QString& title, const QString& label);
};

// The window questionWithList shows (not yet shown): Yes accepts, No rejects.
QDialog* listQuestionDialog(QWidget* parent, const QString& name, const QString& caption, const QString& heading,
                            const QStringList& lines, const QString& ask);

// Turns a filter of the form "Description (*.ext)|*.ext", one pair or more, into Qt's
// "Description (*.ext)", pairs joined by ";;".
QString qtFileFilter(const QString& filter);

} // namespace arvel

/*
 * Puts the program's modal questions, messages and file dialogs on the screen with Qt's own
 * dialogs, each call blocking until the user answers. Answers come back as plain values, so
 * callers never see Qt's button codes. Both file dialogs pass their filter through qtFileFilter
 * and then share runFileDialog, which sets the layout, runs the dialog and reduces the outcome to
 * one path or an empty string.
 */
#include "prompter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>
#include <QInputDialog>
#include <QMessageBox>

namespace arvel {

bool Prompter::question(QWidget* parent, const QString& caption, const QString& text)
{
    // No is the default button, so pressing Enter without reading does not confirm.
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

SaveAnswer Prompter::askSave(QWidget* parent, const QString& caption, const QString& text)
{
    const auto b = QMessageBox::question(parent, caption, text,
                                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                         QMessageBox::Save);
    // Whatever is neither Save nor Discard counts as Cancel, so an unexpected result never drops
    // the changes.
    return b == QMessageBox::Save ? SaveAnswer::Save : b == QMessageBox::Discard ? SaveAnswer::Discard
                                                                                  : SaveAnswer::Cancel;
}

void Prompter::error(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox::critical(parent, caption, text);
}

void Prompter::information(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox::information(parent, caption, text);
}

bool Prompter::errorOkCancel(QWidget* parent, const QString& caption, const QString& text)
{
    return QMessageBox::critical(parent, caption, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

namespace {

// The files with their details, each column as wide as what it shows (the name takes the
// room left), so that neither names nor dates are cut.
QString runFileDialog(QFileDialog& d)
{
    d.setViewMode(QFileDialog::Detail);
    d.resize(900, 540);
    // The tree exists only in Qt's own dialog; with a native one the search may give null and the
    // column setup is skipped.
    if (auto* files = d.findChild<QTreeView*>("treeView")) {
        QHeaderView* h = files->header();
        h->setStretchLastSection(false);
        h->setSectionResizeMode(QHeaderView::ResizeToContents);
        // Must follow the call for all columns, which would otherwise reset the name column to its
        // contents' width.
        h->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().first();
}

} // namespace

QString Prompter::saveFileName(QWidget* parent, const QString& title, const QString& file, const QString& filter,
                               const QString& defaultSuffix)
{
    QFileDialog d(parent, title, file, qtFileFilter(filter));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(defaultSuffix);
    // A folder alone would be offered as the file's name.
    if (!QFileInfo(file).fileName().isEmpty())
        d.selectFile(file);
    return runFileDialog(d);
}

QString Prompter::openFileName(QWidget* parent, const QString& title, const QString& file, const QString& filter)
{
    QFileDialog d(parent, title, file, qtFileFilter(filter));
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(d);
}

QString Prompter::askText(QWidget* parent, const QString& title, const QString& label)
{
    bool ok = false;
    const QString t = QInputDialog::getText(parent, title, label, QLineEdit::Normal, QString(), &ok);
    // OK on an empty line gives the same result as Cancel.
    return ok ? t : QString();
}

QString qtFileFilter(const QString& filter)
{
    if (!filter.contains('|'))
        return filter;
    // Pairs of description and pattern: "AMR (*.amr)|*.amr|WAV (*.wav)|*.wav".
    const QStringList parts = filter.split('|');
    QStringList entries;
    // Steps by pairs; a last description without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& desc = parts[i];
        // "Text|*.txt" becomes "Text (*.txt)", while "AMR (*.amr)|*.amr" keeps its description, as
        // a parenthesis is taken to hold the pattern already.
        entries << (desc.contains('(') ? desc : desc + " (" + parts[i + 1] + ")");
    }
    return entries.join(";;");
}

} // namespace arvel

/*
 * Each call opens a modal Qt dialog, blocks until it is closed and reduces the outcome to a plain
 * result. Dismissing a question gives false or Cancel, and dismissing a file or text dialog gives
 * an empty string. Both file dialogs pass their filter through qtFileFilter first, because Qt does
 * not understand the paired form.
 */
#include "prompter.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace arvel {

bool Prompter::question(QWidget* parent, const QString& caption, const QString& text)
{
    // No is the default button, so pressing Enter by habit does not confirm.
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

SaveAnswer Prompter::askSave(QWidget* parent, const QString& caption, const QString& text)
{
    const auto b = QMessageBox::question(parent, caption, text,
                                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                         QMessageBox::Save);
    // Escape and the close button come back as Cancel; Discard needs its own button pressed.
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

QString Prompter::saveFileName(QWidget* parent, const QString& title, const QString& file, const QString& filter,
                               const QString& defaultSuffix)
{
    // A dialog object replaces the static getSaveFileName because that one takes no default
    // suffix, which is added to a name typed without one.
    QFileDialog d(parent, title, file, qtFileFilter(filter));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(defaultSuffix);
    d.selectFile(file);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().first();
}

QString Prompter::openFileName(QWidget* parent, const QString& title, const QString& file, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, file, qtFileFilter(filter));
}

QString Prompter::askText(QWidget* parent, const QString& title, const QString& label)
{
    bool ok = false;
    const QString t = QInputDialog::getText(parent, title, label, QLineEdit::Normal, QString(), &ok);
    // An accepted empty line looks the same to the caller as a cancelled dialog.
    return ok ? t : QString();
}

QString qtFileFilter(const QString& filter)
{
    if (!filter.contains('|'))
        return filter;
    // Pairs of description and pattern: "AMR (*.amr)|*.amr|WAV (*.wav)|*.wav".
    const QStringList parts = filter.split('|');
    QStringList entries;
    // A last part without a partner is dropped. "WAV|*.wav" becomes "WAV (*.wav)"; a description
    // that already has a parenthesis is kept as it is.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& desc = parts[i];
        entries << (desc.contains('(') ? desc : desc + " (" + parts[i + 1] + ")");
    }
    return entries.join(";;");
}

} // namespace arvel

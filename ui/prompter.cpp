#include "prompter.h"

#include <algorithm>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeView>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace arvel {

bool Prompter::question(QWidget* parent, const QString& caption, const QString& text)
{
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

bool Prompter::questionWithList(QWidget* parent, const QString& name, const QString& caption, const QString& heading,
                                const QStringList& lines, const QString& ask)
{
    QDialog* d = listQuestionDialog(parent, name, caption, heading, lines, ask);
    const bool yes = d->exec() == QDialog::Accepted;
    delete d;
    return yes;
}

QDialog* listQuestionDialog(QWidget* parent, const QString& name, const QString& caption, const QString& heading,
                            const QStringList& lines, const QString& ask)
{
    auto* d = new QDialog(parent);
    d->setObjectName(name);
    d->setWindowTitle(caption);
    auto* lay = new QVBoxLayout(d);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(d);
    const int side = d->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, d);
    icon->setPixmap(d->style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, d).pixmap(side, side));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* head = new QLabel(heading, d);
    head->setObjectName("listquestionheading");
    head->setWordWrap(true);
    top->addWidget(head, 1);
    lay->addLayout(top);
    auto* list = new QListWidget(d);
    list->setObjectName("questionlist");
    list->addItems(lines);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lay->addWidget(list, 1);
    auto* question = new QLabel(ask, d);
    question->setWordWrap(true);
    lay->addWidget(question);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, d);
    buttons->button(QDialogButtonBox::No)->setDefault(true);
    QObject::connect(buttons->button(QDialogButtonBox::Yes), &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(buttons->button(QDialogButtonBox::No), &QPushButton::clicked, d, &QDialog::reject);
    lay->addWidget(buttons);
    // As wide as the longest line and as tall as the lines, within the screen; the list
    // scrolls for the rest.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int rows = list->count() * std::max(1, list->sizeHintForRow(0)) + 2 * list->frameWidth() + 8;
    const int width = std::min(avail.width() * 9 / 10, std::max(480, list->sizeHintForColumn(0) + 48));
    const int height = std::min(avail.height() * 8 / 10, d->sizeHint().height() - list->sizeHint().height() + rows);
    d->resize(width, height);
    return d;
}

SaveAnswer Prompter::askSave(QWidget* parent, const QString& caption, const QString& text)
{
    const auto b = QMessageBox::question(parent, caption, text,
                                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                         QMessageBox::Save);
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
    if (auto* files = d.findChild<QTreeView*>("treeView")) {
        QHeaderView* h = files->header();
        h->setStretchLastSection(false);
        h->setSectionResizeMode(QHeaderView::ResizeToContents);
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
    return ok ? t : QString();
}

QString qtFileFilter(const QString& filter)
{
    if (!filter.contains('|'))
        return filter;
    // Pairs of description and pattern: "AMR (*.amr)|*.amr|WAV (*.wav)|*.wav".
    const QStringList parts = filter.split('|');
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& desc = parts[i];
        entries << (desc.contains('(') ? desc : desc + " (" + parts[i + 1] + ")");
    }
    return entries.join(";;");
}

} // namespace arvel

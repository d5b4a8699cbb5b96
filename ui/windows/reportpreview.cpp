#include "reportpreview.h"

#include "storage/fileio.h"
#include "report/reportpdf.h"
#include "ui/translate.h"

#include <QCheckBox>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

namespace arvel {

ReportPreview::ReportPreview(std::function<QString(bool)> build, QPrinter* printer, QWidget* parent)
    : QPrintPreviewDialog(printer, parent), build_(std::move(build))
{
    setObjectName("reportpreview");
    setWindowTitle(T("report.title"));
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                       QPageLayout::Millimeter));
    printer->setDocName(T("report.title"));
    showSecrets_ = new QCheckBox(T("report.showsecrets"), this);
    showSecrets_->setObjectName("report_showsecrets");
    // The checkbox joins the dialog's own toolbar, which is looked up by type. Without a toolbar
    // it stays a plain child of the dialog, and its state is still read at every paint.
    if (auto* bar = findChild<QToolBar*>()) {
        bar->addSeparator();
        bar->addWidget(showSecrets_);
    }
    connect(showSecrets_, &QCheckBox::toggled, this, [this] {
        if (auto* preview = findChild<QPrintPreviewWidget*>())
            preview->updatePreview();
    });
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreview::paint);
    resize(1000, 760);
}

void ReportPreview::paint(QPrinter* printer)
{
    html_ = build_(showSecrets_->isChecked());
    // Printed to a file, the report is the owner's alone (names and numbers of the site's
    // users, its passwords when shown): the print system then writes into a file that
    // is already 0600 and keeps that mode.
    if (!printer->outputFileName().isEmpty())
        makePrivateFile(printer->outputFileName().toStdString());
    printReport(html_, *printer);
}

} // namespace arvel

#include "reportpdf.h"

#include "config/settingsfile_io.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QTextDocument>

namespace arvel {

void layOutReport(QTextDocument& doc, const QString& html)
{
    doc.setDocumentMargin(0);
    doc.setHtml(html);
}

void printReport(const QString& html, QPagedPaintDevice& device)
{
    QTextDocument doc;
    layOutReport(doc, html);
    // Laid out for the page as printed: print() would otherwise lay out a copy of its own
    // with 2 cm margins inside the printer's.
    doc.setPageSize(device.pageLayout().paintRect(QPageLayout::Point).size());
    doc.print(&device);
}

QByteArray reportPdf(const QString& html, const QString& title)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator("ArvelLTE Manager");
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                         QPageLayout::Millimeter));
        printReport(html, writer);
    }
    return buffer.data();
}

bool writeReportPdf(const QString& html, const QString& title, const QString& path, QString* error)
{
    const QByteArray pdf = reportPdf(html, title);
    std::string why;
    // Names and numbers of the site's users (and, when shown, its passwords): its owner's alone.
    if (!writeFileReplacing(path.toStdString(), std::vector<uint8_t>(pdf.begin(), pdf.end()), &why,
                            NewFileAccess::Private)) {
        if (error)
            *error = QString::fromStdString(why);
        return false;
    }
    return true;
}

} // namespace arvel

#include "reportpdf.h"

#include "storage/fileio.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextOption>

namespace arvel {

QPageLayout reportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

void layOutReport(QTextDocument& doc, const QString& html, const QSizeF& page)
{
    doc.setDocumentMargin(0);
    // Without ligatures: "fi" stays two letters for whoever searches or copies the PDF's text.
    QFont font = doc.defaultFont();
    font.setStyleStrategy(QFont::PreferNoShaping);
    doc.setDefaultFont(font);
    // Lines break between words only, never inside one (a heading read "Polaryza|cja").
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(option);
    doc.setHtml(html);
    // Laid out for the page as printed: print() would otherwise lay out a copy of its own
    // with 2 cm margins inside the printer's.
    doc.setPageSize(page);
}

void printReport(const QString& html, QPagedPaintDevice& device)
{
    QTextDocument doc;
    layOutReport(doc, html, device.pageLayout().paintRect(QPageLayout::Point).size());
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
        writer.setPageLayout(reportPageLayout());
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

// Lays out a report's HTML on A4 pages (Qt's rich-text engine) and writes it as PDF.
// Needs a QGuiApplication (the offscreen platform will do).
#pragma once

#include <QByteArray>
#include <QString>

#include <QPageLayout>
#include <QSizeF>

class QPagedPaintDevice;
class QTextDocument;

namespace arvel {

// The report's page when it is written as PDF: A4, 15 mm margins.
QPageLayout reportPageLayout();
// The report's document laid out for a page whose printable part is `page` (points), as
// it is printed.
void layOutReport(QTextDocument& doc, const QString& html, const QSizeF& page);
// Prints the report on a printer or PDF writer, laid out once for its page.
void printReport(const QString& html, QPagedPaintDevice& device);
// The PDF file's bytes.
QByteArray reportPdf(const QString& html, const QString& title);
// Writes the PDF through the atomic writer; false with `error` set when it cannot.
bool writeReportPdf(const QString& html, const QString& title, const QString& path, QString* error = nullptr);

} // namespace arvel

// Lays out a report's HTML on A4 pages (Qt's rich-text engine) and writes it as PDF.
// Needs a QGuiApplication (the offscreen platform will do).
#pragma once

#include <QByteArray>
#include <QString>

class QPagedPaintDevice;
class QTextDocument;

namespace arvel {

// The report's document as printed: A4, 15 mm margins.
void layOutReport(QTextDocument& doc, const QString& html);
// Prints the report on a printer or PDF writer, laid out once for its page.
void printReport(const QString& html, QPagedPaintDevice& device);
// The PDF file's bytes.
QByteArray reportPdf(const QString& html, const QString& title);
// Writes the PDF through the atomic writer; false with `error` set when it cannot.
bool writeReportPdf(const QString& html, const QString& title, const QString& path, QString* error = nullptr);

} // namespace arvel

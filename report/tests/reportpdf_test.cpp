// The configuration report as it is laid out on its pages: no word is broken across two
// lines (headings read "Polaryza|cja" before), no table is wider than the page, and a long
// script line goes on below itself rather than past the page's edge (it was cut there).
#include "report/reportpdf.h"
#include "report/report.h"

#include "model/tests/fixtures.h"
#include "model/recordtext.h"
#include "translation/translations.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace arvel;

namespace {

// Every place where a line of the laid-out document starts inside a word, as "…ab|cd…".
QStringList brokenWords(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        const QString text = b.text();
        for (int i = 1; layout && i < layout->lineCount(); ++i) {
            const int at = layout->lineAt(i).textStart();
            if (at > 0 && at < text.size() && text[at - 1].isLetterOrNumber() && text[at].isLetterOrNumber())
                out << text.mid(std::max(0, at - 12), 12) + "|" + text.mid(at, 12);
        }
    }
    return out;
}

// The lines of text wider than the page (a script line in a block that keeps its lines).
QStringList widerThan(const QTextDocument& doc, qreal width)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (int i = 0; b.layout() && i < b.layout()->lineCount(); ++i)
            if (b.layout()->lineAt(i).naturalTextWidth() > width + 1)
                out << b.text().left(40);
    return out;
}

// The tables wider than the page, by the text of their second row's first cell.
QStringList tooWide(const QTextDocument& doc, qreal width)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextTable* table = QTextCursor(b).currentTable();
        if (!table || table->cellAt(QTextCursor(b)).row() != 0 || table->cellAt(QTextCursor(b)).column() != 0)
            continue;
        const QRectF r = doc.documentLayout()->frameBoundingRect(table);
        if (r.width() > width + 1) {
            const QTextTableCell cell = table->cellAt(std::min(1, table->rows() - 1), 0);
            out << QString("%1 pt: %2").arg(r.width()).arg(cell.firstCursorPosition().block().text());
        }
    }
    out.removeDuplicates();
    return out;
}

} // namespace

TEST(ReportLayout, WordsAreNotBrokenAndTablesFitThePage)
{
    const QSizeF page = reportPageLayout().paintRect(QPageLayout::Point).size();
    for (uint8_t board : {uint8_t(BoardArvel), uint8_t(BoardPlexa)}) {
        auto c = arvel::testing::filledConfiguration(board);
        // The longest names without a blank the grids take.
        for (int i = 0; i < 8; ++i)
            putUtf8(c->input.inputs[i].name, "Czujka_ruchu_salon_" + std::to_string(i + 1));
        for (int i = 0; i < 4; ++i) {
            putUtf8(c->out.outputs[i].name, "Brama_wjazdowa_nr_" + std::to_string(i + 1));
            putAnsi(c->out.outputs[i].smsOnText, "OTWORZ_BRAME_WJAZD" + std::to_string(i + 1));
        }
        for (int i = 0; i < 8; ++i)
            putAnsi(c->users.entries[i].email, "administrator.obiektu@firma.pl");
        // A script line longer than the page (the script view does not wrap it either).
        std::string line;
        while (line.size() < 300)
            line += "O1=I1&I2|I3;";
        putAnsi(c->logTxt.text, "int I1;\rmain(){\r" + line + "\r};\r", 2047);
        for (int lang = 1; lang <= kLanguageCount; ++lang) {
            SCOPED_TRACE(std::to_string(board) + " in language " + std::to_string(lang));
            ReportOptions o;
            o.language = lang;
            QTextDocument doc;
            layOutReport(doc, QString::fromStdString(configurationReportHtml(*c, o)), page);
            doc.documentLayout()->documentSize();   // lays every page out
            const QStringList broken = brokenWords(doc);
            EXPECT_TRUE(broken.isEmpty()) << broken.join("  ").toStdString();
            const QStringList wide = widerThan(doc, page.width());
            EXPECT_TRUE(wide.isEmpty()) << wide.join("; ").toStdString();
            EXPECT_LE(doc.documentLayout()->documentSize().width(), page.width() + 1)
                << tooWide(doc, page.width()).join("; ").toStdString();
        }
    }
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

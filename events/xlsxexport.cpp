#include "xlsxexport.h"

#include "storage/fileio.h"
#include "translation/translations.h"
#include "storage/filepath.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace arvel::events {

namespace {
bool validTime(const LogTime& t)
{
    // The month is tested before it indexes this table; month 13 would otherwise read past its
    // end.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= days[t.month - 1] && t.hour < 24 &&
           t.minute < 60;
}
} // namespace

namespace {

bool writeWorkbook(const std::string& path, const uint8_t* records, int count, const TextLookup& texts,
                   int recordsPerSheet, std::string* error)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows go out in order: the sheet is not held in memory
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
    if (!wb) {
        *error = tr("xlsx.cannotcreate");
        return false;
    }
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* dateFmt = workbook_add_format(wb);
    format_set_num_format(dateFmt, "yyyy.mm.dd hh:mm");
    lxw_format* oneDecimal = workbook_add_format(wb);
    format_set_num_format(oneDecimal, "0.0");

    const LogDecoder d(texts);
    const auto headers = d.headers();
    static const double widths[kLogColumns] = {8, 17, 16, 12, 12, 14, 15, 15, 9, 10, 10, 10, 10};
    // A limit of 0 or less would leave `first` where it is, and the loop would add sheets without
    // end.
    recordsPerSheet = std::max(1, recordsPerSheet);
    int sheetNo = 0;
    int first = 0;
    // The body runs at least once, so an empty log still gives a workbook with one sheet and its
    // header.
    do {
        ++sheetNo;
        const std::string name = sheetNo == 1 ? std::string("Log") : "Log " + std::to_string(sheetNo);
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.c_str());
        // The header has to be written before the records: in constant-memory mode a row can no
        // longer be changed once a later row has been started.
        for (int c = 0; c < kLogColumns; ++c) {
            worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr);
            worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), headers[static_cast<size_t>(c)].c_str(), bold);
        }
        worksheet_freeze_panes(ws, 1, 0);

        // A number cell of the xlsx format cannot hold NaN or infinity, so these are written as
        // words.
        auto number = [&](lxw_row_t row, lxw_col_t col, double v, lxw_format* f) {
            if (std::isfinite(v))
                worksheet_write_number(ws, row, col, v, f);
            else
                worksheet_write_string(ws, row, col, std::isnan(v) ? "NAN" : v > 0 ? "INF" : "-INF", nullptr);
        };
        // Five records at two a sheet give the ranges 0-1, 2-3 and 4. The row restarts at 1 on
        // each sheet while the number in column 0 runs on: record index 2 is row 1 of the second
        // sheet with number 3.
        const int last = std::min(count, first + recordsPerSheet);
        for (int i = first; i < last; ++i) {
            const LogRecord r = logAt(records, static_cast<size_t>(i));
            const auto row = static_cast<lxw_row_t>(i - first + 1);
            worksheet_write_number(ws, row, 0, i + 1, nullptr);
            const auto tm = logTime(r);
            // Two cases fall through to text: an unset clock, which yields no time at all, and a
            // date that does not exist, such as month 13.
            if (tm && validTime(*tm)) {
                lxw_datetime dt{tm->year, tm->month, tm->day, tm->hour, tm->minute, 0.0};
                worksheet_write_datetime(ws, row, 1, &dt, dateFmt);
            } else {
                worksheet_write_string(ws, row, 1, d.cell(r, i, 1).c_str(), nullptr);
            }
            // The value itself is rounded, not just its display: 21.46 is stored as 21.5. The cell
            // format only makes sure that one decimal is shown.
            number(row, 2, shownValue(floatLE(r.temperature)), oneDecimal);
            number(row, 3, shownValue(floatLE(r.ai1)), oneDecimal);
            number(row, 4, shownValue(floatLE(r.ai2)), oneDecimal);
            // The inputs keep their leading zeros as text.
            worksheet_write_string(ws, row, 5, d.cell(r, i, 5).c_str(), nullptr);
            // The flag columns match the decoder's and not the bit order: bits 0, 1 and 4 go to
            // columns 6 to 8, bits 2 and 3 to columns 11 and 12.
            worksheet_write_number(ws, row, 6, r.flags & 1, nullptr);
            worksheet_write_number(ws, row, 7, (r.flags >> 1) & 1, nullptr);
            worksheet_write_number(ws, row, 8, (r.flags >> 4) & 1, nullptr);
            worksheet_write_number(ws, row, 9, r.netLevel, nullptr);
            worksheet_write_number(ws, row, 10, r.value30, nullptr);
            worksheet_write_number(ws, row, 11, (r.flags >> 2) & 1, nullptr);
            worksheet_write_number(ws, row, 12, (r.flags >> 3) & 1, nullptr);
        }
        first = last;
    } while (first < count);
    // Closing assembles the file, so write errors surface here. It also frees the workbook, even
    // on an error, and wb must not be used afterwards.
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) {
        *error = tr("xlsx.failed", {std::to_string(static_cast<int>(e))});
        return false;
    }
    return true;
}

} // namespace

bool writeLogXlsx(const std::string& path, const uint8_t* records, int count, const TextLookup& texts,
                  std::string* error, int recordsPerSheet)
{
    // The workbook library writes by name: it gets the atomic writer's temporary file.
    // A module's log is its site's data: the workbook is its owner's alone.
    return writeFileReplacingWith(
        path,
        [&](const std::filesystem::path& tmp, int, std::string* why) {
            return writeWorkbook(utf8Name(tmp), records, count, texts, recordsPerSheet, why);
        },
        error, NewFileAccess::Private);
}

} // namespace arvel::events

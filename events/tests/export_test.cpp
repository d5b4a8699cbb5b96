// The exports read back by independent readers: Python's csv module for the CSV,
// openpyxl for the workbook.
#include "events/csv.h"
#include "events/eventdecoder.h"
#include "events/xlsxexport.h"
#include "translation/translations.h"

#include <gtest/gtest.h>

#include "tests/support/runprogram.h"
#include "tests/support/testplatform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

using namespace arvel::events;
namespace fs = std::filesystem;

namespace {

// The system's interpreter, where the Debian reader packages live.
std::string python()
{
    return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// Rows separated by \x1e, cells by \x1f.
std::vector<std::vector<std::string>> split(const std::string& s)
{
    // These control characters do not occur in the test cells, whereas commas, quotes and line
    // breaks do, so the reader's output can be cut apart without quoting rules.
    std::vector<std::vector<std::string>> rows;
    std::stringstream in(s);
    std::string row;
    while (std::getline(in, row, '\x1e')) {
        std::vector<std::string> cells;
        std::stringstream rs(row);
        std::string cell;
        while (std::getline(rs, cell, '\x1f'))
            cells.push_back(cell);
        // getline reports nothing after a final separator, so a last empty cell has to be added by
        // hand. A row of five empty cells arrives as four separators: the loop yields four cells
        // and this line the fifth.
        if (!row.empty() && row.back() == '\x1f')
            cells.push_back("");
        rows.push_back(cells);
    }
    return rows;
}

// Gives each test a directory named after it and removes it afterwards. Tests that read files back
// skip themselves when havePython is false.
class Exports : public testing::Test {
protected:
    void SetUp() override
    {
        dir = arvel::testing::makeTempDir(std::string("arvel-export-") +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
        // The import runs in a child process, so status 0 shows that both the interpreter and
        // openpyxl are present.
        havePython = arvel::testing::runProgram({python(), "-c", "import openpyxl"}).status == 0;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    bool havePython = false;
};

TEST_F(Exports, CsvReadBackGivesTheSameCells)
{
    if (!havePython)
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    // Decoded events with Polish letters, plus cells that need quoting.
    std::vector<uint8_t> buf(3 * 64, 0);
    // The record consists of single-byte members, so it has no alignment needs and can be laid
    // over the byte buffer.
    auto* r = reinterpret_cast<EventRecord*>(buf.data());
    r[0].listBegin = 0xFF;
    r[0].year = 25, r[0].month = 1, r[0].day = 2, r[0].code = 1, r[0].p1 = 2;
    r[1].year = 25, r[1].code = 78;
    // Offset 9 is where the text of code 78 begins. The text holds a comma, quotes and a line
    // break, each of which forces quoting, and it lands in two columns of the row.
    std::strcpy(reinterpret_cast<char*>(&r[1]) + 9, "Żółć, \"brama\"\nnowa linia");
    // Year 0 puts the unset-clock text into the time column.
    r[2].year = 0, r[2].code = 84;
    std::strcpy(reinterpret_cast<char*>(&r[2]) + 11, "+48 600;100");
    const EventDecoder d(tableTexts(1), 0);
    std::vector<EventRow> rows = d.decodeAll(buf.data(), 3);
    // These two rows bypass the decoder to reach cells that it would hardly produce: all empty, CR
    // LF inside a cell, a lone comma, a lone quote and a leading blank.
    rows.push_back({"", "", "", "", ""});
    rows.push_back({"a\r\nb", ",", "\"", "x,\"y\"", " lead"});
    const auto header = d.headers();
    const fs::path path = dir / "zdarzenia.csv";
    ASSERT_TRUE(writeFile(path.string(), toCsv(header, rows)));

    // utf-8-sig removes the byte order mark, which would otherwise stick to the first header.
    // newline='' keeps CR LF inside cells as written, and strict=True turns malformed quoting into
    // an error and so a non-zero status.
    const arvel::testing::ProgramResult read = arvel::testing::runProgram({python(), "-c",
                                 "import csv,sys\n"
                                 "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline=''),strict=True))\n"
                                 "sys.stdout.write('\\x1e'.join('\\x1f'.join(r) for r in rows))\n",
                                 path.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    const std::string& out = read.out;
    const auto back = split(out);
    ASSERT_EQ(back.size(), rows.size() + 1);
    EXPECT_EQ(back[0], header);
    EXPECT_EQ(back[0][3], "Źródło");
    // Row 0 of the file is the header, so record i is found at i + 1.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(back[i + 1], std::vector<std::string>(rows[i].begin(), rows[i].end())) << i;
    EXPECT_EQ(back[2][2], "Żółć, \"brama\"\nnowa linia");
}

TEST_F(Exports, WorkbookReadBackGivesNumbersDatesAndTexts)
{
    if (!havePython)
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    std::vector<uint8_t> buf(3 * 32, 0);
    auto* r = reinterpret_cast<LogRecord*>(buf.data());
    auto put = [](uint8_t* p, float f) { std::memcpy(p, &f, 4); };
    r[0].year = 25, r[0].month = 3, r[0].day = 7, r[0].hour = 9, r[0].minute = 5;
    put(r[0].temperature, 21.46f);
    // Three significant digits turn 1234.5 into 1230, and one decimal turns 21.46 into 21.5 and
    // -0.04 into 0. The workbook must hold these shown values, not the raw floats.
    put(r[0].ai1, 1234.5f);
    put(r[0].ai2, -0.04f);
    // 0x05 sets bits 0 and 2, which reads "10100000" with I1 leftmost. 0x1F sets bits 0 to 4, so
    // the five flag columns all show 1. The level is signed and stays -75, while 200 must stay
    // unsigned; read as signed it would be -56.
    r[0].inputs = 0x05, r[0].flags = 0x1F, r[0].netLevel = -75, r[0].value30 = 200;
    r[1].year = 0;  // clock not set
    // NaN cannot be written as a numeric cell, so it is expected back as text.
    put(r[1].temperature, NAN);
    r[2].year = 25, r[2].month = 13, r[2].day = 40;  // a date that does not exist stays text
    const fs::path path = dir / "log.xlsx";
    ASSERT_TRUE(writeLogXlsx(path.string(), buf.data(), 3, tableTexts(1)));

    // The script puts a type letter before each value: e for empty, d for date, n for number, s
    // for text. A number or date stored as text would thus fail even if it looked the same. The
    // first line sent back is the freeze position, so the sheet's header is back[1] and the
    // records start at back[2].
    const arvel::testing::ProgramResult read = arvel::testing::runProgram(
        {python(), "-c",
         "import openpyxl,sys,datetime\n"
         "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
         "def c(v):\n"
         "  if v is None: return 'e:'\n"
         "  if isinstance(v,datetime.datetime): return 'd:'+v.strftime('%Y-%m-%d %H:%M')\n"
         "  if isinstance(v,(int,float)): return 'n:%g'%v\n"
         "  return 's:'+v\n"
         "rows=[[str(ws.freeze_panes)]]+[[c(v) for v in r] for r in ws.iter_rows(values_only=True)]\n"
         "sys.stdout.write('\\x1e'.join('\\x1f'.join(r) for r in rows))\n",
         path.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    const std::string& out = read.out;
    const auto back = split(out);
    // One line for the freeze position, one for the header and three for the records.
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back[0][0], "A2");  // header row frozen
    EXPECT_EQ(back[1][0], "s:ID");
    EXPECT_EQ(back[1][2], "s:Temperatura [°C]");
    // K1 to M1: the humidity columns are named too.
    EXPECT_EQ(back[1][10], "s:Wilgotność [%]");
    EXPECT_EQ(back[1][12], "s:Wilg. alarm (b)");
    EXPECT_EQ(back[2], (std::vector<std::string>{"n:1", "d:2025-03-07 09:05", "n:21.5", "n:1230", "n:0",
                                                 "s:10100000", "n:1", "n:1", "n:1", "n:-75", "n:200", "n:1", "n:1"}));
    EXPECT_EQ(back[3][1], "s:nieustawiony");
    EXPECT_EQ(back[3][2], "s:NAN");
    EXPECT_EQ(back[3][5], "s:00000000");
    EXPECT_EQ(back[4][1], "s:2025.13.40 00:00");
}

// Records past a sheet's rows go on to further sheets, each with its header: none
// is dropped. (Excel's own limit is 1,048,575 records a sheet; the test uses 2.)
TEST_F(Exports, WorkbookContinuesOnFurtherSheets)
{
    if (!havePython)
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    std::vector<uint8_t> buf(5 * 32, 0);
    const fs::path path = dir / "sheets.xlsx";
    std::string why;
    // The last argument limits a sheet to 2 records, so 5 records need three sheets of 2, 2 and 1.
    ASSERT_TRUE(writeLogXlsx(path.string(), buf.data(), 5, tableTexts(1), &why, 2)) << why;
    const arvel::testing::ProgramResult read = arvel::testing::runProgram({python(), "-c",
                                 "import openpyxl,sys\n"
                                 "wb=openpyxl.load_workbook(sys.argv[1])\n"
                                 "sys.stdout.write('\\x1e'.join('\\x1f'.join([ws.title,str(ws.freeze_panes)]+"
                                 "[str(r[0]) for r in ws.iter_rows(values_only=True)]) for ws in wb))\n",
                                 path.string()});
    ASSERT_EQ(read.status, 0) << read.err;
    const std::string& out = read.out;
    // The IDs run on from 1 to 5 across the sheets instead of starting again on each one.
    EXPECT_EQ(split(out), (std::vector<std::vector<std::string>>{{"Log", "A2", "ID", "1", "2"},
                                                                  {"Log 2", "A2", "ID", "3", "4"},
                                                                  {"Log 3", "A2", "ID", "5"}}));
}

// A good export is never destroyed by a later one that fails, and a FIFO is refused
// instead of waited on.
TEST_F(Exports, ExportsReplaceOnlyWhenWhole)
{
    std::vector<uint8_t> buf(3 * 32, 0);
    const fs::path good = dir / "good.xlsx";
    ASSERT_TRUE(writeLogXlsx(good.string(), buf.data(), 3, tableTexts(1)));
    // Taken before the failing export, to compare with afterwards.
    const auto size = fs::file_size(good);
    const fs::path fifo = dir / "pipe.csv";
    if (!arvel::testing::makeFifo(fifo))
        GTEST_SKIP() << arvel::testing::kNoFifos;
    std::string why;
    EXPECT_FALSE(writeFile(fifo.string(), "a", &why));
    EXPECT_FALSE(writeLogXlsx(fifo.string(), buf.data(), 3, tableTexts(1), &why));
    // Holds the reason given by the workbook writer, the last call that received why.
    EXPECT_EQ(why, arvel::tr("file.notregular"));
    // The refused path must still be a FIFO, not a regular file put in its place.
    EXPECT_TRUE(fs::is_fifo(fifo));
    // The directory cannot take the temporary file: the good workbook stays whole.
    ASSERT_EQ(::chmod(dir.string().c_str(), 0500), 0);
    // Root may write regardless of the mode, so the failure is expected only if the directory
    // really is closed to this user.
    if (::access(dir.string().c_str(), W_OK) != 0) {
        EXPECT_FALSE(writeLogXlsx(good.string(), buf.data(), 3, tableTexts(1), &why));
        EXPECT_EQ(fs::file_size(good), size);
    }
    // Write permission has to return before TearDown, which could not delete the files otherwise.
    // The checks above are EXPECTs, so a failed one still reaches this line.
    ASSERT_EQ(::chmod(dir.string().c_str(), 0700), 0);
}

TEST(Csv, QuotingFollowsTheStandard)
{
    // Pairs of input and expected field. A comma, quote, CR, LF or edge blank brings quotes around
    // the field, and inner quotes are doubled; Polish letters and inner blanks do not.
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"plain", "plain"}, {"", ""}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
                 {"two\nlines", "\"two\nlines\""}, {"cr\r", "\"cr\r\""}, {"zażółć", "zażółć"},
                 // Edge blanks are quoted so that a reader keeps them.
                 {" sygnałem CLIP", "\" sygnałem CLIP\""}, {"z numeru: ", "\"z numeru: \""}, {"a b", "a b"}};
    for (auto c : cases)
        EXPECT_EQ(arvel::csvField(c.in), c.out) << c.in;
    // Fixes the exact bytes of a file: the UTF-8 byte order mark first, then CR LF after each row,
    // the last one included.
    EXPECT_EQ(toCsv({"h1", "h2"}, std::vector<std::vector<std::string>>{{"1", "x,y"}}),
              "\xEF\xBB\xBFh1,h2\r\n1,\"x,y\"\r\n");
}

TEST(Csv, UnwritableFileFails)
{
    // The parent directory is missing, so nothing can be created. Both writers must report this by
    // returning false, here without a place for the reason; the null buffer goes with a count of
    // 0.
    EXPECT_FALSE(writeFile("/nonexistent-dir/x.csv", "a"));
    EXPECT_FALSE(writeLogXlsx("/nonexistent-dir/x.xlsx", nullptr, 0, tableTexts(1)));
}

} // namespace

#include "eventdecoder.h"

#include "format.h"

#include "translation/translations.h"

#include <cstdio>

namespace arvel::events {

// The codes have gaps (38 and 57), so the position in the table is not the code and the
// constructor indexes by code instead. Code 78 has an empty key because its name is text carried
// in the record. The closing entries with code 0 make that code known under an empty name.
const std::array<EventName, 91> kEventNames = {{
    {1, "IDS_9"},     {2, "IDS_70"},    {3, "IDS_11a"},   {4, "IDS_12"},    {5, "IDS_42"},    {6, "IDS_534a"},
    {7, "IDS_43"},    {8, "IDS_1"},     {9, "IDS_48"},    {10, "IDS_13"},   {11, "IDS_14"},   {12, "IDS_15"},
    {13, "IDS_16"},   {14, "IDS_17"},   {15, "IDS_52"},   {16, "IDS_20"},   {17, "IDS_21"},   {18, "IDS_176"},
    {19, "IDS_53"},   {20, "IDS_25"},   {21, "IDS_26"},   {22, "IDS_27"},   {23, "IDS_28"},   {24, "event24"},
    {25, "IDS_55e"},  {26, "IDS_56"},   {27, "IDS_58"},   {28, "IDS_47"},   {29, "IDS_195"},  {30, "IDS_59"},
    {31, "IDS_60"},   {32, "IDS_22e"},  {33, "IDS_23"},   {34, "IDS_30"},   {35, "IDS_211"},  {36, "IDS_162"},
    {37, "event37"},  {39, "IDS_29"},   {40, "IDS_33e"},  {41, "IDS_118"},  {42, "IDS_119"},  {43, "IDS_79"},
    {44, "IDS_208"},  {45, "IDS_120"},  {46, "IDS_18"},   {47, "IDS_199"},  {48, "IDS_200"},  {49, "IDS_204"},
    {50, "IDS_320"},  {51, "IDS_131"},  {52, "IDS_166"},  {53, "IDS_192"},  {54, "IDS_46"},   {55, "IDS_41"},
    {56, "IDS_62"},   {58, "IDS_280"},  {59, "IDS_311"},  {60, "IDS_163"},  {61, "IDS_312"},  {62, "IDS_317"},
    {63, "IDS_320"},  {64, "IDS_321"},  {65, "IDS_228"},  {66, "IDS_322"},  {67, "IDS_91"},   {68, "IDS_129"},
    {69, "IDS_80"},   {70, "IDS_92"},   {71, "IDS_908"},  {72, "IDS_909"},  {73, "IDS_324"},  {74, "IDS_820"},
    {75, "IDS_821"},  {76, "IDS_822"},  {77, "IDS_383"},  {78, ""},         {79, "IDS_132"},  {80, "IDS_147"},
    {81, "IDS_40"},   {82, "IDS_39"},   {83, "IDS_177"},  {84, "IDS_179"},  {85, "event85"},  {86, "event86"},
    {87, "event87"},  {88, "event88"},  {89, "event89"},  {0, ""},          {0, ""},          {0, ""},
    {0, ""},
}};

// The module's script errors: the script language's table and one more, a failure at run time.
constexpr size_t kScriptErrorCount = 19;

// The table's address and the language are captured by value, so the returned function does not
// depend on this call's locals.
TextLookup tableTexts(int language)
{
    const TranslationTable* table = &builtinTranslations();
    return [table, language](std::string_view key) { return table->text(key, language); };
}

// Reads up to a NUL or the end of the record, whichever comes first, so an unterminated text
// cannot run into the next record. An offset at or past the end gives an empty string.
std::string recordText(const EventRecord& r, size_t offset)
{
    const auto* p = reinterpret_cast<const char*>(&r);
    if (offset >= sizeof r)
        return {};
    size_t n = 0;
    while (offset + n < sizeof r && p[offset + n] != '\0')
        ++n;
    return std::string(p + offset, n);
}

EventDecoder::EventDecoder(TextLookup texts, int boardType) : texts_(std::move(texts)), boardType_(boardType)
{
    // The names are fetched once; the first entry of a code wins.
    for (const EventName& e : kEventNames) {
        // The range test must come first, since the code is used as an index right after it.
        if (e.code < 0 || e.code >= 128 || known_[static_cast<size_t>(e.code)])
            continue;
        known_[static_cast<size_t>(e.code)] = true;
        names_[static_cast<size_t>(e.code)] = e.key[0] ? t(e.key) : std::string();
    }
}

std::vector<std::string> EventDecoder::headers() const
{
    std::vector<std::string> h;
    for (int c = 0; c < kEventColumns; ++c)
        h.push_back(t("lista_zdarzen.c" + std::to_string(c)));
    return h;
}

std::string EventDecoder::timeText(const EventRecord& r) const
{
    // The list-begin mark does not stand in for the time: the record's time is kept, and a
    // history that keeps records without the mark reads the record the same.
    if (r.year == 0 || r.year == 0xFF)
        return t("IDS_210");
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04i.%02i.%02i %02i:%02i:%02i", r.year + 2000, r.month, r.day, r.hour, r.minute,
                  r.second);
    return buf;
}

// Fills only the cells the event code has something for; the caller passes both strings empty, and
// whatever is not set here stays blank in the row.
void EventDecoder::decodeCode(const EventRecord& r, std::string& src, std::string& add) const
{
    const int code = r.code;
    const unsigned p1 = r.p1;
    const unsigned p2 = r.p2;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&r);
    // The text at byte 11 and the float at byte 10 overlap, so a record can hold one or the other.
    // Both are read on demand, only in the branches whose code calls for them.
    auto phone = [&] { return recordText(r, 11); };
    auto value = [&] { return static_cast<double>(floatLE(b + 10)); };
    auto fmt = [&](std::string_view key, std::initializer_list<FormatArg> a) { return formatText(t(key), a); };

    switch (code) {
    // The parameter counts from zero and is shown from one: 0 appears as 1.
    case 1: case 2: case 5: case 6: case 7:
        src = t("IDS_66") + " " + std::to_string(p1 + 1);
        break;
    case 3: case 4:
        switch (p1) {
        case 0: src = t("IDS_67"); add = t("IDS_222") + recordText(r, 12); break;
        case 1: src = t("IDS_66"); break;
        case 2: src = t("IDS_230"); break;
        case 4: src = t("IDS_226"); break;
        // The key fob's number travels in the second parameter.
        case 7: src = fmt("event_keyfob", {static_cast<long long>(p2 + 1)}); break;
        default: break;
        }
        break;
    case 8:
        if (p1 == 0)
            src = t("IDS_72");
        else if (p1 == 2)
            src = t("IDS_404");
        break;
    case 10: case 11:
        switch (p1) {
        case 0: src = t("IDS_238"); break;
        case 1: src = t("IDS_72") + t("IDS_222") + phone(); break;
        case 2: src = t("IDS_402"); break;
        case 4: src = t("IDS_404"); break;
        case 5: src = t("IDS_405"); break;
        default: break;
        }
        // Set whatever the first parameter was, so an unlisted source still shows this number.
        add = fmt("IDS_409", {static_cast<long long>(p2 + 1)});
        break;
    case 14: case 40: case 81: case 83: case 84:
        src = t("IDS_236") + phone();
        break;
    case 16: {
        static const char* k[] = {"IDS_83", "IDS_84", "IDS_85", "IDS_86"};
        if (p1 < 4)
            src = t(k[p1]);
        break;
    }
    case 17:
        src = t(p1 == 0 ? "IDS_76" : p1 == 1 ? "IDS_273" : "IDS_77");
        break;
    case 20: case 21:
        src = fmt("IDS_430", {static_cast<long long>(p1)});
        break;
    case 24: case 60:
        src = t(p1 != 0 ? "IDS_102" : "IDS_103");
        break;
    case 25: case 56: case 58: case 59:
        src = t(p1 == 1 ? "IDS_823" : "IDS_824");
        break;
    case 26: {
        static const char* k[] = {"IDS_410", "IDS_411", "IDS_426", "IDS_427", "IDS_428", "IDS_429"};
        // Values 1 to 6 have texts of their own; any other is shown as a number after a general
        // text, which also keeps the array index in range.
        if (p1 >= 1 && p1 <= 6)
            src = t(k[p1 - 1]);
        else
            src = t("IDS_82") + std::to_string(p1);
        break;
    }
    case 27:
        src = t(p1 == 1 ? "IDS_87" : "IDS_88");
        break;
    case 29:
        if (p1 == 1)
            src = t("IDS_186");
        else if (p1 == 0)
            src = t("IDS_102");
        break;
    case 31:
        src = t(p1 == 1 ? "IDS_438" : "event31ok");
        break;
    case 36: case 37:
        src = t(p1 != 0 ? "IDS_901" : "IDS_902");
        break;
    case 42:
        // The two parameters form a signed 16-bit number, low byte first. With p1 = 0x38 and p2 =
        // 0xFF the sum is 65336, which the cast to int16_t turns into -200.
        src = fmt("IDS_248", {static_cast<long long>(static_cast<int16_t>(static_cast<uint16_t>(p2 * 256 + p1)))});
        break;
    case 43: case 44: case 47: case 48: case 49:
        src = t("IDS_236") + phone();
        if (p1 == 9)
            add = t("IDS_237");
        break;
    case 45:
        src = fmt("IDS_259", {static_cast<long long>(p1)});
        break;
    case 46:
        src = t("IDS_236") + phone();
        // The value 9 must be tested before the index forms, or it would be shown as a letter or
        // number. Otherwise, p1 = 2 gives 'c' on board type 1 and 3 on other boards.
        if (p1 == 9)
            add = t("IDS_237");
        else if (boardType_ == 1)
            add = fmt("IDS_239", {static_cast<char>('a' + p1)});
        else
            add = fmt("IDS_243", {static_cast<long long>(p1 + 1)});
        break;
    case 61: case 62: case 63: case 64: case 65: case 66:
        // Exactly -999 stands for a missing reading; a float holds that value exactly, so the
        // equality test is reliable.
        if (floatLE(b + 10) == -999.0f)
            src = t("IDS_433");
        else
            src = formatText("%1.1f°C", {value()});
        break;
    case 67: case 68: case 69: case 70: case 71: case 72:
        src = fmt("IDS_258", {static_cast<long long>(p1), value()});
        break;
    case 73: case 74: case 75: case 76:
        src = t(p1 == 1 ? "IDS_435" : "IDS_436");
        break;
    case 77:
        // Parameters 0 to 17 select a numbered script error, 18 the run-time failure, and 19 or
        // more has no text and shows "?" in both cells.
        if (p1 >= kScriptErrorCount) {
            src = "?";
            add = "?";
        } else {
            src = fmt("IDS_434", {static_cast<long long>(p2)});
            add = t(p1 == kScriptErrorCount - 1 ? std::string("script.err.runtime") : "script.err." + std::to_string(p1));
        }
        break;
    case 79:
        // Values other than 0, 3 and 4 carry details instead of a source. The four bytes are
        // passed from the highest offset down: 4, 3, 2, 1 at offsets 11 to 14 are shown in the
        // order 1, 2, 3, 4.
        if (p1 == 0)
            src = t("IDS_260");
        else if (p1 == 3)
            src = t("IDS_261");
        else if (p1 == 4)
            src = t("IDS_262");
        else
            add = fmt("IDS_265", {static_cast<long long>(p2 + 1), static_cast<long long>(b[14]),
                                  static_cast<long long>(b[13]), static_cast<long long>(b[12]),
                                  static_cast<long long>(b[11])});
        break;
    case 82:
        src = t("IDS_236") + phone();
        add = fmt("IDS_248", {static_cast<long long>(p1)});
        break;
    case 85: case 86: case 87: case 88: case 89:
        // A first parameter above 100 means there is no value to show, so the float is not read.
        // Otherwise 47.9 becomes "47%", and a NaN fails both comparisons below and becomes "?".
        if (p1 > 100) {
            src = t("IDS_433");
        } else {
            // Cut toward zero, not rounded; out-of-range values cannot be cut.
            const double v = value();
            src = v > -1e15 && v < 1e15 ? std::to_string(static_cast<long long>(v)) + "%" : "?";
        }
        break;
    default:
        break;
    }
}

EventRow EventDecoder::decode(const EventRecord& r, int index) const
{
    EventRow row;
    const int code = r.code;
    row[0] = std::to_string(index + 1);
    row[1] = timeText(r);
    // A code the table does not know (a newer firmware's) is named by its number rather
    // than leaving a blank row; its parameters mean nothing to this table.
    if (code < 0 || !known_[static_cast<size_t>(code)]) {
        row[2] = formatText(t("event.unknown"), {static_cast<long long>(code)});
        return row;
    }
    std::string src, add;
    decodeCode(r, src, add);
    row[2] = code == 78 ? recordText(r, 9) : names_[static_cast<size_t>(code)];
    if (code == 78)
        src = row[2];
    // As built: some texts begin with a blank (" sygnałem CLIP") and stay so.
    row[3] = std::move(src);
    row[4] = std::move(add);
    return row;
}

std::vector<EventRow> EventDecoder::decodeAll(const uint8_t* records, int count) const
{
    std::vector<EventRow> rows;
    // A negative count must become zero before the cast, or it would turn into a huge size and
    // reserve would throw.
    rows.reserve(static_cast<size_t>(std::max(count, 0)));
    // Unknown records keep their row too, so row i always belongs to record i.
    for (int i = 0; i < count; ++i)
        rows.push_back(decode(eventAt(records, static_cast<size_t>(i)), i));
    return rows;
}

} // namespace arvel::events

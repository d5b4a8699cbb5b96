// Turns the module's event records into the five columns of the event table
// ("ID", "Data i czas", "Zdarzenie", "Źródło", "Dodatkowe informacje").
// Texts come from the translation table by identifier through a TextLookup, so
// the same decoder serves the window (active language) and arvelctl (--lang).
#pragma once

#include "records.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace arvel::events {

// Text of a translation key in the chosen language.
using TextLookup = std::function<std::string(std::string_view key)>;

// Lookup into the built-in translation table for language 1..7.
TextLookup tableTexts(int language);

constexpr int kEventColumns = 5;
using EventRow = std::array<std::string, kEventColumns>;

// One entry of the event-name table: code and the key of its name (empty for
// the four trailing entries with code 0).
struct EventName {
    int code;
    const char* key;
};
// The 91 entries in code order.
extern const std::array<EventName, 91> kEventNames;
// The 19 script error names of code 77.
extern const std::array<const char*, 19> kScriptErrorNames;

class EventDecoder {
public:
    // boardType 1 (Plexa) shows the group letter for code 46, else the phone number.
    EventDecoder(TextLookup texts, int boardType);

    // Row of record `index` (0-based). A code without an entry is named
    // "nieznane zdarzenie (kod n)"; its other columns stay empty.
    EventRow decode(const EventRecord& r, int index) const;
    // All `count` records of a buffer of 64-byte records.
    std::vector<EventRow> decodeAll(const uint8_t* records, int count) const;

    // Time column: the unset-clock text or yyyy.mm.dd hh:mm:ss (the list-begin mark is
    // shown beside it by the page, see isListBegin).
    std::string timeText(const EventRecord& r) const;
    // Column headers in the chosen language.
    std::vector<std::string> headers() const;

private:
    std::string t(std::string_view key) const { return texts_(key); }
    void decodeCode(const EventRecord& r, std::string& source, std::string& extra) const;

    TextLookup texts_;
    int boardType_;
    // Event names fetched once, by code (index 0..127); `known` marks codes of the table.
    std::array<std::string, 128> names_;
    std::array<bool, 128> known_{};
};

// The module's mark of the first record of its event list (byte 0 = 0xFF).
inline bool isListBegin(const EventRecord& r) { return r.listBegin == 0xFF; }

// The UTF-8 text of a record from `offset` up to its zero byte or the record's end.
std::string recordText(const EventRecord& r, size_t offset);

} // namespace arvel::events

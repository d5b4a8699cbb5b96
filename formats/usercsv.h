// The Plexa user list as a CSV file: "[Nr,]Nazwa,Numer tel.,Grupa,ID pilota" per row.
// Every row is checked; a refused row is reported with its line and the reason, so
// that nothing is taken in silently changed.
#pragma once

#include "csv.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace arvel {

// Telephone numbers of users and service numbers: digits with an optional
// leading '+', at most 16 characters (empty is allowed: no number).
constexpr size_t PHONE_MAX_CHARS = 16;
bool validPhoneNumber(std::string_view s);
// What typing leaves of a phone number: digits, a '+' only in front, at most 16.
std::string filterPhoneTyped(std::string_view typed);

// Why a row of the file is refused.
enum class UserCsvFault {
    FieldCount,   // neither 4 fields nor 5 with the row number first
    Position,     // the row number (first of 5 fields) is not a number
    NameTooLong,  // more than 30 bytes of UTF-8
    NameText,     // not well-formed UTF-8, or holds a comma or a control character (NUL, tab, escape, line break)
    Phone,        // see validPhoneNumber
    Group,        // not one of a–h
    KeyFob,       // not up to 6 hexadecimal digits
    TooMany,      // beyond the 1000th user
};

struct UserCsvRow {
    int line = 0;
    std::string name;   // UTF-8
    std::string phone;
    char group = 'a';
    uint32_t keyFob = 0;
};

struct UserCsvRefusal {
    int line = 0;
    UserCsvFault fault = UserCsvFault::FieldCount;
};

struct UserCsvImport {
    std::vector<UserCsvRow> rows;
    std::vector<UserCsvRefusal> refused;
    CsvError error = CsvError::None;  // the file itself is broken: nothing may be taken
    int errorLine = 0;
};

// A heading in the first line (its phone column holds letters) is skipped.
UserCsvImport readUserCsv(std::string_view text);

} // namespace arvel

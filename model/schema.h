// A description of every record field (name, offset, kind), so that tools can show
// a record field by field without a hand-written printer per record.
#pragma once

#include "configuration.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace arvel {

enum class FieldKind { U8, I8, U16, I16, U32, I32, F32, Utf8, Ansi, Char, Hex, Record };

struct RecordDesc;

struct FieldDesc {
    const char* name;
    size_t offset;
    size_t size;       // bytes of one element
    size_t count;      // 1, or the number of array elements
    FieldKind kind;
    const RecordDesc* record = nullptr;  // for FieldKind::Record
    bool secret = false;                 // passwords, PIN, keys: masked unless asked for
};

struct RecordDesc {
    const char* name;
    size_t size;
    std::vector<FieldDesc> fields;
};

// A decoded value: number, text, object (ordered members) or array.
struct DumpValue {
    enum Kind { Integer, Real, Text, Object, Array } kind = Integer;
    int64_t integer = 0;
    double real = 0;
    std::string text;
    std::vector<std::pair<std::string, DumpValue>> members;
    std::vector<DumpValue> items;
};

// What a dump shows: secrets (passwords, the SIM PIN, keys) are masked unless asked for.
struct DumpOptions {
    bool showSecrets = false;
};
// The text a masked secret shows; an empty secret stays empty, so one sees whether it is set.
inline constexpr const char* kMaskedSecret = "\u2022\u2022\u2022\u2022";

DumpValue dumpRecord(const RecordDesc& desc, const uint8_t* bytes, DumpOptions options = {});
// One element of a field (a leaf's value, or a sub-record) at `bytes`.
DumpValue dumpField(const FieldDesc& field, const uint8_t* bytes, DumpOptions options = {});

// The section records in directory order, each with its label and description;
// `boardType` picks how USERS is read.
struct SectionDump {
    const char* label;
    const RecordDesc* desc;
    const void* record;
};
std::vector<SectionDump> sectionsOf(const Configuration& config);

const RecordDesc& plexaUserDesc();

// The field whose value a field's value is read with (the object code with the
// protocol: four characters or a number), or empty. `path` names a field as a dump does;
// its indices and a tick box's "#n" do not matter.
std::string valueContext(std::string_view path);

// The whole configuration as one value: board, identity, notes, image header,
// directory, every record and the Plexa user list.
DumpValue dumpConfiguration(const Configuration& config, DumpOptions options = {});

// A leaf field of the section records, found by the path a dump line prints
// ("InputStruct.inputs[2].name"): its description and where its bytes stand. Every index
// the path gives must be within its array; a record or array is no leaf.
struct FieldLocation {
    const FieldDesc* field = nullptr;   // the leaf (its kind, size of one element, secret)
    const char* label = nullptr;        // the section record that holds it ("INPUT")
    size_t offset = 0;                  // the leaf's first byte within that record
};
std::optional<FieldLocation> locateField(std::string_view path, uint8_t boardType);
// The bytes of a section record of `config` by its label (null for an unknown label).
uint8_t* sectionBytes(Configuration& config, const char* label);
const uint8_t* sectionBytes(const Configuration& config, const char* label);

} // namespace arvel

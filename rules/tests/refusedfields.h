// Refused values written into the checked fields of a configuration where the record
// schema says they are, for the tests of the table of checks and of the pages' marks.
#pragma once

#include "model/configuration.h"
#include "model/schema.h"
#include "rules/fieldcheck.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace arvel::testing {

// A value a checked field's rule refuses that the field can hold: an address that is
// none, a port that is no number, a password or PIN of one character.
inline std::string refusedValueFor(const CheckedField& check, size_t fieldSize)
{
    for (const char* v : {"1.2.3.400", "x y", "9"})
        if (std::strlen(v) < fieldSize && !check.rule(v).ok())
            return v;
    return {};
}

inline void refuseFields(const CheckedField& check, const RecordDesc& desc, uint8_t* bytes, std::string_view pattern,
                         const std::string& path, std::vector<std::string>& paths)
{
    const size_t dot = pattern.find('.');
    std::string name(pattern.substr(0, dot));
    const bool each = name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0;
    if (each)
        name.resize(name.size() - 2);
    for (const FieldDesc& f : desc.fields) {
        if (name != f.name)
            continue;
        if (f.kind == FieldKind::Record) {
            for (size_t i = 0; i < (each ? f.count : 1); ++i)
                refuseFields(check, *f.record, bytes + f.offset + i * f.size, pattern.substr(dot + 1),
                             path + "." + f.name + (each ? "[" + std::to_string(i) + "]" : ""), paths);
        } else if (dot == std::string_view::npos) {
            const std::string v = refusedValueFor(check, f.size);
            std::memset(bytes + f.offset, 0, f.size);
            std::memcpy(bytes + f.offset, v.data(), v.size());
            paths.push_back(path + "." + f.name);
        }
    }
}

// Writes into every checked field the configuration's records hold (each entry of an
// entry's field) a value its rule refuses; the paths written, as the schema names them,
// in record order. Found through the schema, not through the table's own reader.
inline std::vector<std::string> refuseEveryCheckedField(Configuration& c)
{
    std::vector<std::string> paths;
    for (const CheckedField& check : checkedFields()) {
        const std::string_view pattern = check.path;
        const std::string record(pattern.substr(0, pattern.find('.')));
        const size_t before = paths.size();
        for (const SectionDump& s : sectionsOf(c))
            if (record == s.desc->name)
                refuseFields(check, *s.desc, static_cast<uint8_t*>(const_cast<void*>(s.record)),
                             pattern.substr(record.size() + 1), record, paths);
        if (paths.size() == before)
            paths.push_back("(not in the records) " + record + ": " + check.path);
    }
    return paths;
}

} // namespace arvel::testing

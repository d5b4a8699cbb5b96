#include "heldrecords.h"

#include "schema.h"

#include <cstring>

namespace arvel {

namespace {

// Marks the byte ranges the description covers, each leaf element as one unit.
void collectUnits(const RecordDesc& desc, size_t base, std::vector<std::pair<size_t, size_t>>& units)
{
    for (const FieldDesc& f : desc.fields)
        for (size_t i = 0; i < f.count; ++i) {
            const size_t at = base + f.offset + i * f.size;
            if (f.kind == FieldKind::Record && f.record)
                collectUnits(*f.record, at, units);
            else
                units.emplace_back(at, f.size);
        }
}

void mergeRecord(const RecordDesc& desc, uint8_t* now, const uint8_t* stored, const uint8_t* shown, size_t size)
{
    std::vector<std::pair<size_t, size_t>> units;
    collectUnits(desc, 0, units);
    std::vector<bool> covered(size, false);
    for (const auto& [at, n] : units) {
        if (at + n > size)
            continue;
        for (size_t k = at; k < at + n; ++k)
            covered[k] = true;
        if (std::memcmp(now + at, shown + at, n) == 0)
            std::memcpy(now + at, stored + at, n);
    }
    for (size_t k = 0; k < size; ++k)
        if (!covered[k] && now[k] == shown[k])
            now[k] = stored[k];
}

} // namespace

RecordSnapshot snapshotRecords(const Configuration& config)
{
    RecordSnapshot s;
    for (const SectionDump& d : sectionsOf(config)) {
        const auto* p = static_cast<const uint8_t*>(d.record);
        s.sections.emplace_back(p, p + d.desc->size);
    }
    return s;
}

void restoreRecords(Configuration& config, const RecordSnapshot& snapshot)
{
    const auto sections = sectionsOf(config);
    for (size_t i = 0; i < sections.size() && i < snapshot.sections.size(); ++i) {
        auto* p = static_cast<uint8_t*>(const_cast<void*>(sections[i].record));
        std::memcpy(p, snapshot.sections[i].data(), std::min(sections[i].desc->size, snapshot.sections[i].size()));
    }
}

void keepUntouchedFields(Configuration& config, const RecordSnapshot& stored, const RecordSnapshot& shown)
{
    const auto sections = sectionsOf(config);
    if (stored.sections.size() != sections.size() || shown.sections.size() != sections.size())
        return;
    for (size_t i = 0; i < sections.size(); ++i) {
        const size_t size = sections[i].desc->size;
        if (stored.sections[i].size() != size || shown.sections[i].size() != size)
            continue;
        auto* now = static_cast<uint8_t*>(const_cast<void*>(sections[i].record));
        mergeRecord(*sections[i].desc, now, stored.sections[i].data(), shown.sections[i].data(), size);
    }
}

} // namespace arvel

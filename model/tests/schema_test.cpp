#include "fixtures.h"

#include "model/schema.h"
#include "model/recordtext.h"

#include <gtest/gtest.h>

using namespace arvel;

namespace {
// Every described field lies inside its record and no two leaf fields share a byte
// (the screen's numbering flag sits in tile 0's unused bytes, which the tile leaves out).
void markLeaves(const RecordDesc& d, size_t base, std::vector<std::string>& owner)
{
    for (const FieldDesc& f : d.fields) {
        ASSERT_LE(f.offset + f.size * f.count, d.size) << d.name << "." << f.name;
        for (size_t i = 0; i < f.count; ++i) {
            const size_t start = base + f.offset + i * f.size;
            if (f.kind == FieldKind::Record) {
                ASSERT_EQ(f.record->size, f.size) << f.name;
                markLeaves(*f.record, start, owner);
                continue;
            }
            for (size_t b = start; b < start + f.size; ++b) {
                ASSERT_TRUE(owner[b].empty()) << f.name << " overlaps " << owner[b];
                owner[b] = f.name;
            }
        }
    }
}

void checkLayout(const RecordDesc& d)
{
    SCOPED_TRACE(d.name);
    std::vector<std::string> owner(d.size);
    markLeaves(d, 0, owner);
}

const DumpValue& member(const DumpValue& v, const std::string& name)
{
    for (const auto& [n, m] : v.members)
        if (n == name)
            return m;
    static DumpValue none;
    ADD_FAILURE() << "no member " << name;
    return none;
}
} // namespace

TEST(Schema, DescriptionsMatchTheRecordLayouts)
{
    for (uint8_t board : {BoardArvel, BoardPlexa}) {
        auto c = arvel::testing::freshConfiguration(board);
        for (const auto& s : sectionsOf(*c)) {
            EXPECT_EQ(s.desc->size, Configuration::recordSize(s.label)) << s.label;
            checkLayout(*s.desc);
        }
    }
    checkLayout(plexaUserDesc());
}

TEST(Schema, DumpReadsTheRecordsBytes)
{
    auto c = arvel::testing::freshConfiguration(BoardPlexa);
    c->out.outputs[2].controlSources = 0x1ABCDE;
    c->users.plexa.lowBatterySend = 1;
    putAnsi(c->users.plexa.lowBatterySms, "Bateria");
    c->opt.timeZone = -3;
    c->aninp.entries[1].physical2 = 2.5f;
    c->logBin.rules[9].condValue[3] = -1234;
    const DumpValue d = dumpConfiguration(*c);
    EXPECT_EQ(member(member(d, "OutStruct"), "outputs").items[2].members[7].first, "controlSources");
    EXPECT_EQ(member(member(d, "OutStruct"), "outputs").items[2].members[7].second.integer, 0x1ABCDE);
    EXPECT_EQ(member(member(d, "UsersStruct"), "lowBatterySms").text, "Bateria");
    EXPECT_EQ(member(member(d, "UsersStruct"), "entries").items.size(), 3u);
    EXPECT_EQ(member(member(d, "OptStruct"), "timeZone").integer, -3);
    EXPECT_EQ(member(member(member(d, "AninpStruct"), "entries").items[1], "physical2").real, 2.5);
    const auto& rule = member(member(d, "LogBinStruct"), "rules").items[9];
    EXPECT_EQ(member(rule, "condValue").items[3].integer, -1234);
}

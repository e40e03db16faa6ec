#include "core/marc/marc8_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/errors/errors.h"
#include "core/marc/marc8_tables.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// The decoded text, or the code of the failure.
std::string decodeOrCode(Marc8Decoder& decoder, std::string_view bytes) {
    try {
        return decoder.decode(bytes);
    } catch (const FormatError& error) {
        return error.what();
    }
}

std::string defaultOrCode(Marc8Decoder& decoder, std::string_view designation, bool g1) {
    try {
        decoder.setDefault(designation, g1);
        return std::string(1, g1 ? decoder.workingG1() : decoder.workingG0());
    } catch (const FormatError& error) {
        return error.what();
    }
}

}  // namespace

TEST(Marc8Decoder, DecodesEachCaseWithFreshDefaults) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"plain ASCII", "Ab 1;", "Ab 1;"},
        {"acute before e goes after it", "\xE2\x65", "e\xCC\x81"},
        {"two marks keep their order", "\xE2\xE8\x61", "a\xCC\x81\xCC\x88"},
        {"mark before a blank follows the blank", "\xE2 x", " \xCC\x81x"},
        {"dangling mark", "a\xE2", "marc8_dangling_combining_mark"},
        {"Basic Cyrillic into G0", "\x1B(Nab", "\xD0\x90\xD0\x91"},
        {"Basic Cyrillic into G1 has no G1 characters", "\x1B)N\xE1", "marc8_unmapped_character"},
        {"East Asian character", "\x1B$1\x21\x30\x21", "\xE4\xB8\x80"},
        {"East Asian character cut short", "\x1B$1\x21\x30", "marc8_truncated_character"},
        {"East Asian set without $", "\x1B(1", "marc8_invalid_escape"},
        {"subscripts", "\x1B" "b2", "\xE2\x82\x82"},
        {"ESC s returns to Basic Latin", "\x1B" "b2\x1Bs2", "\xE2\x82\x82" "2"},
        {"ANSEL designated with !E into G1", "\x1B)!E\xA5", "\xC3\x86"},
        {"zero width joiner between letters", "a\x8D" "b", "a\xE2\x80\x8D" "b"},
        {"control byte keeps a held mark for the next letter", "\xE2\x8D" "a", "\xE2\x80\x8D" "a\xCC\x81"},
        {"DEL is unmapped", "\x7F", "marc8_unmapped_character"},
        {"0xA0 is unmapped", "\xA0", "marc8_unmapped_character"},
        {"0xFF is unmapped", "\xFF", "marc8_unmapped_character"},
        {"field terminator", "a\x1E", "marc8_invalid_character"},
        {"C1 byte outside the control table", "\x80", "marc8_invalid_character"},
        {"ESC at the end", "a\x1B", "marc8_invalid_escape"},
        {"! not followed by E", "\x1B(!X", "marc8_invalid_escape"},
        {"final without a table", "\x1B(Z", "marc8_invalid_escape"},
        {"$ with a set other than East Asian", "\x1B$)N", "marc8_invalid_escape"},
    };
    for (const auto& c : cases) {
        Marc8Decoder decoder;
        EXPECT_EQ(decodeOrCode(decoder, c.bytes), c.expected) << c.what;
    }
}

TEST(Marc8Decoder, WorkingSetsCarryOverToTheNextValue) {
    Marc8Decoder decoder;
    EXPECT_EQ(decodeOrCode(decoder, "x\x1B(N"), "x");
    EXPECT_EQ(decodeOrCode(decoder, "a"), "\xD0\x90");
    // A failure keeps the sets its escapes chose.
    EXPECT_EQ(decodeOrCode(decoder, "\x1B$1\x21"), "marc8_truncated_character");
    EXPECT_EQ(decoder.workingG0(), '1');
    EXPECT_EQ(decodeOrCode(decoder, "\x21\x30\x21"), "\xE4\xB8\x80");
}

TEST(Marc8Decoder, SetDefaultAcceptsOnlyTheDesignationsOfField066) {
    struct Case {
        const char* designation;
        bool g1;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"(2", false, "marc8_invalid_character_set"},  // Basic Hebrew only through escapes
        {")!E", true, "E"},
        {"$1", false, "1"},
        {"$)1", false, "marc8_invalid_character_set"},
        {"(N", false, "N"},
        {")Q", true, "Q"},
        {"-4", true, "4"},
        {"S", false, "S"},
        {"", false, "marc8_invalid_character_set"},
        {"(Nx", false, "marc8_invalid_character_set"},
        {"(b", false, "marc8_invalid_character_set"},
    };
    for (const auto& c : cases) {
        Marc8Decoder decoder;
        EXPECT_EQ(defaultOrCode(decoder, c.designation, c.g1), c.expected) << c.designation;
    }
    // The intermediate part does not choose the half: "(" as a G1 default sets G1.
    Marc8Decoder decoder;
    decoder.setDefault("(N", true);
    EXPECT_EQ(decoder.workingG1(), 'N');
    EXPECT_EQ(decoder.workingG0(), 'B');
}

TEST(Marc8Tables, HoldTheLibraryOfCongressSetsAtTheirBytePositions) {
    struct Expected {
        char final;
        std::size_t entries;
        std::uint32_t lowest;
        std::uint32_t highest;
        // Every entry in [combiningFrom, combiningTo] combines and no other does (none when from > to).
        std::uint32_t combiningFrom;
        std::uint32_t combiningTo;
    };
    const std::vector<Expected> sets = {
        {'1', 15739, 0x212320, 0x707771, 1, 0},
        {'2', 78, 0x21, 0x7D, 0x40, 0x4E},
        {'3', 83, 0x21, 0x7A, 0x6B, 0x72},
        {'4', 90, 0xA1, 0xFE, 0xFD, 0xFE},
        {'B', 99, 0x1B, 0x7E, 1, 0},
        {'E', 69, 0x88, 0xFE, 0xE0, 0xFE},
        {'N', 94, 0x21, 0x7E, 1, 0},
        {'Q', 42, 0xC0, 0xF3, 1, 0},
        {'S', 73, 0x21, 0x7E, 0x21, 0x27},
        {'b', 14, 0x28, 0x39, 1, 0},
        {'g', 3, 0x61, 0x63, 1, 0},
        {'p', 14, 0x28, 0x39, 1, 0},
    };
    for (const auto& set : sets) {
        const auto table = marc8Table(set.final);
        ASSERT_EQ(table.size(), set.entries) << set.final;
        EXPECT_EQ(table.front().code, set.lowest) << set.final;
        EXPECT_EQ(table.back().code, set.highest) << set.final;
        EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                                   [](const auto& a, const auto& b) { return a.code < b.code; }))
            << set.final;
        for (const auto& entry : table) {
            const bool inRange = entry.code >= set.combiningFrom && entry.code <= set.combiningTo;
            EXPECT_EQ(entry.combining, inRange) << set.final << " " << std::hex << entry.code;
        }
    }
    EXPECT_TRUE(marc8Table('Z').empty());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/errors/errors.h"
#include "core/utils/checked_time.h"
#include "core/utils/field_bounds.h"
#include "core/utils/iso_time.h"

namespace shelvora {
namespace {

using checked_time::parseIsoInstant;

TEST(FieldBoundsTest, TextAtTheBoundPassesOneOverIsRefusedInCodePoints) {
    const std::string bengali = "\xE0\xA6\x95";  // one code point, three bytes
    std::string atBound;
    for (int i = 0; i < 255; ++i) atBound += bengali;
    EXPECT_FALSE(field_bounds::textRefusal("Guest name", field_bounds::TextKind::Name, atBound));
    EXPECT_EQ(field_bounds::textRefusal("Guest name", field_bounds::TextKind::Name, atBound + "x"),
              "Guest name cannot exceed 255 characters.");
    EXPECT_THROW(field_bounds::requireText("Notes", field_bounds::TextKind::Notes, std::string(1'000'000, 'a')),
                 StateError);
    EXPECT_EQ(*field_bounds::textRefusal("Notes", field_bounds::TextKind::Notes, std::string(20001, 'a')),
              "Notes cannot exceed 20,000 characters.");
}

TEST(FieldBoundsTest, SearchTextIsBoundedByCharactersAndWords) {
    EXPECT_FALSE(field_bounds::searchRefusal(std::string(500, 'a')));
    EXPECT_TRUE(field_bounds::searchRefusal(std::string(501, 'a')));
    std::string words;
    for (int i = 0; i < 33; ++i) words += "w ";
    EXPECT_TRUE(field_bounds::searchRefusal(words));
    EXPECT_FALSE(field_bounds::searchRefusal(words.substr(2)));
}

TEST(FieldBoundsTest, APageShowsOnlyASearchOrFilterRefusalBehindAFailure) {
    const auto behind = [](auto error) { return field_bounds::filterRefusalText(std::make_exception_ptr(error)); };
    EXPECT_EQ(behind(StateError("Search text can be at most 500 characters.")),
              "Search text can be at most 500 characters.");
    EXPECT_EQ(behind(StateError("Shelf location match is not one of its choices.")),
              "Shelf location match is not one of its choices.");
    // The engine's words and other refusals keep the page's own sentence.
    EXPECT_FALSE(behind(std::runtime_error("LIKE or GLOB pattern too complex")));
    EXPECT_FALSE(behind(StateError("Exact shelf lookup is unavailable.")));
    EXPECT_FALSE(field_bounds::filterRefusalText(nullptr));
}

TEST(CheckedTimeTest, DaysInsideTheWindowBecomeTheirInstantOthersAreRefused) {
    struct Case {
        const char* text;
        const char* utc;  // empty: refused
    };
    const Case cases[] = {
        {"0000-01-01", ""},
        {"1677-06-01", ""},
        {"1699-12-31", ""},
        {"1700-01-01", "1700-01-01T00:00:00.000Z"},
        {"2199-12-31", "2199-12-31T00:00:00.000Z"},
        {"2200-01-01", ""},
        {"2263-01-01", ""},
        {"9999-12-31", ""},
        {"2020-02-31", ""},
        {"2026-12-18T20:30:00-05:00", "2026-12-19T01:30:00.000Z"},
        {"2026-12-19T00:10:00+06:00", "2026-12-18T18:10:00.000Z"},
        {"2026-12-19T01:30:00.250Z", "2026-12-19T01:30:00.250Z"},
        {"2026-12-19T01:30", "2026-12-19T01:30:00.000Z"},
        {"2026-12-19X01:30", ""},
        {"2026-12-19T25:30", ""},
    };
    for (const auto& c : cases) {
        const auto instant = parseIsoInstant(c.text);
        if (std::string(c.utc).empty()) {
            EXPECT_FALSE(instant.has_value()) << c.text;
        } else {
            ASSERT_TRUE(instant.has_value()) << c.text;
            EXPECT_EQ(formatUtcIsoTimeMillis(*instant), c.utc) << c.text;
        }
    }
}

TEST(CheckedTimeTest, TypedDatesHaveTheNarrowerWindow) {
    EXPECT_FALSE(checked_time::checkedDay({1899, 12, 31}, checked_time::kTypedDates));
    EXPECT_TRUE(checked_time::checkedDay({1900, 1, 1}, checked_time::kTypedDates));
    EXPECT_FALSE(checked_time::checkedEpochMilliseconds(9'000'000'000'000'000LL));
}

}  // namespace
}  // namespace shelvora

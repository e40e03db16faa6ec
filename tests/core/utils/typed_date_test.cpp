#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/utils/typed_date.h"
#include "support/fake_clock.h"

namespace shelvora {
namespace {

// A typed date is read in the organization's pattern and kept only from 1900 to 2199; outside,
// the field's sentence names the window, and text that is no date is left to the field's own.
TEST(TypedDateTest, OnlyDaysFrom1900To2199AreKeptWhateverThePattern) {
    const testing::FakeClock clock;
    struct Case {
        const char* pattern;
        const char* text;
        std::optional<std::string> iso;  // absent: refused
        bool windowSentence;
    };
    const Case cases[] = {
        {"d/m/Y", "31/12/1899", std::nullopt, true},
        {"d/m/Y", "01/01/1900", "1900-01-01", false},
        {"d/m/Y", "31/12/2199", "2199-12-31", false},
        {"d/m/Y", "01/01/2200", std::nullopt, true},
        {"d/m/Y", "15/06/1600", std::nullopt, true},
        {"d/m/Y", "31/12/9999", std::nullopt, true},
        {"Y-m-d", "0000-01-01", std::nullopt, false},  // year 0 is no date in any pattern
        {"Y-m-d", "1677-06-01", std::nullopt, true},
        {"Y-m-d", "2263-01-01", std::nullopt, true},
        {"Y-m-d", "2026-02-28", "2026-02-28", false},
        {"Y-m-d", "2026-02-30", std::nullopt, false},
        {"m/d/Y", "not a date", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.text);
        EXPECT_EQ(typed_date::normalize(c.text, c.pattern, clock), c.iso);
        EXPECT_EQ(typed_date::parse(c.text, c.pattern, clock).has_value(), c.iso.has_value());
        const auto refusal = typed_date::windowRefusal("Order date", c.text, c.pattern, clock);
        if (c.windowSentence) {
            EXPECT_EQ(refusal, "Order date must fall from 1900 to 2199.");
        } else {
            EXPECT_FALSE(refusal);
        }
    }
}

}  // namespace
}  // namespace shelvora

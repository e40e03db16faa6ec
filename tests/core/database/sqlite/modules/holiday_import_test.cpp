#include "core/database/sqlite/modules/holiday_import.h"

#include <chrono>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/calendar_store_fixture.h"
#include "core/errors/errors.h"
#include "core/utils/iso_time.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::json;
using sqlite::Connection;
using testing::kOrg;

template <typename Error, typename Fn>
std::string messageOf(Fn&& fn) {
    try {
        fn();
    } catch (const Error& error) {
        return error.what();
    }
    return "<no error>";
}

// --- Reading rules -----------------------------------------------------------------------------

TEST(HolidayImportRules, DatesMustReadBackExactlyInTheOrganizationsPattern) {
    struct Case {
        const char* pattern;
        const char* text;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"d/m/Y", "05/03/2026", "2026-03-05"},
        {"d/m/Y", "5/3/2026", std::nullopt},    // padding must match
        {"d/m/Y", "31/02/2026", std::nullopt},  // no such day
        {"d/m/Y", "05-03-2026", std::nullopt},  // separators must match
        {"d/m/Y", "05/03/26", std::nullopt},
        {"d/m/Y", "", std::nullopt},
        {"j/n/Y", "5/3/2026", "2026-03-05"},
        {"j/n/Y", "05/03/2026", std::nullopt},
        {"Y-m-d", "2024-02-29", "2024-02-29"},
        {"Y-m-d", "2025-02-29", std::nullopt},
        {"Ymd", "20260305", "2026-03-05"},
        {"l, j F Y", "Thursday, 5 March 2026", "2026-03-05"},
        {"l, j F Y", "Friday, 5 March 2026", std::nullopt},    // weekday does not fit the date
        {"l, j F Y", "thursday, 5 march 2026", std::nullopt},  // names keep their letter case
        {"D, j M Y", "Thu, 5 Mar 2026", "2026-03-05"},
        {"M Y", "Mar 2026", "2026-03-01"},  // no day: the first of the month
        {"F Y", "March 2026", "2026-03-01"},
        // Two-digit years land from 80 years before to 20 years after 2026.
        {"d/m/y", "05/03/26", "2026-03-05"},
        {"d/m/y", "05/03/45", "2045-03-05"},
        {"d/m/y", "05/03/46", "1946-03-05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.text);
        EXPECT_EQ(holiday_import::parseImportedDate(c.text, c.pattern, 2026), c.expected);
    }
}

TEST(HolidayImportRules, PatternLettersBecomeDisplayLetters) {
    EXPECT_EQ(holiday_import::phpDatePatternToIntl("d/m/Y"), "dd/MM/yyyy");
    EXPECT_EQ(holiday_import::phpDatePatternToIntl("l, j F Y"), "EEEE, d MMMM yyyy");
    EXPECT_EQ(holiday_import::phpDatePatternToIntl("D, M n y"), "EEE, MMM M yy");
    // A letter outside the table stands for itself.
    EXPECT_EQ(holiday_import::phpDatePatternToIntl("d.m.Y H"), "dd.MM.yyyy 'H'");
    EXPECT_EQ(holiday_import::parseImportedDate("05.03.2026 H", "d.m.Y H", 2026), "2026-03-05");
}

TEST(HolidayImportRules, ReasonsMergeWithoutRepeatingAPiece) {
    struct Case {
        std::optional<std::string> first;
        std::optional<std::string> second;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"A;B", "b ; C", "A; B; C"},
        {"X", "", "X"},
        {"X", "Y", "X; Y"},
        {std::nullopt, " Y ", "Y"},
        {std::nullopt, std::nullopt, ""},
        {" ; ;Eid", "EID;; eid ", "Eid"},
        {"Éid", "éID", "Éid"},  // letter case beyond ASCII
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const auto view = [](const std::optional<std::string>& text) {
            return text ? std::optional<std::string_view>(*text) : std::nullopt;
        };
        EXPECT_EQ(holiday_import::mergeHolidayReasons(view(c.first), view(c.second)), c.expected);
    }
}

TEST(HolidayImportRules, RowsFromMapsTakeTheLineNumberOrThePosition) {
    const Json rows = Json::parse(R"([
        {"row": 7, "date": " 05/03/2026 ", "reason": " Spring "},
        {"row": "9", "date": 20260305},
        {"row": "x", "reason": "no date"},
        {},
        "not a map"
    ])");
    const auto read = holiday_import::readHolidayImportRows(rows);
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[0], (HolidayRow{7, "05/03/2026", "Spring"}));
    EXPECT_EQ(read[1], (HolidayRow{9, "20260305", ""}));
    EXPECT_EQ(read[2], (HolidayRow{4, "", "no date"}));
    EXPECT_EQ(read[3], (HolidayRow{5, "", ""}));
    EXPECT_EQ(read[4], (HolidayRow{6, "", ""}));
    EXPECT_TRUE(holiday_import::readHolidayImportRows(Json::object()).empty());
}

// --- Preview and apply -------------------------------------------------------------------------

class HolidayImportTest : public testing::CalendarStoreTest {
protected:
    HolidayImportTest() { setProfile("Asia/Dhaka", "d/m/Y"); }

    HolidayImportPreview preview(const std::vector<HolidayRow>& rows) {
        return calendar().previewOrganizationHolidayImportData(kOrg, rows);
    }
};

TEST_F(HolidayImportTest, PreviewMergesDatesAndTellsWhatEachRowWouldDo) {
    addHolidayRow(kOrg, "2026-03-06", "X");
    addHolidayRow(kOrg, "2026-03-07", "X");
    addHolidayRow("other-org", "2026-03-09", "theirs");
    const auto result = preview({
        {2, "05/03/2026", "A;B"},
        {3, "05/03/2026", "b ; C"},
        {4, "31/02/2026", "bad"},
        {5, "", "reason only"},
        {6, "06/03/2026", ""},
        {7, "07/03/2026", "Y"},
        {8, "09/03/2026", "Ours"},
    });

    EXPECT_EQ(result.dateFormat, "d/m/Y");
    EXPECT_EQ(result.total, 6);
    EXPECT_EQ(result.valid, 4);
    EXPECT_EQ(result.invalid, 2);
    EXPECT_EQ(result.create, 2);
    EXPECT_EQ(result.update, 2);

    struct Expected {
        int row;
        const char* reason;
        const char* action;
        std::optional<std::string> date;
    };
    const std::vector<Expected> expected = {
        {2, "A; B; C", "create", "2026-03-05"},
        {4, "bad", "invalid", std::nullopt},
        {5, "reason only", "invalid", std::nullopt},
        {6, "X", "update", "2026-03-06"},
        {7, "X; Y", "update", "2026-03-07"},
        {8, "Ours", "create", "2026-03-09"},  // another organization's holiday does not count
    };
    ASSERT_EQ(result.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].row);
        const auto& row = result.rows[i];
        EXPECT_EQ(row.row, expected[i].row);
        EXPECT_EQ(row.reason, expected[i].reason);
        EXPECT_EQ(row.action, expected[i].action);
        EXPECT_EQ(row.normalizedDate, expected[i].date);
        EXPECT_EQ(row.valid, expected[i].date.has_value());
        if (!row.valid) {
            EXPECT_EQ(row.errors, std::vector<std::string>{"Date must match d/m/Y."});
        }
    }
    // The preview writes nothing.
    EXPECT_EQ(holidayCount(), 3);
}

TEST_F(HolidayImportTest, PreviewReadsDatesInTheOrganizationsOwnFormat) {
    setProfile("UTC", "l, j F Y");
    const auto result = preview({{2, "Thursday, 5 March 2026", "Spring"}, {3, "05/03/2026", "Spring"}});
    EXPECT_EQ(result.dateFormat, "l, j F Y");
    EXPECT_EQ(result.rows[0].normalizedDate, "2026-03-05");
    EXPECT_EQ(result.rows[1].errors, std::vector<std::string>{"Date must match l, j F Y."});
}

TEST_F(HolidayImportTest, DatesOutsideTenYearsEitherSideOfThisYearAreFlaggedNotStored) {
    // The clock reads 2026: 2016 to 2036 are taken.
    const auto result = preview({{2, "01/01/0001", "slip"},
                                 {3, "31/12/9999", "slip"},
                                 {4, "31/12/2015", "early"},
                                 {5, "01/01/2016", "first"},
                                 {6, "31/12/2036", "last"},
                                 {7, "01/01/2037", "late"}});
    ASSERT_EQ(result.rows.size(), 6u);
    for (const std::size_t i : {0u, 1u, 2u, 5u}) {
        SCOPED_TRACE(result.rows[i].row);
        EXPECT_EQ(result.rows[i].action, "invalid");
        EXPECT_EQ(result.rows[i].errors, std::vector<std::string>{"Holiday dates must fall from 2016 to 2036."});
    }
    EXPECT_EQ(result.rows[3].normalizedDate, "2016-01-01");
    EXPECT_EQ(result.rows[4].normalizedDate, "2036-12-31");
    EXPECT_EQ(result.valid, 2);
    EXPECT_EQ(holidayCount(), 0);
}

TEST_F(HolidayImportTest, CombinedReasonsAreLimitedTo255Characters) {
    addHolidayRow(kOrg, "2026-04-01", std::string(200, 'a'));
    // 255 three-byte characters are within the limit: it counts characters, not bytes.
    std::string bengali;
    for (int i = 0; i < 255; ++i) bengali += "৳";
    const auto result = preview({
        {2, "01/04/2026", std::string(60, 'b')},
        {3, "02/04/2026", bengali},
        {4, "03/04/2026", bengali + "x"},
    });
    EXPECT_EQ(result.rows[0].errors, std::vector<std::string>{"Combined reason must not exceed 255 characters."});
    EXPECT_EQ(result.rows[0].action, "invalid");
    EXPECT_TRUE(result.rows[1].valid);
    EXPECT_FALSE(result.rows[2].valid);
    EXPECT_EQ(result.invalid, 2);
}

TEST_F(HolidayImportTest, RowCountOutsideOneTo5000IsRefusedBeforeReading) {
    const std::vector<std::vector<HolidayRow>> refused = {
        {}, std::vector<HolidayRow>(5001, HolidayRow{2, "05/03/2026", "x"})};
    for (const auto& rows : refused) {
        SCOPED_TRACE(rows.size());
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { preview(rows); }),
                  "Import must contain between 1 and 5000 rows.");
        EXPECT_EQ(messageOf<std::invalid_argument>([&] { calendar().applyOrganizationHolidayImportData(kOrg, rows); }),
                  "Import must contain between 1 and 5000 rows.");
    }
    EXPECT_EQ(holidayCount(), 0);

    // Exactly 5000 distinct dates are accepted (2020 to 2033, inside the years a holiday may fall).
    std::vector<HolidayRow> most;
    for (int i = 0; i < 5000; ++i) {
        const auto day = std::chrono::sys_days{std::chrono::year(2020) / 1 / 1} + std::chrono::days(i);
        const std::string iso = formatUtcIsoTime(day).substr(0, 10);
        most.push_back({i + 2, iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4), "x"});
    }
    const auto result = preview(most);
    EXPECT_EQ(result.total, 5000);
    EXPECT_EQ(result.create, 5000);
}

TEST_F(HolidayImportTest, ApplyWritesEveryDateAndKeepsExistingPieces) {
    addHolidayRow(kOrg, "2026-03-07", "X", "h-existing");
    _clock->advance(std::chrono::hours(3));
    const auto counter = _store->changeCounter();

    const auto result = calendar().applyOrganizationHolidayImportData(kOrg, {
        {2, "05/03/2026", "Spring"},
        {3, "06/03/2026", "  "},
        {4, "07/03/2026", "Y"},
        {5, "08/03/2026", "Women's Day"},
    });
    EXPECT_EQ(result.message, "4 holidays imported.");
    EXPECT_EQ(result.imported, 4);
    EXPECT_EQ(result.created, 3);
    EXPECT_EQ(result.updated, 1);
    EXPECT_GT(_store->changeCounter(), counter);

    const auto created = holidayOn("2026-03-05");
    ASSERT_TRUE(created);
    EXPECT_EQ((*created)["reason"], "Spring");
    EXPECT_EQ((*created)["created_by"], "actor-1");
    EXPECT_EQ((*created)["created_at"], "2026-01-01T03:00:00.000Z");
    EXPECT_TRUE((*holidayOn("2026-03-06"))["reason"].is_null());

    const auto updated = holidayOn("2026-03-07");
    ASSERT_TRUE(updated);
    EXPECT_EQ((*updated)["id"], "h-existing");
    EXPECT_EQ((*updated)["reason"], "X; Y");
    EXPECT_EQ((*updated)["created_by"], "seed");
    EXPECT_EQ((*updated)["updated_by"], "actor-1");
    EXPECT_EQ(holidayCount(), 4);

    // The imported days now move due dates in the organization's zone (Dhaka).
    EXPECT_EQ(formatUtcIsoTime(calendar().applyLocalCalendarDueDatePolicy(kOrg, testing::utcTime(2026, 3, 5, 4))),
              "2026-03-09T04:00:00.000Z");
}

TEST_F(HolidayImportTest, ApplyIsAllOrNothing) {
    addHolidayRow(kOrg, "2026-03-07", "X");
    const std::vector<HolidayRow> withInvalid = {{2, "05/03/2026", "Spring"}, {3, "5/3/2026", "typo"}};
    EXPECT_EQ(messageOf<StateError>([&] { calendar().applyOrganizationHolidayImportData(kOrg, withInvalid); }),
              "Correct invalid rows before importing.");
    EXPECT_EQ(holidayCount(), 1);

    // A failure while committing leaves neither the new nor the changed rows.
    const auto counter = _store->changeCounter();
    _store->withConnection([](Connection& db) { db.failureInjection().failNextCommit = true; });
    EXPECT_ANY_THROW(calendar().applyOrganizationHolidayImportData(
        kOrg, {{2, "05/03/2026", "Spring"}, {3, "07/03/2026", "Y"}}));
    EXPECT_EQ(holidayCount(), 1);
    EXPECT_EQ((*holidayOn("2026-03-07"))["reason"], "X");
    EXPECT_EQ(_store->changeCounter(), counter);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

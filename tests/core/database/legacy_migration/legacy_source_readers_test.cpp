#include "core/database/legacy_migration/legacy_source_readers.h"

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_connection.h"
#include "support/legacy_database_fixture.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace legacy_migration;
using testing::LegacyDatabaseFixture;

LegacyMigrationSession sessionOf(sqlite::Connection& db) { return LegacyDatabaseFixture::sessionOf(db); }

TEST(LegacySourceReaders, ValueReaders) {
    EXPECT_EQ(legacyText(Json("  Null ")), "");
    EXPECT_EQ(legacyText(Json(nullptr), "none"), "none");
    EXPECT_EQ(legacyText(Json(12)), "12");
    EXPECT_EQ(legacyText(Json(" a b ")), "a b");
    EXPECT_EQ(legacyNullableText(Json("null")), std::nullopt);
    EXPECT_EQ(legacyLookupKey(Json("  Class \t  Ten\n")), "class ten");
    EXPECT_EQ(legacyInt(Json("Rs. -1,250")), -1250);
    EXPECT_EQ(legacyInt(Json("99999999999999999999999")), 0);  // overflow is unreadable, not a crash
    EXPECT_EQ(legacyInt(Json("1-2")), 0);
    EXPECT_EQ(legacyDigits(Json("+880 (17) 11-22")), "+880171122");
    EXPECT_DOUBLE_EQ(legacyDecimal(Json("1,234.50")), 1234.5);
    EXPECT_DOUBLE_EQ(legacyDecimal(Json("1.2.3")), 0);
    EXPECT_EQ(legacyJsonMap(Json("{\"a\":1}"))["a"], 1);
    EXPECT_TRUE(legacyJsonMap(Json("[1]")).empty());
    EXPECT_TRUE(legacyJsonMap(Json("{broken")).empty());
    EXPECT_EQ(legacyMapRows(Json::parse("[{\"a\":1},2,\"x\"]")).size(), 1u);
    const auto safe = legacySafeRaw(Json{{"__legacy_rowid__", 4}, {"imagePath", "a"}, {"brrImage", "b"},
                                         {"userPassword", "c"}, {"apiToken", "d"}, {"private_key", "e"},
                                         {"privatekey", "f"}, {"brrName", "g"}});
    EXPECT_EQ(safe, (Json{{"__legacy_rowid__", 4}, {"brrName", "g"}}));
}

// Rows' metadata is written as text straight from the row: it must read byte for byte as the safe
// copy of the row written whole, whatever the row holds.
TEST(LegacySourceReaders, TheSafeRowWrittenAsTextMatchesTheSafeCopyWritten) {
    const std::string invalidUtf8 = std::string("ab") + static_cast<char>(0xC3) + "(";
    const Json rows[] = {
        Json{{"__legacy_rowid__", 4}, {"brrName", "Rahim \"R\"\n\t\\"}, {"userPassword", "c"}, {"brrImage", "b"}},
        Json{{"itemTitle", "বাংলা বই"}, {"note", invalidUtf8}, {"control", std::string("a\x01" "b")}},
        Json{{"price", 12.5}, {"count", -3}, {"big", 18446744073709551615ull}, {"flag", true}, {"none", nullptr}},
        Json{{"nested", Json{{"a", Json::array({1, "x"})}}}, {"apiToken", "d"}, {"private_key", "e"}},
        Json{{"userPassword", "only sensitive"}},
        Json::object(),
        Json("not a row"),
        Json::array({1, 2}),
    };
    for (const auto& row : rows) {
        std::string written;
        appendLegacySafeRaw(written, row);
        EXPECT_EQ(written, legacySafeRaw(row).dump(-1, ' ', false, Json::error_handler_t::replace)) << row.dump();
    }
}

TEST(LegacySourceReaders, DatesAreReadYearFirstOrDayFirstOnly) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"31/12/2019", "2019-12-31"},
        {"12/31/2019", std::nullopt},
        {"2019-2-29", std::nullopt},
        {"2020-02-29 10:15:00", "2020-02-29"},
        {"2019/1/5", "2019-01-05"},
        {"5.1-2019", "2019-01-05"},
        {"2019.01.05", std::nullopt},
        {"99999-01-01", std::nullopt},
        {"31/02/2019", std::nullopt},
        {"0/1/2019", std::nullopt},
        {"", std::nullopt},
        {"\xd9\xa1/\xd9\xa1/2019", std::nullopt},  // only ASCII digits count
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(legacyDate(Json(text)), expected) << text;
}

TEST(LegacySourceReaders, MoneyIsTheFirstDecimalNumberInMinorUnits) {
    const std::vector<std::pair<Json, std::optional<long long>>> cases{
        {Json("Rs. 500"), 50000},
        {Json("1,250.50 taka"), 125050},
        {Json("2.50"), 250},
        {Json("200.00"), 20000},
        {Json(".75"), 75},
        {Json("Rs.500"), 50000},
        {Json("-.5"), -50},
        {Json("1.005"), 101},
        {Json("-40"), -4000},
        {Json(12.5), 1250},
        {Json("paid 3 of 5"), 300},
        {Json("none"), std::nullopt},
        {Json(nullptr), std::nullopt},
        {Json("1234567890123456"), std::nullopt},  // 16 integer digits are unreadable
        {Json("123456789012345"), 12345678901234500},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(legacyMinorUnits(value), expected) << value.dump();

    EXPECT_EQ(legacyCurrency(Json(" bdt "), "USD"), "BDT");
    EXPECT_EQ(legacyCurrency(Json("Rs"), "BDT"), "BDT");
    EXPECT_EQ(legacyCurrency(Json("\u09f3"), "BDT"), "BDT");
    EXPECT_EQ(legacyCurrency(Json(nullptr), "EUR"), "EUR");
}

TEST(LegacySourceReaders, LegacyDaysBecomeCirculationTimesInTheOrganizationsZone) {
    EXPECT_EQ(legacyDayTime(Json("15/03/2024"), "Asia/Kolkata", false), "2024-03-14T18:30:00.000Z");
    EXPECT_EQ(legacyDayTime(Json("15/03/2024"), "Asia/Kolkata", true), "2024-03-15T18:29:59.999Z");
    EXPECT_EQ(legacyDayTime(Json("2024-03-15 10:00"), "UTC", true), "2024-03-15T23:59:59.999Z");
    // The day summer time begins has 23 hours.
    EXPECT_EQ(legacyDayTime(Json("2024-03-10"), "America/New_York", false), "2024-03-10T05:00:00.000Z");
    EXPECT_EQ(legacyDayTime(Json("2024-03-10"), "America/New_York", true), "2024-03-11T03:59:59.999Z");
    EXPECT_EQ(legacyDayTime(Json("2024-03-15"), "Not/AZone", false), "2024-03-15T00:00:00.000Z");
    EXPECT_EQ(legacyDayTime(Json("31/02/2024"), "UTC", false), std::nullopt);
}

// Placeholder and impossible years are no reliable date: they never wrap into another century.
TEST(LegacySourceReaders, DatesOutsideTheStoredWindowAreNoDates) {
    struct Case {
        const char* text;
        std::optional<std::string> dhakaStart;
        std::optional<std::string> dhakaLast;  // the day's last millisecond
        std::optional<std::string> newYorkStart;
    };
    const std::vector<Case> cases{
        {"0000-01-01", std::nullopt, std::nullopt, std::nullopt},
        {"01/01/0000", std::nullopt, std::nullopt, std::nullopt},
        {"1677-06-01", std::nullopt, std::nullopt, std::nullopt},
        {"1699-12-31", std::nullopt, std::nullopt, std::nullopt},
        // Local mean time before standard zones.
        {"1700-01-01", "1699-12-31T17:58:20.000Z", "1700-01-01T17:58:19.999Z", "1700-01-01T04:56:02.000Z"},
        {"2199-12-31", "2199-12-30T18:00:00.000Z", "2199-12-31T17:59:59.999Z", "2199-12-31T05:00:00.000Z"},
        {"2200-01-01", std::nullopt, std::nullopt, std::nullopt},
        {"15/06/2263", std::nullopt, std::nullopt, std::nullopt},
        {"9999-01-01", std::nullopt, std::nullopt, std::nullopt},
        {"9999-12-31", std::nullopt, std::nullopt, std::nullopt},
        {"31/02/2020", std::nullopt, std::nullopt, std::nullopt},
        {"29/02/2020", "2020-02-28T18:00:00.000Z", "2020-02-29T17:59:59.999Z", "2020-02-29T05:00:00.000Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(legacyDayTime(Json(c.text), "Asia/Dhaka", false), c.dhakaStart) << c.text;
        EXPECT_EQ(legacyDayTime(Json(c.text), "Asia/Dhaka", true), c.dhakaLast) << c.text;
        EXPECT_EQ(legacyDayTime(Json(c.text), "America/New_York", false), c.newYorkStart) << c.text;
        EXPECT_EQ(legacyDate(Json(c.text)).has_value(), c.dhakaStart.has_value()) << c.text;
        EXPECT_EQ(legacyDayStartMilliseconds(Json(c.text), "America/New_York").has_value(), c.dhakaStart.has_value())
            << c.text;
    }
    // A member's registration and a bare day among stamps start at the zone's midnight.
    EXPECT_EQ(legacyDayStartMilliseconds(Json("2019-03-12"), "Asia/Dhaka"), 1552327200000LL);
    EXPECT_EQ(legacyDayStartStamp(Json("12/03/2019"), "Asia/Dhaka"), "2019-03-11T18:00:00.000Z");
    EXPECT_EQ(legacyDayStartStamp(Json("0000-01-01"), "Asia/Dhaka"), std::nullopt);
}

TEST(LegacySourceReaders, CodesAndCaptions) {
    EXPECT_EQ(legacyCode(Json("Place of publication"), "X"), "PLACE_OF_PUBLICATION");
    EXPECT_EQ(legacyCode(Json("\xe0\xa6\xac\xe0\xa6\xbe\xe0\xa6\x82\xe0\xa6\xb2\xe0\xa6\xbe"), "fallback"), "fallback");
    EXPECT_EQ(legacyCode(Json("__a--b__"), "X"), "A_B");
    EXPECT_EQ(legacyCode(Json(std::string(60, 'q')), "X").size(), 40u);

    const auto definitions = parseLegacyCaption("1:Publisher$2-Place of publication$9_Extra$x:Bad", 8);
    ASSERT_EQ(definitions.size(), 2u);
    EXPECT_EQ(definitions[0].key, "legacy_publisher");
    EXPECT_EQ(definitions[1].order, 2);
    EXPECT_EQ(definitions[1].key, "legacy_place_of_publication");
    const auto notes = parseLegacyCaption("3:Note$1 _ Note$4:\xe0\xa6\xa8\xe0\xa7\x8b\xe0\xa6\x9f", 5);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].key, "legacy_note_2");  // sorted by order after the keys were given
    EXPECT_EQ(notes[1].key, "legacy_note");
    EXPECT_EQ(notes[2].key, "legacy_additional_4");
}

TEST(LegacySourceReaders, IdsAreDeterministicPerFingerprintNamespaceAndKey) {
    const auto id = legacyId("fp", "mapping-itemDetails-copies", "7");
    EXPECT_EQ(id, legacyId("fp", "mapping-itemDetails-copies", "7"));
    EXPECT_NE(id, legacyId("fp2", "mapping-itemDetails-copies", "7"));
    EXPECT_EQ(id.size(), 3u + 28u);
    LegacyMigrationSession session;
    session.sourceFingerprint = "fp";
    const auto mapping = legacyMappingRow(session, "itemDetails", "7", "copies", "c1");
    EXPECT_EQ(mapping["id"], id);
    EXPECT_EQ(mapping["metadata_json"], "{}");
    const auto message = legacyMessageRow(session, "legacy_x", "Text", Json::object(), std::string("7"));
    EXPECT_EQ(message["id"], legacyId("fp", "message-legacy_x", ":7"));
    EXPECT_EQ(legacyRowKey(Json{{"__legacy_rowid__", 12}, {"id", "x"}}), "12");
    EXPECT_EQ(legacyRowKey(Json{{"name", "first"}}), "first");
    EXPECT_NE(legacyRowKey(Json::object()), legacyRowKey(Json::object()));
}

TEST(LegacySourceReaders, PagesFollowRowidsAndEndOnAnEmptyPage) {
    testing::TemporaryDirectory folder;
    LegacyDatabaseFixture fixture(folder.path() / "old.db");
    fixture.table("t", {"a"});
    fixture.execute("INSERT INTO t (rowid, a) VALUES (1, 'x'), (2, 'y'), (500, 'z')");
    auto session = sessionOf(fixture.connection());
    LegacyPagedReader reader(fixture.connection(), session, "t", 2);
    std::vector<std::int64_t> rowids;
    while (auto row = reader.next()) rowids.push_back((*row)[kLegacyRowIdColumn].get<std::int64_t>());
    EXPECT_EQ(rowids, (std::vector<std::int64_t>{1, 2, 500}));
    EXPECT_FALSE(reader.next());

    LegacyPagedReader missing(fixture.connection(), session, "absent", 10);
    EXPECT_FALSE(missing.next());
}

TEST(LegacySourceReaders, PagesSurviveHostileCells) {
    testing::TemporaryDirectory folder;
    LegacyDatabaseFixture fixture(folder.path() / "old.db");
    fixture.table("we\"ird", {"col\"umn", "blob"});
    fixture.execute("INSERT INTO \"we\"\"ird\" VALUES (CAST(x'41FF42' AS TEXT), zeroblob(4096))");
    fixture.execute("INSERT INTO \"we\"\"ird\" VALUES ('fine', x'01')");
    fixture.table("keyed", {"k", "v"}, true);
    auto session = sessionOf(fixture.connection());

    LegacyPagedReader reader(fixture.connection(), session, "we\"ird", 10, 1024);
    const auto first = reader.next();
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["col\"umn"], "A\xEF\xBF\xBD" "B");
    EXPECT_TRUE(isOversizedLegacyCell((*first)["blob"]));
    EXPECT_EQ(legacyText((*first)["blob"]), "");
    const auto second = reader.next();
    ASSERT_TRUE(second);
    EXPECT_TRUE((*second)["blob"].is_binary());
    EXPECT_EQ(reader.replacedTextCells(), 1);
    EXPECT_EQ(reader.oversizedCells(), 1);
    EXPECT_NO_THROW((void)first->dump());

    try {
        LegacyPagedReader keyed(fixture.connection(), session, "keyed", 10);
        FAIL() << "a table without rowid must not be paged";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The legacy table \"keyed\" cannot be read in row order.");
    }
}

TEST(LegacySourceReaders, DistinctValuesAndFieldDefinitions) {
    testing::TemporaryDirectory folder;
    LegacyDatabaseFixture fixture(folder.path() / "old.db");
    fixture.coreTables().itemTable();
    fixture.item("1", "A", {{"itemCat", "Book"}}).item("2", "B", {{"itemCat", "Book"}}).item("3", "C", {{"itemCat", " "}});
    fixture.row("borrowerSettings", {{"catName", "Student"}, {"capInfo", "1:Roll$2:Class"}});
    fixture.row("borrowerSettings", {{"catName", " STUDENT "}, {"capInfo", "1:Roll number$7:Too far"}});
    fixture.row("borrowerSettings", {{"catName", "Staff"}, {"capInfo", ""}});
    auto session = sessionOf(fixture.connection());

    LegacyDistinctValues values(fixture.connection(), session, "itemDetails", {"itemCategory", "itemCat"},
                                "Legacy material");
    std::set<std::string> seen;
    while (auto value = values.next()) seen.insert(*value);
    EXPECT_EQ(seen, (std::set<std::string>{"Book", "Legacy material"}));
    LegacyDistinctValues none(fixture.connection(), session, "itemDetails", {"memPlan"}, "x");
    EXPECT_FALSE(none.next());

    const auto definitions =
        readLegacyFieldDefinitions(fixture.connection(), session, "borrowerSettings", {"catName"}, 5);
    ASSERT_EQ(definitions.size(), 1u);  // the later "student" row replaced the first; "staff" has none
    EXPECT_EQ(definitions[0].first, "student");
    ASSERT_EQ(definitions[0].second.size(), 1u);
    EXPECT_EQ(definitions[0].second[0].key, "legacy_roll_number");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

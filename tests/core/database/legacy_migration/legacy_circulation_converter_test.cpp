#include "core/database/legacy_migration/legacy_circulation_converter.h"

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_connection.h"
#include "support/in_memory_legacy_target_lookup.h"
#include "support/legacy_database_fixture.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace legacy_migration;
using testing::InMemoryLegacyTargetLookup;
using testing::LegacyDatabaseFixture;

constexpr const char* kZone = "Asia/Dhaka";
constexpr const char* kToday = "2026-12-19";

// Issue and reservation rows against two members and the copies "ACC 001" and "B-2".
class LegacyCirculationConverterTest : public ::testing::Test {
protected:
    LegacyCirculationConverterTest() : fixture(folder.path() / "old.db") {
        fixture.table("issuedItem", {"brrId", "itemAccn", "issueDate", "dueDate", "reissuedDate", "previousReturnDate",
                                     "itemReturned", "returnDate"});
        fixture.table("reservationList", {"brrId", "itemAccn", "reserveDate", "status"});
        members.set("m1", "member-1");
        members.set("recovered", "member-r");
        collection.accessionCopies.add("ACC001", "copy-a", "lc-a");
        collection.accessionCopies.add("B-2", "copy-b", "lc-b");
    }

    LegacyCanonicalBundle convert() {
        LegacyCanonicalBundle bundle;
        auto session = fixture.session();
        LegacyConversionContext context{fixture.connection(), session, "tenant-1", "library-1",
                                        "2026-12-19T04:00:00.000Z", target, bundle, "staff-1", kZone, kToday};
        LegacyCirculationConverter converter(context, members, collection);
        converter.convertIssues();
        converter.convertReservations();
        return bundle;
    }

    void issue(const Json& values) {
        Json row{{"brrId", "M1"}, {"itemAccn", "ACC 001"}, {"issueDate", "2026-12-01"}};
        for (const auto& [key, value] : values.items()) row[key] = value;
        fixture.row("issuedItem", row);
    }

    static std::vector<std::string> statuses(const LegacyCanonicalBundle& bundle) {
        std::vector<std::string> out;
        for (const auto& row : bundle.rows("circulation_transactions")) out.push_back(row["status"]);
        return out;
    }

    static std::vector<std::string> messageCodes(const LegacyCanonicalBundle& bundle) {
        std::vector<std::string> out;
        for (const auto& row : bundle.messages) out.push_back(row["code"].get<std::string>() + "@" + row["source_key"].get<std::string>());
        return out;
    }

    testing::TemporaryDirectory folder;
    LegacyDatabaseFixture fixture;
    InMemoryLegacyTargetLookup target;
    LegacyKeyedIds members;
    LegacyCollectionResult collection;
};

TEST_F(LegacyCirculationConverterTest, OnlyTheLatestUnreturnedRowOfACopyStaysOnLoan) {
    issue({{"dueDate", "2026-12-10"}, {"itemReturned", "Yes"}, {"returnDate", "31/01/2020"}});
    issue({{"dueDate", "2026-12-12"}});
    issue({{"itemAccn", "acc001"}, {"dueDate", kToday}});             // the latest, written another way
    issue({{"itemAccn", "B-2"}, {"dueDate", "2026-12-30"}, {"itemReturned", "1"}});
    issue({{"itemAccn", "B-2"}});                                      // latest but no due date
    issue({{"brrId", "nobody"}, {"itemAccn", "B-2"}});
    issue({{"itemAccn", "B-2"}, {"issueDate", "12/31/2026"}});

    const auto bundle = convert();
    EXPECT_EQ(statuses(bundle), (std::vector<std::string>{"returned", "historical", "issued", "returned", "historical"}));
    const auto& loans = bundle.rows("circulation_transactions");
    EXPECT_EQ(loans[2]["active_copy_lookup_key"], "tenant-1:library-1:copy-a");
    EXPECT_TRUE(loans[2]["closed_at"].is_null());
    EXPECT_EQ(loans[0]["closed_at"], "2020-01-30T18:00:00.000Z");
    EXPECT_EQ(loans[3]["closed_at"], nullptr);
    EXPECT_EQ(messageCodes(bundle), (std::vector<std::string>{"legacy_return_date_missing@4",
                                                              "legacy_active_loan_due_date_invalid@5",
                                                              "legacy_circulation_relationship_missing@6",
                                                              "legacy_circulation_issue_date_invalid@7"}));
    std::vector<std::string> outcomes;
    for (const auto& mapping : bundle.mappings) outcomes.push_back(mapping["outcome"]);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"migrated", "migrated", "migrated", "migrated", "migrated", "skipped",
                                                  "skipped"}));
    EXPECT_EQ(bundle.mappings[5]["metadata_json"], "{}");
    EXPECT_NE(bundle.mappings[6]["metadata_json"], "{}");
}

// A placeholder year is no reliable date: the loan is kept for review, never due in another century.
TEST_F(LegacyCirculationConverterTest, ImpossibleDatesTakeTheRowsOwnPathAndNameTheirValue) {
    issue({{"dueDate", "9999-12-31"}});
    issue({{"itemAccn", "B-2"}, {"dueDate", "0000-01-01"}});
    issue({{"itemAccn", "B-2"}, {"issueDate", "1677-06-01"}, {"dueDate", "2026-12-30"}});
    issue({{"dueDate", "2026-12-30"}, {"itemReturned", "1"}, {"returnDate", "01/01/0000"}});

    const auto bundle = convert();
    EXPECT_EQ(statuses(bundle), (std::vector<std::string>{"historical", "historical", "returned"}));
    for (const auto& loan : bundle.rows("circulation_transactions")) {
        EXPECT_TRUE(loan["due_at"].is_null() || loan["due_at"].get<std::string>().starts_with("2026-")) << loan.dump();
    }
    EXPECT_EQ(messageCodes(bundle), (std::vector<std::string>{"legacy_active_loan_due_date_invalid@1",
                                                              "legacy_active_loan_due_date_invalid@2",
                                                              "legacy_circulation_issue_date_invalid@3",
                                                              "legacy_return_date_missing@4"}));
    const std::vector<Json> named{Json{{"column", "dueDate"}, {"value", "9999-12-31"}},
                                  Json{{"column", "dueDate"}, {"value", "0000-01-01"}},
                                  Json{{"column", "issueDate"}, {"value", "1677-06-01"}},
                                  Json{{"column", "returnDate"}, {"value", "01/01/0000"}}};
    for (std::size_t i = 0; i < named.size(); ++i) {
        EXPECT_EQ(Json::parse(bundle.messages[i]["details_json"].get<std::string>()), named[i]) << i;
    }
}

TEST_F(LegacyCirculationConverterTest, AMigratedLoanDueTodayIsDueTodayAtTheDesk) {
    issue({{"dueDate", kToday}, {"issueDate", "2026-12-05"}});
    const auto bundle = convert();
    const auto& loan = bundle.rows("circulation_transactions")[0];
    // The desk's today is [start of today, start of tomorrow) in the organization's zone, as stored times.
    const auto start = legacyDayTime(Json(kToday), kZone, false);
    const auto end = legacyDayTime(Json("2026-12-20"), kZone, false);
    const std::string due = loan["due_at"];
    EXPECT_GE(due, *start);
    EXPECT_LT(due, *end);
    EXPECT_EQ(due, "2026-12-19T17:59:59.999Z");
    EXPECT_EQ(loan["opened_at"], "2026-12-04T18:00:00.000Z");
    EXPECT_EQ(Json::parse(loan["metadata_json"].get<std::string>())["date_precision"], "date_only");
    EXPECT_EQ(loan["status"], "issued");
}

TEST_F(LegacyCirculationConverterTest, RenewalsReturnsAndStaleLoansMakeTheirEvents) {
    issue({{"dueDate", "2026-12-20"}, {"reissuedDate", "2026-12-06"}, {"previousReturnDate", "2026-12-06"},
           {"itemReturned", "y"}, {"returnDate", "2026-12-15"}});
    issue({{"itemAccn", "B-2"}, {"dueDate", "2025-11-01"}});  // 413 days overdue, still the loan

    const auto bundle = convert();
    const auto& loans = bundle.rows("circulation_transactions");
    EXPECT_EQ(loans[0]["transaction_type"], "renewal");
    EXPECT_EQ(loans[1]["status"], "issued");
    std::vector<std::string> events;
    for (const auto& event : bundle.rows("circulation_events"))
        events.push_back(event["event_type"].get<std::string>() + "/" + event["status"].get<std::string>());
    EXPECT_EQ(events, (std::vector<std::string>{"issue/completed", "renew/completed", "return/completed", "issue/active"}));
    const auto& returnEvent = bundle.rows("circulation_events")[2];
    EXPECT_EQ(returnEvent["due_before"], loans[0]["due_at"]);
    EXPECT_TRUE(returnEvent["due_after"].is_null());
    EXPECT_EQ(returnEvent["legacy_event_key"], std::string(64, 'a') + ":issuedItem:1:return");
    EXPECT_EQ(messageCodes(bundle), std::vector<std::string>{"legacy_active_loan_stale@2"});
}

TEST_F(LegacyCirculationConverterTest, ReservationsOpenOrClosedByTheirStatus) {
    fixture.row("reservationList", {{"brrId", "M1"}, {"itemAccn", "acc 001"}, {"reserveDate", "2026-12-01"}, {"status", "Ready"}});
    fixture.row("reservationList", {{"brrId", "recovered"}, {"itemAccn", "B-2"}, {"reserveDate", "2026-12-02"},
                                    {"status", "Fulfilled"}});
    fixture.row("reservationList", {{"brrId", "stranger"}, {"itemAccn", "B-2"}, {"reserveDate", "2026-12-02"}});
    fixture.row("reservationList", {{"brrId", "M1"}, {"itemAccn", "B-2"}, {"reserveDate", "soon"}});

    const auto bundle = convert();
    const auto& reservations = bundle.rows("circulation_transactions");
    EXPECT_EQ(statuses(bundle), (std::vector<std::string>{"reserved", "fulfilled"}));
    EXPECT_TRUE(reservations[0]["closed_at"].is_null());
    EXPECT_EQ(reservations[1]["closed_at"], reservations[1]["opened_at"]);
    EXPECT_EQ(bundle.rows("circulation_events")[0]["status"], "active");
    EXPECT_EQ(bundle.rows("circulation_events")[1]["status"], "fulfilled");
    EXPECT_EQ(messageCodes(bundle), (std::vector<std::string>{"legacy_reservation_relationship_missing@3",
                                                              "legacy_reservation_date_invalid@4"}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

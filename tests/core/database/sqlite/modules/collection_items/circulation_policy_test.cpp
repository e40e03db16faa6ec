#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/circulation_events.h"
#include "core/database/sqlite/modules/collection_items/circulation_policy.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/errors/errors.h"
#include "core/utils/checked_time.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CirculationStoreTest;
using Json = nlohmann::ordered_json;

class CirculationPolicyTest : public CirculationStoreTest {
protected:
    CirculationPolicyTest() {
        addTitle("rec-1", "h-1");
        addCopy("c-1", "h-1");
    }

    Json effectivePolicy(const std::string& memberId, const std::string& copyId = "c-1") {
        return store().withConnection([&](sqlite::Connection& db) {
            const Json copy = collection::copyForCirculation(store(), db, kTenant, copyId, "");
            const Json member = collection::circulationMemberForPolicy(db, kTenant, memberId);
            return collection::effectiveCirculationPolicy(db, kTenant, copy, member).policy;
        });
    }
};

}  // namespace

TEST(CirculationRecordsTest, SerialisesSixteenKeysAndReadsBrokenMetadataAsEmpty) {
    const Json row{{"id", "t1"},          {"tenant_id", "org"},       {"copy_id", "c"},
                   {"metadata_json", "{not json"}, {"active_copy_lookup_key", "org:L:c"}, {"created_by", "u"}};
    const Json serialised = collection::serializeCirculationTransaction(row);
    std::vector<std::string> keys;
    for (const auto& [key, value] : serialised.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "uuid", "tenantId", "libraryId", "copyId", "copyUuid",
                                              "libraryCatalogId", "memberId", "transactionType", "status", "openedAt",
                                              "dueAt", "closedAt", "metadata", "createdAt", "updatedAt"}));
    EXPECT_EQ(serialised["uuid"], "t1");
    EXPECT_EQ(serialised["metadata"], Json::object());
    EXPECT_EQ(collection::circulationRootTransactionId(row), "t1");
    EXPECT_EQ(collection::circulationMetadata(Json{{"tenant_id", 1}, {"copy_id", 2}, {"deskMode", "x"}}),
              (Json{{"deskMode", "x"}}));
}

TEST(CirculationRecordsTest, StoredTimesHaveOneTextFormSoTextOrderIsTimeOrder) {
    using namespace std::chrono;
    const sys_time<microseconds> exact{sys_days{year{2026} / 3 / 11}.time_since_epoch() + hours(14) + microseconds(5123456)};
    EXPECT_EQ(collection::circulationTimeText(exact), "2026-03-11T14:00:05.123Z");
    EXPECT_EQ(collection::circulationTimeText(sys_days{year{2026} / 3 / 11}), "2026-03-11T00:00:00.000Z");
}

TEST_F(CirculationPolicyTest, ParsesZonedTextsAndReadsZonelessOnesOnTheOrganizationClock) {
    exec("DELETE FROM library_info");
    exec("INSERT INTO library_info (organization_id, timezone, currency_code) VALUES (?, 'Asia/Dhaka', 'inr')",
         {kTenant});
    store().withConnection([&](sqlite::Connection& db) {
        auto text = [&](const char* value) {
            const auto parsed = collection::parseCirculationTime(db, value);
            return parsed ? collection::circulationTimeText(*parsed) : std::string("none");
        };
        EXPECT_EQ(text("2026-05-01T10:00:00Z"), "2026-05-01T10:00:00.000Z");
        EXPECT_EQ(text("2026-05-01T10:00:00.5+02:00"), "2026-05-01T08:00:00.500Z");
        EXPECT_EQ(text("2026-05-01T10:00:00"), "2026-05-01T04:00:00.000Z");
        EXPECT_EQ(text("2026-05-01"), "2026-04-30T18:00:00.000Z");
        EXPECT_EQ(text("2026-02-30"), "none");
        EXPECT_EQ(text("tomorrow"), "none");
        EXPECT_EQ(collection::circulationCurrencyCode(db, kTenant), "INR");
    });
}

// A stored loan time read on the organization's clock: a day outside the years a store keeps is no
// time at all (never a date in another century, never a loan centuries overdue), except the store's
// own "never", a due date or expiry on 9999-12-31, which is the latest instant.
TEST_F(CirculationPolicyTest, LoanTimesOutsideTheStoredYearsAreNoneButTheStoresNeverInEveryZone) {
    struct Case {
        const char* text;
        const char* dhaka;
        const char* newYork;
    };
    const Case cases[] = {
        {"0000-01-01", "none", "none"},
        {"1677-06-01", "none", "none"},
        {"1699-12-31T23:00:00", "none", "none"},
        {"1700-01-01", "1699-12-31T17:58:20.000Z", "1700-01-01T04:56:02.000Z"},  // local mean time
        {"2026-07-01T10:00:00", "2026-07-01T04:00:00.000Z", "2026-07-01T14:00:00.000Z"},
        {"2199-12-31", "2199-12-30T18:00:00.000Z", "2199-12-31T05:00:00.000Z"},
        {"2199-12-31T23:59:59", "2199-12-31T17:59:59.000Z", "2200-01-01T04:59:59.000Z"},
        {"2200-01-01", "none", "none"},
        {"2200-01-01T00:00:00Z", "none", "none"},
        {"2263-01-01T00:00:00Z", "none", "none"},
        {"9999-01-01", "none", "none"},
        {"9999-12-30T23:59:59Z", "none", "none"},
        {"9999-12-31", "never", "never"},
        {"9999-12-31T23:59:59.999Z", "never", "never"},
        {"9999-12-31T10:00:00+06:00", "never", "never"},
    };
    for (const char* zone : {"Asia/Dhaka", "America/New_York"}) {
        exec("DELETE FROM library_info");
        exec("INSERT INTO library_info (organization_id, timezone, currency_code) VALUES (?, ?, 'BDT')", {kTenant, zone});
        store().withConnection([&](sqlite::Connection& db) {
            for (const Case& c : cases) {
                const auto parsed = collection::parseCirculationTime(db, c.text);
                const std::string read = !parsed                                       ? "none"
                                         : *parsed == std::chrono::system_clock::time_point::max() ? "never"
                                                                                   : collection::circulationTimeText(*parsed);
                EXPECT_EQ(read, std::string_view(zone) == "Asia/Dhaka" ? c.dhaka : c.newYork) << zone << " " << c.text;
            }
        });
    }
    // Written back, "never" reads as "never" again (not as the clock's last day in 2262).
    EXPECT_EQ(collection::circulationTimeText(std::chrono::system_clock::time_point::max()), "9999-12-31T23:59:59.999Z");
}

TEST_F(CirculationPolicyTest, EventsChainPerRootAndIssueOrReturnIsWrittenOnce) {
    const Json row{{"id", "t1"}, {"tenant_id", kTenant}, {"library_id", kLibrary}, {"copy_id", "c-1"}, {"status", "issued"}};
    inTransaction([&](sqlite::Connection& db) {
        collection::recordCirculationEvent(db, "issue", row, std::string("staff-1"), Json::object(), "t1");
        collection::recordCirculationEvent(db, "issue", row, std::string("staff-1"), Json::object(), "t1");
        collection::recordCirculationEvent(db, "rental_pending", row, std::string("staff-1"), Json{{"a", 1}}, "t1");
        collection::recordCirculationEvent(db, "rental_pending", row, std::string("staff-1"), Json::object(), "t1");
    });
    const auto events = rows("SELECT id, previous_event_id, event_type, metadata_json, performed_by FROM "
                             "circulation_events WHERE root_transaction_id = 't1' ORDER BY rowid");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(events[0]["previous_event_id"].is_null());
    EXPECT_EQ(events[1]["previous_event_id"], events[0]["id"]);
    EXPECT_EQ(events[2]["previous_event_id"], events[1]["id"]);
    EXPECT_EQ(events[1]["metadata_json"], "{\"a\":1}");
    EXPECT_TRUE(events[2]["metadata_json"].is_null());
    EXPECT_EQ(events[0]["performed_by"], "staff-1");
}

TEST_F(CirculationPolicyTest, CopyIdentifiersAreExactAndAmbiguousAcrossLibrariesWithoutOne) {
    addTitle("rec-2", "h-2", "L2");
    addCopy("c-a", "h-1", kLibrary, {.accession = "ACC-7"});
    addCopy("c-b", "h-2", "L2", {.barcode = "ACC-7"});
    addMember("m-1");
    EXPECT_EQ(refusalOf([&] { issue("ACC-7", "m-1"); }),
              "This copy identifier exists in more than one library. Select a library or use the internal copy ID.");
    EXPECT_EQ(issue("ACC-7", "m-1", Json::object(), std::nullopt, "L2")["copyId"], "c-b");
    EXPECT_EQ(refusalOf([&] { issue("acc-7", "m-1", Json::object(), std::nullopt, kLibrary); }), "Copy was not found.");
    EXPECT_EQ(issue("uuid-c-a", "m-1")["copyId"], "c-a") << "the copy uuid resolves";
}

TEST_F(CirculationPolicyTest, PlanValuesBecomeTheRuleWithTheirDefaults) {
    struct Case {
        Json rules;
        const char* path;
        Json expected;
    };
    const std::vector<Case> cases = {
        {{{"borrow_duration_days", 0}}, "/borrowing/loanDays", 14},
        {{{"borrow_duration_days", "abc"}}, "/borrowing/loanDays", 14},
        {{{"borrow_duration_days", 14.5}}, "/borrowing/loanDays", 14},
        {{{"borrow_duration_days", "21"}}, "/borrowing/loanDays", 21},
        {{{"unlimited_borrowing", true}}, "/borrowing/maxItems", 9999},
        {{{"unlimited_borrowing", "true"}, {"borrow_limit", 2}}, "/borrowing/maxItems", 2},
        {{{"renewal_allowed", false}}, "/renewal/allowRenewal", false},
        {{{"reservation_limit", 0}}, "/reservation/allowReservation", false},
        {{{"fine_applicable", true}, {"late_fine_per_day", "2.50"}}, "/fine/rate", 2.5},
        {{{"late_fine_per_day", 3}}, "/fine/rate", 0},
        {{{"security_deposit", 40}}, "/deposit/enabled", true},
        {{{"general_collection_access", "false"}}, "/collectionAccess/general_collection_access", true},
        {{{"ebook_access", "yes"}}, "/collectionAccess/ebook_access", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string plan = "plan-" + std::to_string(++n);
        addPlan(plan, c.rules);
        addMember("m-" + plan, {.plan = plan});
        const Json policy = effectivePolicy("m-" + plan);
        EXPECT_EQ(policy[Json::json_pointer(c.path)], c.expected) << c.rules.dump() << " " << c.path;
        EXPECT_EQ(policy["source"], "membership_plan");
        EXPECT_EQ(policy["name"], "Plan " + plan);
    }
}

TEST_F(CirculationPolicyTest, RulesMatchByPriorityThenNameAndNeverOverrideThePlansLimits) {
    addMember("m-1");
    saveRule({{"name", "B wide"}, {"priority", 5}, {"rental", {{"amount", 20}}}, {"borrowing", {{"loanDays", 30}}}});
    saveRule({{"name", "A later"}, {"priority", 10}});
    saveRule({{"name", "Case"}, {"priority", 1}, {"conditions", {{"materialType", "Book"}}}});
    saveRule({{"name", "Policy record"}, {"priority", 0}, {"conditions", {{"policyScope", "organization"}}}});
    Json policy = effectivePolicy("m-1");
    EXPECT_EQ(policy["name"], "B wide");
    EXPECT_EQ(policy["borrowing"]["loanDays"], 14) << "the plan's loan length is protected";
    EXPECT_EQ(policy["rental"]["amount"], 20);
    EXPECT_EQ(policy["source"], "fallback");

    saveRule({{"name", "A first"}, {"priority", 5}});
    EXPECT_EQ(effectivePolicy("m-1")["name"], "A first") << "equal priorities go by name";
}

TEST_F(CirculationPolicyTest, AccessCheckRefusesInOrder) {
    const std::string today = store().withConnection([](sqlite::Connection& db) {
        return collection::organizationDateText(db, std::chrono::system_clock::now());
    });
    const std::string yesterday = store().withConnection([](sqlite::Connection& db) {
        return collection::organizationDateText(db, std::chrono::system_clock::now() - std::chrono::hours(24));
    });
    addPlan("gone", Json::object(), "inactive");
    addPlan("no-ebooks", Json::object());
    addTitle("rec-e", "h-e", kLibrary, "e-book");
    addCopy("c-e", "h-e");
    addTitle("rec-d", "h-d", kLibrary, "digital_book");
    addCopy("c-d", "h-d");
    addMember("inactive-plan", {.plan = "gone"});
    addMember("suspended", {.status = "Suspended"});
    addMember("expired", {.expiry = yesterday});
    addMember("expires-today", {.expiry = today + "T00:00:00Z"});
    addMember("plain", {.plan = "no-ebooks"});
    EXPECT_EQ(refusalOf([&] { issue("c-1", "inactive-plan"); }),
              "The assigned Membership Plan is not active. Select an active plan before continuing.");
    EXPECT_EQ(refusalOf([&] { issue("c-1", "suspended"); }),
              "This member is not active and cannot use circulation services.");
    EXPECT_EQ(refusalOf([&] { issue("c-1", "expired"); }),
              "This membership has expired. Renew the membership before continuing.");
    EXPECT_EQ(refusalOf([&] { issue("c-1", "expires-today"); }), "(no error)");
    EXPECT_EQ(refusalOf([&] { issue("c-e", "plain"); }), "(no error)") << "e_book is general collection";
    EXPECT_EQ(refusalOf([&] { issue("c-d", "plain"); }), "This Membership Plan does not allow access to this collection.");
}

TEST_F(CirculationPolicyTest, TheBorrowingLimitCountsOpenLoansInEveryLibrary) {
    addPlan("five", {{"borrow_limit", 2}});
    addPlan("none", {{"borrow_limit", 0}});
    addMember("m-1", {.plan = "five"});
    addMember("m-0", {.plan = "none"});
    addTitle("rec-2", "h-2", "L2");
    addCopy("c-2", "h-2", "L2");
    addTitle("rec-3", "h-3", "L2");
    addCopy("c-3", "h-3", "L2");
    issue("c-1", "m-1");
    issue("c-2", "m-1");
    EXPECT_EQ(refusalOf([&] { issue("c-3", "m-1"); }),
              "This member has reached the borrowing limit in their Membership Plan.");
    EXPECT_EQ(refusalOf([&] { issue("c-3", "m-0"); }),
              "This member has reached the borrowing limit in their Membership Plan.");
}

TEST_F(CirculationPolicyTest, RulesAreListedSavedAndDeletedPerOrganization) {
    const Json saved = circulation().saveCirculationBorrowingRule(kTenant, {{"name", " Night "}, {"libraryId", "L2"}});
    EXPECT_EQ(saved["message"], "Borrowing rule saved.");
    EXPECT_EQ(saved["item"]["name"], "Night");
    EXPECT_EQ(saved["item"]["priority"], 10);
    EXPECT_EQ(saved["item"]["access"], (Json{{"allowIssue", true}}));
    saveRule({{"name", "Everywhere"}});
    EXPECT_EQ(circulation().listCirculationBorrowingRules(kTenant, "L2")["items"].size(), 2u);
    EXPECT_EQ(circulation().listCirculationBorrowingRules(kTenant, kLibrary)["items"].size(), 1u);
    EXPECT_EQ(circulation().listCirculationBorrowingRules(" ", "")["defaultRule"]["name"], "Default borrowing rule");
    EXPECT_EQ(refusalOf([&] { circulation().saveCirculationBorrowingRule("", Json::object()); }), "Tenant is required.");
    // A pasted page is refused by the field's cap before anything is written.
    EXPECT_EQ(refusalOf([&] { saveRule({{"name", std::string(32'767, 'n')}}); }), "Rule name cannot exceed 255 characters.");
    EXPECT_EQ(refusalOf([&] { saveRule({{"name", "Long"}, {"description", std::string(1'000'000, 'd')}}); }),
              "Description cannot exceed 20,000 characters.");

    const std::string id = saved["item"]["id"];
    circulation().deleteCirculationBorrowingRule(kTenant, id);
    const auto deletedAt = row("SELECT deleted_at FROM circulation_borrowing_rules WHERE id = ?", {id})->at("deleted_at");
    circulation().deleteCirculationBorrowingRule(kTenant, id);
    EXPECT_EQ(row("SELECT deleted_at FROM circulation_borrowing_rules WHERE id = ?", {id})->at("deleted_at"), deletedAt);
    EXPECT_EQ(circulation().listCirculationBorrowingRules(kTenant, "L2")["items"].size(), 1u);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

namespace shelvora {
namespace SHELVORA_UNIT_ID {

TEST_F(CirculationPolicyTest, LoanPeriodsHaveAMaximumAndAStoredHugeOneNeverWrapsTheDueDate) {
    // A plan stored before the bound (or by another program) with 90,000 days lends for the
    // longest period allowed, never into another century.
    addPlan("plan-long", {{"borrow_duration_days", 90000}});
    addMember("m-long", {.plan = "plan-long"});
    const Json preview = circulation().previewCirculationPolicy(kTenant, "issue", {"c-1"}, "", "m-long");
    const std::string due = preview["items"][0]["dueAt"];
    const auto dueAt = checked_time::parseIsoInstant(due);
    ASSERT_TRUE(dueAt.has_value()) << due;
    const auto days = std::chrono::duration_cast<std::chrono::hours>(*dueAt - std::chrono::system_clock::now()).count() / 24;
    EXPECT_GE(days, 3649) << due;
    EXPECT_LE(days, 3651) << due;

    const struct {
        Json rule;
        const char* sentence;
    } refused[] = {
        {{{"name", "Long"}, {"borrowing", {{"loanDays", 90000}}}}, "A loan period can be at most 3,650 days."},
        {{{"name", "Long"}, {"renewal", {{"renewalDays", "3651"}}}}, "A loan period can be at most 3,650 days."},
        {{{"name", "Long"}, {"reservation", {{"pickupExpiryDays", -1}}}}, "A loan period can be at most 3,650 days."},
        {{{"name", "Many"}, {"borrowing", {{"maxItems", 1000000}}}}, "A borrowing limit can be at most 9,999 items."},
    };
    for (const auto& c : refused) {
        const auto before = snapshot({"circulation_borrowing_rules"});
        try {
            saveRule(c.rule);
            ADD_FAILURE() << c.rule.dump();
        } catch (const StateError& refusal) {
            EXPECT_STREQ(refusal.what(), c.sentence);
        }
        EXPECT_EQ(snapshot({"circulation_borrowing_rules"}), before);
    }
    EXPECT_EQ(saveRule({{"name", "Year"}, {"borrowing", {{"loanDays", 3650}, {"maxItems", 9999}}}})["name"], "Year");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

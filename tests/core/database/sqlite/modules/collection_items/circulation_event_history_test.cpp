#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/circulation_event_counts.h"
#include "core/database/sqlite/modules/collection_items/circulation_seed.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CirculationStoreTest;
using Json = nlohmann::ordered_json;
using collection::CirculationEventFilters;

class CirculationEventHistoryTest : public CirculationStoreTest {
protected:
    CirculationEventHistoryTest() {
        exec("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES ('L1', ?, 'Main Branch', 'x'), "
             "('L2', ?, 'East Branch', 'x')",
             {kTenant, kTenant});
        addTitle("rec-1", "h-1");
        addCopy("c-1", "h-1", kLibrary, {.accession = "ACC-100_1", .barcode = "BC-1"});
        addTitle("rec-2", "h-2", "L2");
        addCopy("c-2", "h-2", "L2", {.accession = "ACC-200"});
        addMember("m-1", {.libraries = {"L1", "L2"}});
        addMember("m-2", {.libraries = {"L1", "L2"}});
        exec("UPDATE members SET full_name = 'Grace Hopper', library_card_number = 'CARD-7' WHERE id = 'm-2'");
        exec("INSERT INTO users (uuid, name, email) VALUES ('desk-uuid', 'Desk Clerk', 'desk@example.org')");
        store().setCurrentActorContext(true, {}, std::string("desk-uuid"));
        first = issue("c-1", "m-1");
        second = issue("c-2", "m-2");
    }

    Json events(const CirculationEventFilters& filters = {}, int limit = 50, int offset = 0,
                const std::string& search = "") {
        return circulation().listCollectionCirculationEvents(kTenant, filters, limit, offset, search);
    }
    static std::vector<std::string> copies(const Json& page) {
        std::vector<std::string> ids;
        for (const auto& item : page["items"]) ids.push_back(item["copyId"].get<std::string>());
        return ids;
    }

    Json first;
    Json second;
};

}  // namespace

TEST_F(CirculationEventHistoryTest, EventsAreNamedForTheDeskNewestFirst) {
    exec("UPDATE circulation_events SET occurred_at = '2026-01-01T00:00:00.000Z', created_at = '2026-01-01T00:00:00.000Z'");
    exec("UPDATE circulation_events SET created_at = '2026-01-02T00:00:00.000Z' WHERE copy_id = 'c-1'");
    const Json page = events();
    EXPECT_EQ(page["total"], 2);
    EXPECT_EQ(copies(page), (std::vector<std::string>{"c-1", "c-2"})) << "same time: newest created first";
    const Json& item = page["items"][1];
    EXPECT_EQ(item["eventType"], "issue");
    EXPECT_EQ(item["libraryName"], "East Branch");
    EXPECT_EQ(item["accessionNumber"], "ACC-200");
    EXPECT_EQ(item["title"], "Title rec-2");
    EXPECT_EQ(item["memberName"], "Grace Hopper");
    EXPECT_EQ(item["visibleMemberId"], "CARD-7");
    EXPECT_EQ(item["performedByName"], "Desk Clerk");
    EXPECT_TRUE(item["lendingRestrictionApprovalReason"].is_null());

    // A staff member referred to by numeric id is named as well.
    exec("UPDATE circulation_events SET performed_by = (SELECT CAST(id AS TEXT) FROM users WHERE uuid = 'desk-uuid')");
    EXPECT_EQ(events()["items"][0]["performedByEmail"], "desk@example.org");

    // A text that is one user's uuid and another's id names the uuid's owner, once per event.
    exec("INSERT INTO users (uuid, name) VALUES ('900', 'Id Owner')");
    exec("INSERT INTO users (id, uuid, name) VALUES (900, 'x-900', 'Number Owner')");
    exec("UPDATE circulation_events SET performed_by = '900'");
    const Json named = events();
    ASSERT_EQ(named["items"].size(), 2u);
    EXPECT_EQ(named["items"][0]["performedByName"], "Id Owner");
}

TEST_F(CirculationEventHistoryTest, FiltersSearchAndPaging) {
    EXPECT_EQ(copies(events({.eventType = "  issue "})).size(), 2u);
    EXPECT_EQ(copies(events({.libraryId = "L2"})), std::vector<std::string>{"c-2"});
    EXPECT_EQ(copies(events({.libraryId = " "})).size(), 2u);
    EXPECT_EQ(copies(events({.eventType = "return"})).size(), 0u);

    const std::vector<std::pair<std::string, std::vector<std::string>>> searches = {
        {"hopper", {"c-2"}},  {"card-7", {"c-2"}},      {"rec-1", {"c-1"}}, {"ACC-100", {"c-1"}},
        {"east", {"c-2"}},    {"clerk", {"c-1", "c-2"}}, {"issue", {}},      {"100_1", {"c-1"}},
        {"ACC_200", {}},      {"%", {}},
    };
    for (const auto& [text, expected] : searches) {
        auto found = copies(events({}, 50, 0, text));
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << text;
    }
    EXPECT_EQ(copies(events({}, 50, 0, second["id"].get<std::string>())), std::vector<std::string>{"c-2"});

    const Json one = events({}, 0, -5);
    EXPECT_EQ(one["limit"], 1);
    EXPECT_EQ(one["offset"], 0);
    EXPECT_EQ(one["items"].size(), 1u);
    EXPECT_EQ(events({}, 1000)["limit"], 500);
    const Json past = events({}, 10, 10);
    EXPECT_TRUE(past["items"].empty());
    EXPECT_EQ(past["total"], 2);
}

// Totals asked by library and kind come from counts the triggers keep; each must stay equal to the
// events a page lists, through inserts, deletions and moves between libraries and kinds.
TEST_F(CirculationEventHistoryTest, KeptTotalsFollowEveryChangeOfTheEvents) {
    const std::vector<CirculationEventFilters> asked = {
        {}, {.libraryId = "L1"}, {.libraryId = "L2"}, {.eventType = "issue"}, {.eventType = "return"},
        {.libraryId = "L1", .eventType = "issue"}, {.libraryId = "L3"}};
    const auto totalsMatchTheLists = [&](const char* step) {
        for (std::size_t i = 0; i < asked.size(); ++i) {
            const Json page = events(asked[i], 500);
            EXPECT_EQ(page["total"].get<std::size_t>(), page["items"].size()) << step << ", filter " << i;
        }
    };
    totalsMatchTheLists("issued");
    exec("INSERT INTO circulation_events (id, event_uuid, tenant_id, library_id, event_type, occurred_at) VALUES "
         "('e-x1', 'e-x1', ?, 'L1', 'return', '2026-02-01T00:00:00Z'), "
         "('e-x2', 'e-x2', ?, 'L2', 'return', '2026-02-02T00:00:00Z'), "
         "('e-x3', 'e-x3', 'other-tenant', 'L1', 'return', '2026-02-03T00:00:00Z')",
         {kTenant, kTenant});
    totalsMatchTheLists("inserted");
    exec("UPDATE circulation_events SET library_id = 'L3' WHERE id = 'e-x1'");
    exec("UPDATE circulation_events SET event_type = 'renew' WHERE id = 'e-x2'");
    exec("UPDATE circulation_events SET tenant_id = ? WHERE id = 'e-x3'", {kTenant});
    totalsMatchTheLists("moved");
    EXPECT_EQ(events({.libraryId = "L3"})["total"], 1);
    exec("DELETE FROM circulation_events WHERE event_type = 'issue' AND library_id = 'L2'");
    exec("UPDATE circulation_events SET status = 'changed'");  // no key changes: counts untouched
    totalsMatchTheLists("deleted");
    EXPECT_EQ(events({.libraryId = "L2"})["total"], 1);
}

// A bulk write that sets the counts' insert trigger aside adds its events to the counts once at
// its end: the totals come out as the trigger keeps them (new and existing library and kind, a row
// of another organization), earlier events changed or deleted meanwhile keep their own triggers, and
// the trigger comes back as it was stored, at the end or with a rollback.
TEST_F(CirculationEventHistoryTest, ABulkWriteWithTheInsertTriggerSetAsideKeepsTheSameTotals) {
    const auto trigger = [&](sqlite::Connection& db) {
        const auto sql = db.queryValue("SELECT sql FROM sqlite_master WHERE name = 'circulation_event_counts_insert'");
        return sql ? sql->toJson().get<std::string>() : std::string();
    };
    const auto counts = [&](sqlite::Connection& db) {
        return Json(db.query("SELECT * FROM circulation_event_counts ORDER BY tenant_id, library_id, event_type")).dump();
    };
    const auto addEvents = [&](sqlite::Connection& db, const std::string& prefix) {
        db.execute("INSERT INTO circulation_events (id, event_uuid, tenant_id, library_id, event_type, occurred_at) VALUES "
                   "(? || '1', ? || '1', ?, 'L1', 'issue', '2026-02-01T00:00:00Z'), "
                   "(? || '2', ? || '2', ?, 'L2', 'return', '2026-02-02T00:00:00Z'), "
                   "(? || '3', ? || '3', ?, 'L2', 'return', '2026-02-02T00:00:00Z'), "
                   "(? || '4', ? || '4', 'other-tenant', 'L1', 'renew', '2026-02-03T00:00:00Z')",
                   {prefix, prefix, kTenant, prefix, prefix, kTenant, prefix, prefix, kTenant, prefix, prefix});
        db.execute("UPDATE circulation_events SET library_id = 'L2' WHERE copy_id = 'c-1'");
        db.execute("DELETE FROM circulation_events WHERE copy_id = 'c-2'");
    };
    std::string stored;
    std::string byTrigger;
    store().withConnection([&](sqlite::Connection& db) {
        stored = trigger(db);
        ASSERT_FALSE(stored.empty());
        sqlite::Transaction transaction(db);
        addEvents(db, "row-");
        byTrigger = counts(db);
        // Rolled back: the row-by-row events go, so the deferred ones below start from the same counts.
    });
    store().withConnection([&](sqlite::Connection& db) {
        {
            sqlite::Transaction transaction(db);
            collection::CirculationEventCountsDeferral deferral(db);
            EXPECT_TRUE(trigger(db).empty());
            addEvents(db, "row-");
            deferral.finish();
            EXPECT_EQ(trigger(db), stored);
            EXPECT_EQ(counts(db), byTrigger);
            transaction.commit();
        }
        EXPECT_EQ(trigger(db), stored);
        {
            sqlite::Transaction transaction(db);
            collection::CirculationEventCountsDeferral deferral(db);
            addEvents(db, "gone-");
        }
        EXPECT_EQ(trigger(db), stored) << "a rollback brings the trigger back";
        EXPECT_EQ(counts(db), byTrigger);
    });
    const Json page = events({.libraryId = "L2"}, 500);
    EXPECT_EQ(page["total"].get<std::size_t>(), page["items"].size());
}

// A write that tells each event it adds gets the totals the trigger would have kept without a
// read of the events: new and existing library and kind, another organization's row, a key that
// the table keeps as other text than the one told (an integer kind, stored as text) counted from
// the table after all, and a row without a kind left out.
TEST_F(CirculationEventHistoryTest, ANotingBulkWriteKeepsTheSameTotals) {
    struct Event {
        std::string id;
        sqlite::Value tenant;
        std::string library;
        sqlite::Value type;
    };
    const std::vector<Event> plain{{"1", kTenant, "L1", "issue"},
                                   {"2", kTenant, "L2", "return"},
                                   {"3", kTenant, "L2", "return"},
                                   {"4", "other-tenant", "L1", "renew"}};
    const std::vector<Event> withNumber = [&] {
        auto events = plain;
        events.push_back({"5", kTenant, "L1", 7LL});
        return events;
    }();
    const auto counts = [&](sqlite::Connection& db) {
        return Json(db.query("SELECT * FROM circulation_event_counts ORDER BY tenant_id, library_id, event_type")).dump();
    };
    const auto add = [&](sqlite::Connection& db, const std::string& prefix, const std::vector<Event>& events,
                         collection::CirculationEventCountsDeferral* noting) {
        for (const auto& event : events) {
            db.execute("INSERT INTO circulation_events (id, event_uuid, tenant_id, library_id, event_type, occurred_at) "
                       "VALUES (?, ?, ?, ?, ?, '2026-02-01T00:00:00Z')",
                       {prefix + event.id, prefix + event.id, event.tenant, event.library, event.type});
            if (noting != nullptr) noting->added(event.tenant, event.library, event.type);
        }
    };
    for (const auto* events : {&plain, &withNumber}) {
        SCOPED_TRACE(events->size());
        std::string byTrigger;
        store().withConnection([&](sqlite::Connection& db) {
            sqlite::Transaction transaction(db);
            add(db, "row-", *events, nullptr);
            byTrigger = counts(db);
        });
        store().withConnection([&](sqlite::Connection& db) {
            sqlite::Transaction transaction(db);
            collection::CirculationEventCountsDeferral deferral(db, true);
            add(db, "noted-", *events, &deferral);
            // Told but never written: a missing kind is not counted.
            deferral.added(sqlite::Value(kTenant), sqlite::Value("L1"), sqlite::Value());
            deferral.finish();
            EXPECT_EQ(counts(db), byTrigger);
        });
    }
}

TEST_F(CirculationEventHistoryTest, ARestrictedActorSeesOnlyItsLibraries) {
    store().setCurrentActorContext(false, {"L1"}, std::string("desk-uuid"), std::vector<std::string>{});
    EXPECT_EQ(copies(events()), std::vector<std::string>{"c-1"});
    EXPECT_EQ(events({.libraryId = "L2"})["total"], 0);
    store().setCurrentActorContext(false, {}, std::string("desk-uuid"), std::vector<std::string>{});
    EXPECT_EQ(events()["total"], 0);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include <gtest/gtest.h>

#include "schema_seed.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

class CirculationTablesTest : public CollectionSchemaTest {
protected:
    // An older transactions table: no uuid, no active key, no copy uuid.
    void createOlderTransactions() {
        exec("CREATE TABLE circulation_transactions (id TEXT PRIMARY KEY, tenant_id TEXT, library_id TEXT, "
             "copy_id TEXT, library_catalog_id TEXT, member_id TEXT, transaction_type TEXT, status TEXT, "
             "opened_at TEXT, due_at TEXT, closed_at TEXT, metadata_json TEXT, created_by TEXT, updated_by TEXT, "
             "created_at TEXT, updated_at TEXT)");
    }
    void transaction(const std::string& id, const std::string& type, const std::string& status,
                     const sqlite::Value& closedAt = nullptr, const sqlite::Value& metadata = nullptr,
                     const std::string& copy = "cp-1", const sqlite::Value& openedAt = "2026-01-01T10:00:00.000Z") {
        exec("INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, library_catalog_id, member_id, "
             "transaction_type, status, opened_at, due_at, closed_at, metadata_json, created_by, updated_by, "
             "created_at, updated_at) VALUES (?, 't', 'l', ?, 'lc', 'm', ?, ?, ?, '2026-01-15T10:00:00.000Z', ?, ?, "
             "'opener', 'closer', '2025-12-31T00:00:00.000Z', '2026-01-20T00:00:00.000Z')",
             {id, copy, type, status, openedAt, closedAt, metadata});
    }
    // Rows written by a version that kept no history: the back-fill, which runs once per database,
    // has not run on them yet.
    void forgetEventBackfill() { exec("DELETE FROM app_settings WHERE key = 'circulation_event_backfill_done'"); }
    std::vector<sqlite::Row> events(const std::string& transactionId) {
        return rows(
            "SELECT id, event_uuid, legacy_event_key, event_type, root_transaction_id, occurred_at, due_before, "
            "due_after, performed_by, source, status FROM circulation_events WHERE transaction_id = ? ORDER BY id",
            {transactionId});
    }
};

TEST_F(CirculationTablesTest, OlderTransactionsAreWidenedAndEachCopyKeepsOneKeyedOpenLoan) {
    createOlderTransactions();
    exec("CREATE TABLE copies (id TEXT PRIMARY KEY, copy_uuid TEXT)");
    exec("INSERT INTO copies VALUES ('cp-1', 'uuid-1'), ('cp-2', '')");
    transaction("tx-b", "issue", "ISSUED", nullptr, nullptr, "cp-1");
    transaction("tx-a", "Issue", "active", nullptr, nullptr, "cp-1");
    transaction("tx-c", "RENEWAL", "Renewed", nullptr, nullptr, "cp-2");
    transaction("tx-d", "issue", "returned", "2026-01-10T00:00:00.000Z", nullptr, "cp-3");
    transaction("tx-e", "reservation", "reserved", nullptr, nullptr, "cp-4");
    transaction("tx-f", "issue", "issued", "2026-01-10T00:00:00.000Z", nullptr, "cp-5");
    ensure();

    const auto keys = rows(
        "SELECT id, circulation_transaction_uuid, copy_uuid, active_copy_lookup_key FROM circulation_transactions "
        "ORDER BY id");
    EXPECT_EQ(keys[0]["active_copy_lookup_key"], "t:l:cp-1") << "the smaller id of two open loans";
    EXPECT_TRUE(keys[1]["active_copy_lookup_key"].is_null());
    EXPECT_EQ(keys[2]["active_copy_lookup_key"], "t:l:cp-2");
    EXPECT_TRUE(keys[3]["active_copy_lookup_key"].is_null()) << "returned";
    EXPECT_TRUE(keys[4]["active_copy_lookup_key"].is_null()) << "a reservation";
    EXPECT_TRUE(keys[5]["active_copy_lookup_key"].is_null()) << "closed";
    for (const auto& key : keys) EXPECT_EQ(key["circulation_transaction_uuid"], key["id"]);
    EXPECT_EQ(keys[0]["copy_uuid"], "uuid-1");
    EXPECT_EQ(keys[2]["copy_uuid"], "cp-2") ;
    EXPECT_EQ(keys[3]["copy_uuid"], "cp-3") << "no copy row";

    // One open loan per copy holds from now on.
    EXPECT_THROW(exec("INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, transaction_type, "
                      "status, active_copy_lookup_key) VALUES ('tx-z', 't', 'l', 'cp-1', 'issue', 'issued', "
                      "'t:l:cp-1')"),
                 sqlite::SqliteError);
}

TEST_F(CirculationTablesTest, ReservationKeysAreClearedAndALaterRunSkipsAKeyAlreadyHeld) {
    ensure();
    exec("INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, transaction_type, status, "
         "active_copy_lookup_key, updated_at) VALUES ('tx-r', 't', 'l', 'cp-9', 'Reservation', 'reserved', 't:l:cp-9', "
         "'2020-01-01T00:00:00.000Z')");
    // The later loan holds the key; the earlier one lost it. Re-keying the earlier one would break
    // the unique index and with it every later run.
    transaction("tx-b", "issue", "issued");
    transaction("tx-a", "issue", "issued");
    exec("UPDATE circulation_transactions SET active_copy_lookup_key = 't:l:cp-1' WHERE id = 'tx-b'");
    restart();
    EXPECT_NO_THROW(ensure());

    const auto reservation = *row("SELECT active_copy_lookup_key, updated_at FROM circulation_transactions WHERE id = 'tx-r'");
    EXPECT_TRUE(reservation["active_copy_lookup_key"].is_null());
    EXPECT_GT(reservation["updated_at"].get<std::string>(), "2026");
    EXPECT_EQ(text("SELECT active_copy_lookup_key FROM circulation_transactions WHERE id = 'tx-b'"), "t:l:cp-1");
    EXPECT_EQ(text("SELECT active_copy_lookup_key FROM circulation_transactions WHERE id = 'tx-a'"), "<null>");
    EXPECT_EQ(text("SELECT updated_at FROM circulation_transactions WHERE id = 'tx-a'"), "2026-01-20T00:00:00.000Z")
        << "keying does not touch updated_at";
}

TEST_F(CirculationTablesTest, TransactionsWithoutEventsGetLegacyOpeningAndClosingEvents) {
    ensure();
    transaction("tx-ret", "issue", "Returned", "2026-01-10T00:00:00.000Z");
    transaction("tx-pick", "reservation", "ready_for_pickup");
    transaction("tx-renew", "RENEWAL", "renewed", nullptr, R"({"root_transaction_id":"tx-root"})");
    transaction("tx-bad", "issue", "issued", nullptr, "{not json");
    transaction("tx-chain", "renewal", "renewed", nullptr, R"({"renewed_from_transaction_id":"tx-prev"})");
    transaction("tx-late", "issue", "issued", nullptr, nullptr, "cp-2", nullptr);
    exec("UPDATE circulation_transactions SET created_at = NULL WHERE id = 'tx-late'");
    forgetEventBackfill();
    restart();
    ensure();

    const auto returned = events("tx-ret");
    ASSERT_EQ(returned.size(), 2u);
    EXPECT_EQ(returned[0].dump(),
              R"({"id":"legacy:open:tx-ret","event_uuid":"legacy:open:tx-ret","legacy_event_key":"open:tx-ret",)"
              R"("event_type":"issue","root_transaction_id":"tx-ret","occurred_at":"2026-01-01T10:00:00.000Z",)"
              R"("due_before":null,"due_after":"2026-01-15T10:00:00.000Z","performed_by":"opener",)"
              R"("source":"legacy_backfill","status":"Returned"})");
    EXPECT_EQ(returned[1].dump(),
              R"({"id":"legacy:return:tx-ret","event_uuid":"legacy:return:tx-ret","legacy_event_key":"close:tx-ret:returned",)"
              R"("event_type":"return","root_transaction_id":"tx-ret","occurred_at":"2026-01-10T00:00:00.000Z",)"
              R"("due_before":"2026-01-15T10:00:00.000Z","due_after":null,"performed_by":"closer",)"
              R"("source":"legacy_backfill","status":"Returned"})");

    const auto pickup = events("tx-pick");
    ASSERT_EQ(pickup.size(), 2u);
    EXPECT_EQ(pickup[0]["event_type"], "reserve");
    EXPECT_EQ(pickup[1]["event_type"], "reservation_ready");
    EXPECT_EQ(pickup[1]["occurred_at"], "2026-01-20T00:00:00.000Z") << "open: its updated_at";
    EXPECT_EQ(pickup[1]["due_after"], "2026-01-15T10:00:00.000Z");
    EXPECT_TRUE(pickup[1]["due_before"].is_null());

    ASSERT_EQ(events("tx-renew").size(), 1u);
    EXPECT_EQ(events("tx-renew")[0]["event_type"], "renew");
    EXPECT_EQ(events("tx-renew")[0]["root_transaction_id"], "tx-root");
    EXPECT_EQ(events("tx-chain")[0]["root_transaction_id"], "tx-prev");
    EXPECT_EQ(events("tx-bad")[0]["root_transaction_id"], "tx-bad");
    EXPECT_TRUE(events("tx-late").empty()) << "no opening time";
    // The transaction had no copy uuid yet: the event takes the one the step fills in after it.
    EXPECT_EQ(text("SELECT copy_uuid FROM circulation_events WHERE transaction_id = 'tx-ret' LIMIT 1"), "cp-1");
    EXPECT_EQ(text("SELECT copy_uuid FROM circulation_transactions WHERE id = 'tx-ret'"), "cp-1");
}

TEST_F(CirculationTablesTest, ClosingStatusesMapToTheirEventTypes) {
    ensure();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"paid", "fine_payment"}, {"CANCELLED", "cancel"}, {"expired", "expire"},
        {"fulfilled", "reservation_fulfilled"}, {"lost", ""}};
    for (const auto& [status, type] : cases) {
        transaction("tx-" + status, "reservation", status, "2026-01-10T00:00:00.000Z");
    }
    forgetEventBackfill();
    restart();
    ensure();
    for (const auto& [status, type] : cases) {
        const auto found = events("tx-" + status);
        ASSERT_EQ(found.size(), type.empty() ? 1u : 2u) << status;
        if (type.empty()) continue;
        EXPECT_EQ(found[1]["event_type"], type) << status;
        EXPECT_EQ(found[1]["legacy_event_key"], "close:tx-" + status + ":" + [&] {
            std::string lower = status;
            for (auto& c : lower) c = static_cast<char>(::tolower(c));
            return lower;
        }());
    }
}

TEST_F(CirculationTablesTest, ASecondRunAddsNoEventAndAnExistingEventPreventsTheLegacyOne) {
    ensure();
    transaction("tx-1", "issue", "returned", "2026-01-10T00:00:00.000Z");
    transaction("tx-2", "issue", "returned", "2026-01-10T00:00:00.000Z");
    exec("INSERT INTO circulation_events (id, event_uuid, tenant_id, library_id, transaction_id, event_type, "
         "occurred_at) VALUES ('ev-own', 'ev-own', 't', 'l', 'tx-2', 'return', '2026-01-10T00:00:00.000Z')");
    forgetEventBackfill();
    restart();
    ensure();
    EXPECT_EQ(count("circulation_events"), 4);
    EXPECT_EQ(events("tx-2").size(), 2u);
    EXPECT_EQ(events("tx-2")[0]["id"], "ev-own");
    restart();
    ensure();
    EXPECT_EQ(count("circulation_events"), 4);
}

TEST_F(CollectionSchemaTest, ImportJobKeysAreUniquePerOrganizationOnlyWhenNotEmpty) {
    ensure();
    const std::string insert = "INSERT INTO collection_import_jobs (id, tenant_id, idempotency_key) VALUES (?, ?, ?)";
    exec(insert, {"job-1", "t1", "key-a"});
    EXPECT_THROW(exec(insert, {"job-2", "t1", "key-a"}), sqlite::SqliteError);
    exec(insert, {"job-3", "t2", "key-a"});
    for (const auto* id : {"job-4", "job-5"}) exec(insert, {id, "t1", ""});
    for (const auto* id : {"job-6", "job-7"}) exec(insert, {id, "t1", nullptr});
    EXPECT_EQ(count("collection_import_jobs"), 6);

    exec("INSERT INTO collection_import_job_items (id, tenant_id, collection_import_job_id, row_number) "
         "VALUES ('item', 't1', 'job-1', 1)");
    EXPECT_EQ(text("SELECT status || ':' || attempts FROM collection_import_job_items"), "pending:0");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing

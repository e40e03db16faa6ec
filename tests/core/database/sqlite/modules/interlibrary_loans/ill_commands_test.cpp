#include <gtest/gtest.h>

#include "core/database/sqlite/modules/interlibrary_loans/ill_store_fixture.h"

namespace shelvora::testing {
namespace {

class IllCommandsTest : public IllStoreTest {
protected:
    const std::vector<std::string> kTables{"ill_requests", "ill_events", "ill_operations", "audit_logs"};
};

TEST_F(IllCommandsTest, ACommandRepeatedWithItsKeyReplaysAndOtherContentConflicts) {
    const Json p = partner();
    Json body = payload({{"partner_id", p["id"]}, {"item_title", "Once"}, {"priority", "normal"}, {"idempotency_key", "same"}});
    const Json first = ill().mutateInterlibraryLoan("borrowing", "save", std::nullopt, body);
    const long long events = count("ill_events");
    const auto counter = store().changeCounter();
    clock->advance(std::chrono::seconds(3));
    EXPECT_EQ(ill().mutateInterlibraryLoan("borrowing", "save", std::nullopt, body), first);
    EXPECT_EQ(count("ill_events"), events);
    EXPECT_EQ(count("ill_requests"), 1);
    EXPECT_EQ(store().changeCounter(), counter) << "a replay gives no change notice";

    for (const auto& [key, value] : {std::pair<std::string, Json>{"item_title", "Twice"},
                                     {"permissions", Json::array({"ill.view", "ill.requests.manage"})},
                                     {"version", 1}}) {
        Json changed = body;
        changed[key] = value;
        EXPECT_EQ(codeOf([&] { ill().mutateInterlibraryLoan("borrowing", "save", std::nullopt, changed); }),
                  "idempotency_conflict") << key;
    }
    EXPECT_EQ(codeOf([&] { ill().mutateInterlibraryLoan("lending", "save", std::nullopt, body); }), "idempotency_conflict");
    EXPECT_EQ(codeOf([&] { mutate("borrowing", "save", std::nullopt, {{"idempotency_key", std::string(101, 'k')}}); }),
              "invalid_payload");

    // The key belongs to the actor: another staff member's command under it is a new command.
    signInStaff({"ill.view", "ill.requests.manage"}, {"L1"}, "other-staff");
    Json theirs = body;
    theirs["actor_id"] = "other-staff";
    EXPECT_NE(ill().mutateInterlibraryLoan("borrowing", "save", std::nullopt, theirs)["item"]["id"], first["item"]["id"]);
}

TEST_F(IllCommandsTest, ACommandWritesTheRecordItsEventAuditEntryAndAppliedCommandTogether) {
    const Json p = partner();
    const Json made = request("borrowing", p["id"], {{"notes", "for a thesis"}, {"quantity", "2"}});
    EXPECT_EQ(made["status"], "draft");
    EXPECT_EQ(made["version"], 1);
    EXPECT_EQ(made["quantity"], 2);
    EXPECT_EQ(made["created_by"], "admin-uuid");
    const auto event = row("SELECT * FROM ill_events WHERE entity_id = ?", {made["id"].get<std::string>()});
    EXPECT_EQ((*event)["action"], "save");
    EXPECT_EQ((*event)["request_id"], made["id"]);
    EXPECT_EQ((*event)["notes"], "for a thesis");
    EXPECT_TRUE((*event)["previous_json"].is_null());
    const auto audit = row("SELECT event, correlation_id, auditable_type FROM audit_logs WHERE auditable_id = ?", {made["id"].get<std::string>()});
    EXPECT_EQ((*audit)["event"], "ill.borrowing.save");
    EXPECT_EQ((*audit)["auditable_type"], "interlibrary_loan");
    EXPECT_EQ(count("ill_operations"), 2);

    // A refused command leaves nothing, whatever statement fails.
    const Json submitted = advance("borrowing", made, {"submit"});
    EXPECT_GT(expectAllOrNothing(kTables, [&] {
        mutate("borrowing", "reject", submitted["id"].get<std::string>(), {{"version", 2}, {"reason", "not held"}});
    }), 3);
}

TEST_F(IllCommandsTest, NewRequestsAreCheckedAndNumberedWithoutCollisions) {
    const Json p = partner();
    const Json disabled = partner("P9", {{"active", false}});
    EXPECT_EQ(codeOf([&] { request("borrowing", disabled["id"]); }), "partner_unavailable");
    EXPECT_EQ(codeOf([&] { request("borrowing", "nobody"); }), "partner_unavailable");
    EXPECT_EQ(codeOf([&] { request("borrowing", p["id"], {{"priority", nullptr}}); }), "invalid_payload");
    EXPECT_EQ(codeOf([&] { request("borrowing", p["id"], {{"quantity", 1001}}); }), "invalid_payload");
    EXPECT_EQ(codeOf([&] { request("borrowing", p["id"], {{"required_by", "31/01/2026"}}); }), "invalid_payload");
    EXPECT_EQ(request("borrowing", p["id"])["quantity"], 1);
}

TEST_F(IllCommandsTest, RequestsOfOneMillisecondTakeTheFollowingNumbers) {
    const Json p = partner();
    EXPECT_EQ(request("borrowing", p["id"])["request_number"], "ILL-B-1767225600000");
    EXPECT_EQ(request("borrowing", p["id"])["request_number"], "ILL-B-1767225600001");
    EXPECT_EQ(request("borrowing", p["id"])["request_number"], "ILL-B-1767225600002");
    clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(request("borrowing", p["id"])["request_number"], "ILL-B-1767225601000");
}

TEST_F(IllCommandsTest, ALendingRequestNeedsALendableCopyOfTheLibrary) {
    const Json p = partner();
    addShelfCopy("free");
    addShelfCopy("lost", "L1", "LoSt");
    addShelfCopy("loaned");
    addShelfCopy("branch", "L2");
    exec("INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, member_id, transaction_type, status, "
         "opened_at, due_at) VALUES ('t1', ?, 'L1', 'loaned', 'm1', 'issue', 'active', 'x', 'x')",
         {kOrg});
    EXPECT_EQ(codeOf([&] { request("lending", p["id"]); }), "copy_required");
    for (const char* copy : {"lost", "loaned", "branch", "missing"}) {
        EXPECT_EQ(codeOf([&] { request("lending", p["id"], {{"copy_id", copy}}); }), "copy_unavailable") << copy;
    }
    const Json lent = request("lending", p["id"], {{"copy_id", "free"}});
    EXPECT_EQ(lent["request_number"].get<std::string>().rfind("ILL-L-", 0), 0u);
}

TEST_F(IllCommandsTest, TheRequestStateMachine) {
    const Json p = partner();
    const Json draft = request("borrowing", p["id"]);
    const std::string id = draft["id"];
    EXPECT_EQ(codeOf([&] { advance("borrowing", draft, {"approve"}); }), "invalid_transition");
    EXPECT_EQ(codeOf([&] { mutate("borrowing", "submit", id, {{"version", 5}}); }), "version_conflict");
    EXPECT_EQ(codeOf([&] { mutate("borrowing", "submit", id, {}); }), "invalid_payload");
    EXPECT_EQ(codeOf([&] { mutate("lending", "submit", id, {{"version", 1}}); }), "not_found");
    EXPECT_EQ(codeOf([&] { mutate("borrowing", "jump", id, {{"version", 1}}); }), "invalid_transition");

    const Json approved = advance("borrowing", draft, {"submit", "approve"});
    EXPECT_EQ(approved["status"], "approved");
    EXPECT_TRUE(approved["due_date"].is_null());
    EXPECT_EQ(approved["version"], 3);

    const Json shipped = advance("borrowing", approved, {"mark-shipped"});
    EXPECT_EQ(codeOf([&] { advance("borrowing", shipped, {"cancel"}, {{"reason", "late"}}); }), "invalid_transition");
    EXPECT_EQ(codeOf([&] { advance("borrowing", shipped, {"lost"}); }), "invalid_payload") << "a loss needs a reason";
    const Json received = advance("borrowing", shipped, {"receive"});
    EXPECT_EQ(codeOf([&] { advance("borrowing", received, {"return-member"}); }), "invalid_transition");
    const Json completed = advance("borrowing", received, {"complete"});
    EXPECT_EQ(completed["completed_at"], "2026-01-01T00:00:00.000Z");

    const Json noted = advance("borrowing", completed, {"add-note"}, {{"notes", "returned in good order"}});
    EXPECT_EQ(noted["version"], completed["version"].get<long long>() + 1);
    EXPECT_EQ(noted["status"], "completed");
    EXPECT_EQ(noted["notes"], completed["notes"]);
    EXPECT_EQ(codeOf([&] { advance("borrowing", noted, {"add-note"}); }), "invalid_payload");
    EXPECT_EQ(codeOf([&] { advance("borrowing", noted, {"cancel"}, {{"reason", "x"}}); }), "invalid_transition");

    const Json other = request("borrowing", p["id"]);
    EXPECT_EQ(codeOf([&] { advance("borrowing", other, {"lost"}, {{"reason", "x"}}); }), "invalid_transition");
    const Json cancelled = advance("borrowing", other, {"submit", "cancel"}, {{"reason", "no longer needed"}});
    EXPECT_EQ(cancelled["cancelled_at"], "2026-01-01T00:00:00.000Z");
    const auto event = row("SELECT notes FROM ill_events WHERE entity_id = ? AND action = 'cancel'", {other["id"].get<std::string>()});
    EXPECT_EQ((*event)["notes"], "no longer needed");

    // An approval date must be a real day.
    const Json third = advance("borrowing", request("borrowing", p["id"]), {"submit"});
    EXPECT_EQ(codeOf([&] { advance("borrowing", third, {"approve"}, {{"due_date", "2026-13-01"}}); }), "invalid_payload");
    // Nor one before the organization's today (the clock stands at 2026-01-01): today itself is fine.
    EXPECT_EQ(codeOf([&] { advance("borrowing", third, {"approve"}, {{"due_date", "2025-12-31"}}); }), "invalid_payload");
    EXPECT_EQ(advance("borrowing", third, {"approve"}, {{"due_date", "2026-01-01"}})["due_date"], "2026-01-01");
}

TEST_F(IllCommandsTest, DecisionsNeedTheApproveKeyOfTheSessionActor) {
    const Json p = partner();
    const Json submitted = advance("borrowing", request("borrowing", p["id"]), {"submit"});
    signInStaff({"ill.view", "ill.requests.manage"}, {"L1"}, "admin-uuid");
    EXPECT_EQ(codeOf([&] { advance("borrowing", submitted, {"approve"}); }), "forbidden");
    EXPECT_EQ(codeOf([&] { advance("borrowing", submitted, {"reject"}, {{"reason", "x"}}); }), "forbidden");
    signInStaff({"ill.view", "ill.requests.manage", "ill.requests.approve"}, {"L1"}, "admin-uuid");
    EXPECT_EQ(advance("borrowing", submitted, {"approve"})["status"], "approved");
}

TEST_F(IllCommandsTest, DisabledSettingsStopRequestsButNotPartnersOrSettings) {
    const Json p = partner();
    mutate("settings", "save", std::nullopt,
           {{"version", 0}, {"enabled", false}, {"request_validity_days", 30}, {"default_due_days", 21}, {"maximum_renewals", 1},
            {"default_borrowing_fee_minor", 0}, {"default_lending_fee_minor", 0}, {"default_shipping_fee_minor", 0},
            {"currency_code", "USD"}});
    EXPECT_EQ(codeOf([&] { request("borrowing", p["id"]); }), "disabled");
    EXPECT_EQ(codeOf([&] { partner("P2"); }), "(no error)");
    EXPECT_EQ(codeOf([&] {
                  mutate("settings", "save", std::nullopt,
                         {{"version", 1}, {"enabled", true}, {"request_validity_days", 30}, {"default_due_days", 21},
                          {"maximum_renewals", 1}, {"default_borrowing_fee_minor", 0}, {"default_lending_fee_minor", 0},
                          {"default_shipping_fee_minor", 0}, {"currency_code", "USD"}});
              }),
              "(no error)");
    EXPECT_EQ(codeOf([&] { request("borrowing", p["id"]); }), "(no error)");
}

}  // namespace
}  // namespace shelvora::testing

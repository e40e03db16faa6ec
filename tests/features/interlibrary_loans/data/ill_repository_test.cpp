#include <gtest/gtest.h>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/interlibrary_loans/ill_store_fixture.h"
#include "features/interlibrary_loans/data/ill_repository.h"
#include "support/app_config_fakes.h"
#include "support/fake_cloud_api.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeHttpResponse;

// The repository over the real local store (or the fake cloud server), signed in as the store's
// administrator with library L1 active.
class IllRepositoryTest : public testing::IllStoreTest {
protected:
    IllRepositoryTest() {
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setTenantId(std::string("org-1"));
        config->setActiveLibraryId(std::string("L1"));
        signInAs("admin", {});
        exec("INSERT INTO organization_calendar_settings (tenant_id, weekly_holidays_json, extend_due_date, "
             "created_at, updated_at) VALUES (?, '[]', 1, 'x', 'x')",
             {kOrg});
    }
    void signInAs(const std::string& role, std::vector<std::string> permissions) {
        SessionUserUpdate user;
        user.userId = "admin-uuid";
        user.role = role;
        user.permissions = std::move(permissions);
        user.libraryIds = {"L1"};
        config->setSessionUser(user);
    }
    IllRepository repository() {
        IllRepositoryBackends backends;
        backends.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        backends.cloudApi = [this] { return cloud.client(); };
        return IllRepository(*config, std::move(backends));
    }
    // A member of L1 who may borrow.
    void addMember(const std::string& id) {
        exec("INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, status, "
             "created_at, updated_at) VALUES (?, ?, ?, 'type-1', '', ?, 'active', 'x', 'x')",
             {id, kOrg, "user-" + id, "Member " + id});
        exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES (?, ?, ?, 'L1')",
             {id + "-L1", kOrg, id});
    }
    // A received borrowing request with the local copy and member the loan needs.
    IllItem receivedForMember(IllRepository& ill, const Json& fields) {
        const IllItem p = ill.mutate("partners", "save", {{"code", "P1"}, {"name", "Partner"}}, "k-partner");
        Json body{{"partner_id", p.id()}, {"item_title", "Borrowed"}, {"priority", "normal"}};
        for (const auto& [key, value] : fields.items()) body[key] = value;
        const std::string round = std::to_string(++_requests);
        IllItem item = ill.mutate("borrowing", "save", body, "k-new-" + round);
        for (const char* action : {"submit", "approve", "mark-shipped", "receive"}) {
            item = ill.mutate("borrowing", action, {{"due_date", "2026-01-20"}}, std::string("k-") + action + round,
                              item.id(), item.version());
        }
        return item;
    }
    long long openLoans() {
        return countWhere("SELECT COUNT(*) FROM circulation_transactions WHERE closed_at IS NULL");
    }

    testing::SupportLogRecording log;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    testing::FakeCloudApi cloud;

private:
    int _requests = 0;
};

TEST_F(IllRepositoryTest, WithoutAnActiveLibraryOrTheViewKeyNothingRunsOrIsLogged) {
    config->setActiveLibraryId(std::nullopt);
    EXPECT_EQ(codeOf([&] { repository().list("borrowing"); }), "forbidden");
    config->setActiveLibraryId(std::string("L1"));
    signInAs("librarian", {"ill.requests.manage"});
    EXPECT_EQ(codeOf([&] { repository().settings(); }), "forbidden");
    EXPECT_EQ(log.text().find("IllRepository"), std::string::npos);
}

TEST_F(IllRepositoryTest, TheScopeActorAndKeysComeFromTheApplicationState) {
    signInAs("librarian", {"accounts.payment.record", "ill.fees.manage", "ill.view", "members.view"});
    auto ill = repository();
    EXPECT_EQ(ill.scope(), (Json{{"tenant_id", "local-organization"}, {"library_id", "L1"}}));
    EXPECT_EQ(ill.permissions(), (Json{"ill.view", "ill.fees.manage", "accounts.payment.record"}));
    EXPECT_EQ(ill.actorId(), "admin-uuid");
    config->setMode(AppMode::Cloud);
    EXPECT_EQ(ill.scope()["tenant_id"], "org-1");
}

TEST_F(IllRepositoryTest, LocalListsAreLoggedAndAKeptKeyReplaysTheCommand) {
    auto ill = repository();
    const IllItem p = ill.mutate("partners", "save", {{"code", "p1"}, {"name", "Partner"}}, "k1");
    EXPECT_EQ(p.title(), "Partner");
    EXPECT_EQ(p.version(), 1);
    const Json body{{"partner_id", p.id()}, {"item_title", "Borrowed"}, {"priority", "normal"}};
    const IllItem first = ill.mutate("borrowing", "save", body, "k2");
    const IllItem again = ill.mutate("borrowing", "save", body, "k2");
    EXPECT_EQ(again.id(), first.id());
    const IllPage page = ill.list("borrowing");
    EXPECT_EQ(page.total, 1);
    EXPECT_EQ(page.items.at(0).title(), first.title());
    EXPECT_EQ(page.items.at(0).data()["partner_name"], "Partner");
    EXPECT_NE(log.text().find("IllRepository: ACTION list_borrowing"), std::string::npos);
    EXPECT_NE(log.text().find("IllRepository list_borrowing succeeded"), std::string::npos);
    EXPECT_EQ(ill.settings()["version"], 0);
    EXPECT_EQ(ill.detail("partners", p.id())["requests"].size(), 1u);
}

TEST_F(IllRepositoryTest, LendingToAMemberNeedsTheLocalCopyAndTheMember) {
    auto ill = repository();
    addShelfCopy("c1");
    addMember("m1");
    const IllItem noCopy = receivedForMember(ill, {{"member_id", "m1"}});
    EXPECT_EQ(codeOf([&] { ill.mutate("borrowing", "issue-member", {}, "k-issue0", noCopy.id(), noCopy.version()); }),
              "circulation_link_required");
    const IllItem noMember = receivedForMember(ill, {{"copy_id", "c1"}});
    EXPECT_EQ(codeOf([&] { ill.mutate("borrowing", "issue-member", {}, "k-issue", noMember.id(), noMember.version()); }),
              "circulation_link_required");
    EXPECT_EQ(codeOf([&] { ill.mutate("borrowing", "return-member", {}, "k-back", noMember.id(), noMember.version()); }),
              "circulation_link_required");
    EXPECT_EQ(openLoans(), 0);
    EXPECT_NE(log.text().find("IllRepository: ERROR borrowing_issue-member | circulation_link_required"), std::string::npos);
}

TEST_F(IllRepositoryTest, TheMembersLoanCommitsOnlyWithTheCommandAndARetryReplays) {
    auto ill = repository();
    addShelfCopy("c1");
    addMember("m1");
    const IllItem received = receivedForMember(ill, {{"copy_id", "c1"}, {"member_id", "m1"}});

    // A refused command (a stale version) leaves no loan behind.
    EXPECT_EQ(codeOf([&] { ill.mutate("borrowing", "issue-member", {}, "k-issue", received.id(), received.version() - 1); }),
              "version_conflict");
    EXPECT_EQ(openLoans(), 0);

    const IllItem issued = ill.mutate("borrowing", "issue-member", {}, "k-issue2", received.id(), received.version());
    EXPECT_EQ(issued.status(), "issued_to_member");
    const auto loan = row("SELECT id, due_at, metadata_json FROM circulation_transactions WHERE closed_at IS NULL");
    ASSERT_TRUE(loan);
    EXPECT_EQ(issued.data()["circulation_transaction_id"], (*loan)["id"]);
    EXPECT_LE((*loan)["due_at"].get<std::string>(), std::string("2026-01-20T23:59:59.999Z"));
    // The answer lost on the way: the same key replays and lends nothing more.
    const IllItem replay = ill.mutate("borrowing", "issue-member", {}, "k-issue2", received.id(), received.version());
    EXPECT_EQ(replay.data(), issued.data());
    EXPECT_EQ(openLoans(), 1);

    // An approved renewal renews the member's loan; the request records the new loan.
    const IllItem renewal = ill.mutate("renewals", "save", {{"request_id", issued.id()}, {"requested_due_date", "2026-02-01"}}, "k-r");
    const IllItem approved = ill.mutate("renewals", "approve", {}, "k-ra", renewal.id(), renewal.version());
    EXPECT_EQ(approved.status(), "approved");
    const Json request = ill.detail("borrowing", issued.id());
    EXPECT_EQ(request["due_date"], "2026-02-01");
    EXPECT_NE(request["circulation_transaction_id"], issued.data()["circulation_transaction_id"]);
    EXPECT_EQ(openLoans(), 1);

    const IllItem back = ill.mutate("borrowing", "return-member", {}, "k-back", issued.id(), request["version"].get<long long>());
    EXPECT_EQ(back.status(), "returned_to_borrowing_library");
    EXPECT_EQ(openLoans(), 0);
}

TEST_F(IllRepositoryTest, ARenewalOfARequestThatIsOnlyReceivedRenewsNothingInCirculation) {
    auto ill = repository();
    const IllItem received = receivedForMember(ill, {});
    const IllItem renewal = ill.mutate("renewals", "save", {{"request_id", received.id()}, {"requested_due_date", "2026-02-01"}}, "k-r");
    EXPECT_EQ(ill.mutate("renewals", "approve", {}, "k-ra", renewal.id(), renewal.version()).status(), "approved");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_transactions"), 0);
}

TEST_F(IllRepositoryTest, CloudCallsSendTheirMethodsPathsAndQueries) {
    config->setMode(AppMode::Cloud);
    cloud.signIn();
    cloud.server.onOther([](const testing::FakeHttpRequest&) {
        return FakeHttpResponse::json(200, R"({"items": [{"id": "r1", "request_number": "ILL-B-1", "version": 2.0}], "total": 1, "item": {"id": "x"}})");
    });
    auto ill = repository();
    const IllPage page = ill.list("borrowing", {.page = 2, .search = "a b&c"});
    EXPECT_EQ(page.items.at(0).version(), 2);
    EXPECT_EQ(cloud.lastRequest().method, "GET");
    EXPECT_EQ(cloud.lastRequest().target,
              "/interlibrary-loans/borrowing?tenant_id=org-1&library_id=L1&page=2&per_page=25&search=a+b%26c&status=&"
              "partner_id=&date_from=&date_to=&sort=created_at");
    ill.detail("fees", "f/1");
    EXPECT_EQ(cloud.lastRequest().target, "/interlibrary-loans/fees/f%2F1?tenant_id=org-1&library_id=L1");
    ill.settings();
    EXPECT_EQ(cloud.lastRequest().target, "/interlibrary-loans/settings?tenant_id=org-1&library_id=L1");

    ill.mutate("partners", "save", {{"active", false}, {"tenant_id", "spoofed"}}, "key-1", std::string("p 1"), 3);
    EXPECT_EQ(cloud.lastRequest().method, "PUT");
    EXPECT_EQ(cloud.lastRequest().target, "/interlibrary-loans/partners/p%201");
    const Json sent = Json::parse(cloud.lastRequest().body);
    EXPECT_EQ(sent["tenant_id"], "org-1");
    EXPECT_EQ(sent["active"], false);
    EXPECT_EQ(sent["idempotency_key"], "key-1");
    EXPECT_EQ(sent["version"], 3);
    ill.mutate("fees", "pay", {}, "key-2", std::string("f1"), 1);
    EXPECT_EQ(cloud.lastRequest().method, "POST");
    EXPECT_EQ(cloud.lastRequest().target, "/interlibrary-loans/fees/f1/pay");
    ill.mutate("shipments", "save", {}, "key-3");
    EXPECT_EQ(cloud.lastRequest().target, "/interlibrary-loans/shipments");
    // The log is a file users send out: no body byte, answer or request, and no query value.
    const std::string text = log.text();
    for (const char* kept : {"key-1", "key-2", "spoofed", "ILL-B-1", "a+b", "a b", "%26c"}) {
        EXPECT_EQ(text.find(kept), std::string::npos) << kept;
    }
    EXPECT_NE(text.find("/interlibrary-loans/borrowing?tenant_id=&library_id=&page=&per_page=&search="), std::string::npos);
}

TEST_F(IllRepositoryTest, CloudFailuresCarryTheServersCodeOrActionFailed) {
    config->setMode(AppMode::Cloud);
    cloud.signIn();
    cloud.server.on("GET", "/interlibrary-loans/borrowing",
                    FakeHttpResponse::json(422, R"({"message": "Bad filter", "error_code": "invalid_payload"})"));
    cloud.server.on("GET", "/interlibrary-loans/lending", FakeHttpResponse::json(500, R"({"message": "Broken"})"));
    auto ill = repository();
    try {
        ill.list("borrowing");
        FAIL() << "no failure";
    } catch (const IllException& error) {
        EXPECT_EQ(error.code(), "invalid_payload");
        EXPECT_EQ(error.message(), "Bad filter");
    }
    try {
        ill.list("lending");
        FAIL() << "no failure";
    } catch (const IllException& error) {
        EXPECT_EQ(error.code(), "action_failed");
        EXPECT_EQ(error.message(), "Broken");
    }
    // The caller shows the server's words; the log keeps its code only.
    EXPECT_EQ(log.text().find("Bad filter"), std::string::npos);
    EXPECT_EQ(log.text().find("Broken"), std::string::npos);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

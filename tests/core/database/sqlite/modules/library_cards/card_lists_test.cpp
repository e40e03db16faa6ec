#include <gtest/gtest.h>

#include "core/database/sqlite/modules/library_cards/card_scope.h"
#include "core/database/sqlite/query_plan_check.h"
#include "core/database/sqlite/modules/library_cards/card_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CardStoreTest;

class CardListsTest : public CardStoreTest {
protected:
    void addStoredList(const std::string& id, const std::string& name, const std::string& createdBy,
                       const std::string& createdAt = "2026-01-01T00:00:00Z") {
        exec("INSERT INTO library_card_lists (id, tenant_id, name, status, members_count, created_by, created_at, "
             "updated_at) VALUES (?, 'org-1', ?, 'active', 0, ?, ?, ?)",
             {id, name, createdBy, createdAt, createdAt});
    }
    std::vector<std::string> ownerKeysOf(const std::string& key) {
        return store().withConnection([&](sqlite::Connection& db) { return library_cards::ownerKeys(db, key); });
    }
    std::set<std::string> reachable(const std::vector<std::string>& ids) {
        return store().withConnection([&](sqlite::Connection& db) { return cards().accessibleMemberIds(db, ids); });
    }
};

TEST_F(CardListsTest, OwnerKeysNameTheUserByIdUuidOrEmailInAnyCaseAndShowTheListsStoredUnderAnyOfThem) {
    addStaffUser(7, "U-7", "Ann Reader", "Ann@Lib.org");
    EXPECT_EQ(ownerKeysOf(" 7 "), (std::vector<std::string>{"7", "U-7", "u-7", "Ann@Lib.org", "ann@lib.org"}));
    EXPECT_EQ(ownerKeysOf("ann@LIB.org"),
              (std::vector<std::string>{"ann@LIB.org", "ann@lib.org", "7", "U-7", "u-7", "Ann@Lib.org"}));
    EXPECT_EQ(ownerKeysOf("Stranger"), (std::vector<std::string>{"Stranger", "stranger"}));
    EXPECT_TRUE(ownerKeysOf("  ").empty());

    const std::vector<std::pair<std::string, std::string>> stored = {
        {"by-id", "7"}, {"by-uuid", "U-7"}, {"by-uuid-lower", "u-7"}, {"by-email", "Ann@Lib.org"},
        {"by-email-lower", "ann@lib.org"}, {"by-email-upper", "ANN@LIB.ORG"}, {"other", "someone-else"}};
    int minute = 10;
    for (const auto& [name, createdBy] : stored) {
        addStoredList("list-" + name, name, createdBy, "2026-01-01T00:" + std::to_string(minute++) + ":00Z");
    }
    // Newest first; the upper-case e-mail is no key of hers and the other creator's list is not shown.
    const std::vector<std::string> own = {"by-email-lower", "by-email", "by-uuid-lower", "by-uuid", "by-id"};
    for (const char* actor : {"7", "U-7", "u-7", "Ann@Lib.org", "ann@lib.org"}) {
        signInStaffMember(actor, {"library_cards.view"});
        EXPECT_EQ(listNames(), own) << actor;
    }
    const auto rows = cards().getLibraryCardListRows(testing::MemberStoreTest::kOrg);
    EXPECT_EQ(rows.back()["created_by_name"], "Ann Reader");

    // Full access sees every active list; the creator name falls back to the stored key.
    signInAdmin();
    const auto all = cards().getLibraryCardListRows("org-1");
    ASSERT_EQ(all.size(), stored.size());
    EXPECT_EQ(all.front()["name"], "other");
    EXPECT_EQ(all.front()["created_by_name"], "someone-else");
}

TEST_F(CardListsTest, ANonAdministratorSeesOnlyOwnListsAndAListWithoutCreatorOnlyFullAccessSees) {
    addStoredList("mine", "Mine", "staff-1");
    addStoredList("theirs", "Theirs", "staff-2");
    addStoredList("nobody", "Nobody", "  ");
    signInStaffMember("staff-1", {"library_cards.view", "library_cards.create"});
    EXPECT_EQ(listNames(), (std::vector<std::string>{"Mine"}));
    EXPECT_EQ(failure([&] { cards().getLibraryCardListDetailRow("theirs"); }),
              "You do not have permission to access this member list.");
    EXPECT_EQ(failure([&] { cards().deleteLibraryCardListRow("nobody"); }),
              "You do not have permission to access this member list.");
    signInStaffMember("  ", {"library_cards.view"});
    EXPECT_TRUE(listNames().empty());
    signInAdmin();
    const auto all = cards().getLibraryCardListRows("org-1");
    ASSERT_EQ(all.size(), 3u);
    for (const auto& list : all) {
        if (list["id"] == "nobody") EXPECT_EQ(list["created_by_name"], "-");
    }
}

TEST_F(CardListsTest, NamesAreUniquePerCreatorIgnoringCaseAndADeletedListGivesItsNameUp) {
    addMembers({"m1", "m2"});
    signInStaffMember("staff-1", {"library_cards.view", "library_cards.create"});
    const Json first = createList("class 5", {"m1"});
    EXPECT_EQ(failure([&] { createList("Class 5", {"m2"}); }),
              "You already have a Member List with this name. Use a unique list name.");
    signInStaffMember("staff-2", {"library_cards.view", "library_cards.create"});
    EXPECT_EQ(createList("Class 5", {"m2"})["created_by"], "staff-2");

    signInStaffMember("staff-1", {"library_cards.view", "library_cards.create"});
    const std::string id = first["id"];
    cards().deleteLibraryCardListRow(id);
    EXPECT_EQ(textOf("SELECT name FROM library_card_lists WHERE id = ?", {id}), "class 5 [deleted:" + id + "]");
    EXPECT_EQ(textOf("SELECT status FROM library_card_lists WHERE id = ?", {id}), "deleted");
    EXPECT_EQ(createList("Class 5", {"m1"})["name"], "Class 5");
    EXPECT_EQ(failure([&] { cards().getLibraryCardListDetailRow(id); }), "Library card list not found.");

    // A same-named list in another status is renamed when the name is next used (the deleted one
    // and this one now carry the suffix).
    exec("UPDATE library_card_lists SET status = 'archived' WHERE name = 'Class 5' AND created_by = 'staff-1'");
    const Json again = createList("CLASS 5", {"m2"});
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM library_card_lists WHERE created_by = 'staff-1' AND name LIKE 'Class 5 [deleted:%'"),
              2);
    EXPECT_EQ(again["members_count"], 1);
}

TEST_F(CardListsTest, CreationRefusesWhatCannotBeAListAndLinksEachDistinctMemberOnce) {
    addMembers({"m1", "m2"});
    const std::vector<std::pair<Json, std::string>> refused = {
        {listPayload(" ", {"m1"}), "List name is required."},
        {listPayload("Cards", {}), "Select at least one member."},
        {listPayload("Cards", {" ", ""}), "Select at least one member."},
        {Json{{"name", "Cards"}}, "Select at least one member."},
    };
    for (const auto& [payload, message] : refused) {
        EXPECT_EQ(failure([&] { cards().createLibraryCardListRow(payload); }), message) << payload.dump();
    }
    store().setCurrentActorContext(true, {}, std::nullopt, std::nullopt, std::string(kOrg));
    EXPECT_EQ(failure([&] { createList("Cards", {"m1"}); }), "Unable to identify the current librarian.");
    EXPECT_EQ(count("library_card_lists"), 0);

    signInAdmin();
    const Json list = createList(" Cards ", {" m1", "m1", "", "m2"});
    EXPECT_EQ(list["name"], "Cards");
    EXPECT_EQ(list["members_count"], 2);
    EXPECT_EQ(list["created_by"], "admin-uuid");
    EXPECT_EQ(list["tenant_id"], "org-1");
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM library_card_list_members WHERE list_id = ?", {list["id"].get<std::string>()}),
              2);
    EXPECT_EQ(failure([&] { cards().createLibraryCardListRow(Json{{"tenant_id", "org-2"}, {"name", "X"},
                                                                  {"member_ids", {"m1"}}}); }),
              kRefused);
}

TEST_F(CardListsTest, ARestrictedActorSeesPermittedMembersOnlyWhileTheCountKeepsEveryLinkedMember) {
    addMember({.id = "m1", .name = "Bela", .cardNumber = "C-1", .libraries = {"lib-1"}});
    addMember({.id = "m2", .name = "alam", .cardNumber = "", .libraries = {"lib-2"}});
    addMember({.id = "m3", .name = "Chand", .cardNumber = "C-3", .libraries = {"lib-1", "lib-2"}});
    exec("INSERT INTO member_field_values (id, tenant_id, member_id, field_key, label, input_type, value_json, "
         "display_value, display_order) VALUES ('f1', 'org-1', 'm1', 'address', 'Address', 'text', '\"Dhaka\"', 'Dhaka', 2), "
         "('f2', 'org-1', 'm1', 'blood', 'Blood', 'text', '\"O+\"', 'O+', 1)");
    const Json list = createList("Mixed", {"m1", "m2", "m3"});
    const std::string id = list["id"];

    Json detail = cards().getLibraryCardListDetailRow(id);
    ASSERT_EQ(detail["members"].size(), 3u);
    EXPECT_EQ(detail["members"][0]["full_name"], "alam");
    EXPECT_EQ(detail["members"][0]["barcode"], "m2");
    EXPECT_EQ(detail["members"][1]["field_values"][0]["field_key"], "blood");
    EXPECT_EQ(detail["members"][1]["field_values"][1]["display_value"], "Dhaka");
    EXPECT_EQ(detail["members"][1]["member_type"], "Student");
    EXPECT_EQ(detail["members"][1]["membership_plan"], "Standard");
    EXPECT_EQ(detail["members"][1]["member_id"], "C-1");

    exec("UPDATE library_card_lists SET created_by = 'staff-1' WHERE id = ?", {id});
    signInStaffMember("staff-1", {"library_cards.view"}, {"lib-1"});
    detail = cards().getLibraryCardListDetailRow(id);
    ASSERT_EQ(detail["members"].size(), 2u);
    EXPECT_EQ(detail["members"][0]["id"], "m1");
    EXPECT_EQ(detail["members"][1]["id"], "m3");
    EXPECT_EQ(detail["list"]["members_count"], 3);

    // A member removed from the store no longer counts.
    exec("DELETE FROM members WHERE id = 'm3'");
    EXPECT_EQ(cards().getLibraryCardListDetailRow(id)["list"]["members_count"], 2);
    EXPECT_EQ(countOf("SELECT members_count FROM library_card_lists WHERE id = ?", {id}), 2);
}

TEST_F(CardListsTest, TheMemberScopeAnswersOnlyMembersOfTheActorsLibraries) {
    addMember({.id = "m1", .name = "A", .cardNumber = "1", .libraries = {"lib-1"}});
    addMember({.id = "m2", .name = "B", .cardNumber = "2", .libraries = {"lib-2"}});
    addMember({.id = "m3", .name = "C", .cardNumber = "3", .libraries = {"lib-1", "lib-2"}});
    EXPECT_EQ(reachable({" m1 ", "m1", ""}), (std::set<std::string>{"m1"}));
    EXPECT_EQ(reachable({"m1", "ghost"}), (std::set<std::string>{"m1", "ghost"}));
    signInStaffMember("staff-1", {"library_cards.view"}, {});
    EXPECT_TRUE(reachable({"m1", "m2"}).empty());
    signInStaffMember("staff-1", {"library_cards.view"}, {"lib-1", "lib-2"});
    EXPECT_EQ(reachable({"m1", "m2", "m3", "ghost"}), (std::set<std::string>{"m1", "m2", "m3"}));
    signInStaffMember("staff-1", {"library_cards.view"}, {"lib-2"});
    EXPECT_EQ(reachable({"m1", "m2", "m3"}), (std::set<std::string>{"m2", "m3"}));

    signInStaffMember("staff-1", {"library_cards.create"}, {"lib-2"});
    EXPECT_EQ(failure([&] { createList("Mixed", {"m2", "m1"}); }),
              "One or more selected members are outside your permitted libraries.");
    signInStaffMember("staff-1", {"library_cards.create"}, {});
    EXPECT_EQ(failure([&] { createList("None", {"m2"}); }),
              "One or more selected members are outside your permitted libraries.");
    EXPECT_EQ(count("library_card_lists"), 0);
}

TEST_F(CardListsTest, AStrayCardNumberLinkIsRewrittenOrDroppedWhenTheListAlreadyHoldsTheMember) {
    addMember({.id = "m1", .name = "A", .cardNumber = "LIB-0001 "});
    addMember({.id = "m2", .name = "B", .cardNumber = "LIB-0002"});
    addMember({.id = "m9", .name = "Gone", .cardNumber = "LIB-0009", .status = "deleted"});
    addMember({.id = "d1", .name = "Twin one", .cardNumber = "DUP"});
    addMember({.id = "d2", .name = "Twin two", .cardNumber = "dup"});
    const std::string rewrite = createList("Rewrite", {"m2"})["id"];
    const std::string drop = createList("Drop", {"m1"})["id"];
    const auto link = [&](const std::string& list, const std::string& member) {
        exec("INSERT INTO library_card_list_members (id, tenant_id, list_id, member_id) VALUES (?, 'org-1', ?, ?)",
             {list + member, list, member});
    };
    link(rewrite, "lib-0001");
    link(rewrite, "LIB-0009");
    link(rewrite, "Dup");
    link(drop, " lib-0001");

    const auto counter = store().changeCounter();
    Json detail = cards().getLibraryCardListDetailRow(rewrite);
    EXPECT_GT(store().changeCounter(), counter);
    EXPECT_EQ(detail["members"].size(), 2u);
    EXPECT_EQ(detail["list"]["members_count"], 2);
    EXPECT_EQ(textOf("SELECT member_id FROM library_card_list_members WHERE id = ?", {rewrite + "lib-0001"}), "m1");
    // A deleted member and an ambiguous number stay as they were.
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM library_card_list_members WHERE list_id = ? AND member_id IN ('LIB-0009', 'Dup')",
                      {rewrite}),
              2);

    detail = cards().getLibraryCardListDetailRow(drop);
    EXPECT_EQ(detail["members"].size(), 1u);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM library_card_list_members WHERE list_id = ?", {drop}), 1);
}

TEST_F(CardListsTest, TheDetailShowsAtMostTwentyJobsNewestFirst) {
    addMembers({"m1"});
    const std::string id = createList("Jobs", {"m1"})["id"];
    for (int i = 0; i < 25; ++i) {
        exec("INSERT INTO library_card_jobs (id, tenant_id, list_id, created_at) VALUES (?, 'org-1', ?, ?)",
             {"job-" + std::to_string(i), id, "2026-01-01T00:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "Z"});
    }
    const Json jobs = cards().getLibraryCardListDetailRow(id)["jobs"];
    ASSERT_EQ(jobs.size(), 20u);
    EXPECT_EQ(jobs.front()["id"], "job-24");
}

TEST_F(CardListsTest, AListOfFortyThousandMembersIsOneBoundSetAndEveryLookupUsesAnIndex) {
    exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 39999) "
         "INSERT INTO members (id, tenant_id, user_id, library_card_number, member_type_id, membership_plan_id, "
         "full_name, created_at) SELECT 'big-' || i, 'org-1', 'u-' || i, 'N-big-' || i, 'type-stu', 'plan-1', "
         "'Name ' || i, '2025-01-01' FROM n");
    exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) "
         "SELECT 'ml-' || id, tenant_id, id, 'lib-1' FROM members WHERE id LIKE 'big-%'");
    std::vector<std::string> ids;
    for (int i = 0; i < 40000; ++i) ids.push_back("big-" + std::to_string(i));
    signInStaffMember("staff-1", {"library_cards.view", "library_cards.create"}, {"lib-1"});
    testing::StatementTrace trace(store());
    const std::string id = createList("Everyone", ids)["id"];
    exec("INSERT INTO library_card_list_members (id, tenant_id, list_id, member_id) VALUES ('stray', 'org-1', ?, 'n-big-7 ')",
         {id});
    const Json detail = cards().getLibraryCardListDetailRow(id);
    EXPECT_EQ(detail["members"].size(), 40000u);
    EXPECT_EQ(detail["list"]["members_count"], 40000);
    cards().getLibraryCardListRows("org-1");
    cards().deleteLibraryCardListRow(id);
    EXPECT_EQ(testing::wholeTableScans(store(), trace.statements(),
                                       {"members", "member_libraries", "member_field_values", "library_card_lists",
                                        "library_card_list_members", "library_card_jobs"}),
              std::vector<std::string>{});
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

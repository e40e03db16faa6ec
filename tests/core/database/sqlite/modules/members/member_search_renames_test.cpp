#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <tuple>

#include "core/database/sqlite/migrations/schema_probe.h"
#include "core/database/sqlite/modules/member_type_module.h"
#include "core/database/sqlite/modules/members/member_list_query.h"
#include "core/database/sqlite/modules/members/member_search_name_swaps.h"
#include "core/database/sqlite/modules/members/member_search_renames.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/database/sqlite/modules/membership_plan_module.h"
#include "core/utils/background_executor.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;
using members::MemberListFilters;

// Amal and Bina are Students (STU) on the Standard plan (STD); Cyrus is a Teacher (TCH) on the
// Premium plan (PRM). Background work waits for the test to run it.
class MemberSearchRenamesTest : public MemberStoreTest {
protected:
    MemberSearchRenamesTest() : executor(std::make_shared<ManualBackgroundExecutor>()) {
        members().setBackgroundExecutor(executor);
        teacher = store().memberTypes().createMemberTypeRow(typeInput("Teacher", "TCH"))["id"].get<std::string>();
        create(memberPayload("Amal Roy", "amal@example.org", "M-1"));
        create(memberPayload("Bina Das", "bina@example.org", "M-2"));
        Json cyrus = memberPayload("Cyrus Ng", "cyrus@example.org", "M-3");
        cyrus["member_type_id"] = teacher;
        cyrus["membership_plan_id"] = "plan-2";
        create(cyrus);
        executor->drain();
    }

    static Json typeInput(const std::string& name, const std::string& code) {
        return {{"name", name}, {"code", code}, {"default_password_hash", "bv_pwd_v1:typed"}};
    }
    void renameType(const std::string& name, const std::string& code) {
        store().memberTypes().updateMemberTypeRow("type-stu", typeInput(name, code));
    }
    void renamePlan(const std::string& name, const std::string& code) {
        store().membershipPlans().updateMembershipPlanRow(
            "plan-1", {{"name", name}, {"code", code}, {"library_ids", Json::array({"lib-1"})}});
    }

    // The names the list shows for a search of all fields (its count agreeing).
    std::set<std::string> found(const std::string& search, const std::string& field = "") {
        MemberListFilters filters;
        filters.search = search;
        filters.searchField = field;
        std::set<std::string> names;
        for (const auto& row : members().getMemberRows(std::nullopt, filters, {})) names.insert(row["full_name"]);
        EXPECT_EQ(members().countMemberRows(std::nullopt, filters), static_cast<long long>(names.size())) << search;
        return names;
    }
    long long notes() { return countOf("SELECT COUNT(*) FROM member_search_renames"); }
    std::string textOfMember(const std::string& name) {
        return textOf("SELECT search_index FROM members WHERE full_name = ?", {name});
    }
    std::string fullTextOf(const std::string& name) {
        return textOf("SELECT f.content FROM member_search_fts f JOIN member_search_fts_keys k ON k.fts_rowid = f.rowid "
                      "JOIN members m ON m.id = k.member_id WHERE m.full_name = ?",
                      {name});
    }

    std::shared_ptr<ManualBackgroundExecutor> executor;
    std::string teacher;
};

// Each rename in turn: the list answers at once, before the background work has written the texts
// as after it, and once it has run the texts hold the new names: neither finds the Students by the
// old text, both find them by the new one, through the full-text index (three letters and more)
// and the patterns (fewer). Cyrus is found by neither.
TEST_F(MemberSearchRenamesTest, ARenamedTypeOrPlanFindsItsMembersByTheNewTextOnceFollowed) {
    const std::set<std::string> students = {"Amal Roy", "Bina Das"};
    const std::string amal = textOfMember("Amal Roy");
    const std::string cyrus = textOfMember("Cyrus Ng");
    ASSERT_EQ(found("student"), students);
    ASSERT_EQ(found("std"), students);
    struct Rename {
        const char* what;
        std::function<void()> rename;
        const char* oldText;
        const char* newText;
        long long noted;
    };
    const Rename renames[] = {
        {"type name", [this] { renameType("Pupil", "STU"); }, "student", "pupil", 1},
        {"type code", [this] { renameType("Pupil", "QX"); }, "stu", "qx", 1},
        {"plan name", [this] { renamePlan("Gold Tier", "STD"); }, "standard", "gold tier", 1},
        {"plan code", [this] { renamePlan("Gold Tier", "GL"); }, "std", "gl", 1},
        {"type name, not its letter case alone", [this] { renameType("PUPIL", "QX"); }, "student", "pupil qx", 0},
    };
    for (const auto& r : renames) {
        r.rename();
        const auto oldMeanwhile = found(r.oldText);
        const auto newMeanwhile = found(r.newText);
        EXPECT_EQ(notes(), r.noted) << r.what;
        executor->drain();
        EXPECT_EQ(found(r.oldText), std::set<std::string>()) << r.what;
        EXPECT_EQ(found(r.newText), students) << r.what;
        EXPECT_EQ(notes(), 0) << r.what;
        EXPECT_EQ(oldMeanwhile, std::set<std::string>()) << r.what;
        EXPECT_EQ(newMeanwhile, students) << r.what;
    }
    // Only the names are replaced: the rest of the text stays as the member's save wrote it.
    std::string expected = amal;
    const std::string held = " student stu standard std ";
    ASSERT_NE(expected.find(held), std::string::npos) << expected;
    expected.replace(expected.find(held), held.size(), " pupil qx gold tier gl ");
    EXPECT_EQ(textOfMember("Amal Roy"), expected);
    EXPECT_EQ(fullTextOf("Amal Roy"), expected);
    EXPECT_EQ(textOfMember("Cyrus Ng"), cyrus);
    EXPECT_EQ(found("pupil", "member_type"), students);
    EXPECT_EQ(found("teacher"), std::set<std::string>{"Cyrus Ng"});
}

// While the texts wait for the background work, every match mode and route of a search of all
// fields (a page and the whole list, the full-text index and the patterns, the batch delete's
// selection) reads a renamed type's and plan's members under their new names, the rest of each
// text as it stands: Dora, a Teacher, is still found by the "student" of her own name, and the
// Students are found by a needle running from their own text into the new names. The answers are
// those after the work.
TEST_F(MemberSearchRenamesTest, ASearchMeanwhileFindsTheRenamedMembersByTheirNewNames) {
    Json dora = memberPayload("Dora Student", "dora@example.org", "M-4");
    dora["member_type_id"] = teacher;
    dora["membership_plan_id"] = "plan-2";
    create(dora);
    executor->drain();
    renameType("Pupil", "PUP");
    renamePlan("Gold Tier", "GL");
    ASSERT_EQ(notes(), 2);
    const std::set<std::string> students = {"Amal Roy", "Bina Das"};
    struct Search {
        const char* needle;
        const char* match;
        std::set<std::string> found;
    };
    const Search searches[] = {
        {"pupil", "contains", students},
        {"PUP gold", "contains", students},
        {"active pupil pup gold tier gl", "contains", students},
        {"pu", "contains", students},
        {"student", "contains", {"Dora Student"}},
        {"standard", "contains", {}},
        {"stu", "contains", {"Dora Student"}},
        {"std", "contains", {}},
        {"amal", "contains", {"Amal Roy"}},
        {"pupil", "starts_with", students},
        {"tier", "ends_with", students},
        {"pupil pup", "exact", students},
        {"student", "exact", {"Dora Student"}},
        {"teacher", "contains", {"Cyrus Ng", "Dora Student"}},
    };
    const auto answers = [&] {
        std::vector<std::pair<std::set<std::string>, std::set<std::string>>> all;
        for (const auto& search : searches) {
            MemberListFilters filters;
            filters.search = search.needle;
            filters.searchMatch = search.match;
            std::set<std::string> page;
            for (const auto& row : members().getMemberRows(std::nullopt, filters, {.limit = 25})) page.insert(row["full_name"]);
            std::set<std::string> whole;
            for (const auto& row : members().getMemberRows(std::nullopt, filters, {})) whole.insert(row["full_name"]);
            EXPECT_EQ(members().countMemberRows(std::nullopt, filters), static_cast<long long>(whole.size()))
                << search.needle << " " << search.match;
            EXPECT_EQ(page, whole) << search.needle << " " << search.match;
            all.emplace_back(std::move(page), std::move(whole));
        }
        return all;
    };
    const auto meanwhile = answers();
    for (std::size_t i = 0; i < std::size(searches); ++i) {
        EXPECT_EQ(meanwhile[i].second, searches[i].found) << searches[i].needle << " " << searches[i].match;
    }
    EXPECT_EQ(notes(), 2);
    EXPECT_NE(textOfMember("Amal Roy").find(" student stu standard std "), std::string::npos);

    // The batch delete selects by the same texts: of the two Students, Bina (Amal left out).
    members::MemberBatchDeleteRequest batch;
    batch.sourceMode = "filtered";
    batch.filters.search = "pupil";
    batch.excludeMemberIds = {textOf("SELECT id FROM members WHERE full_name = 'Amal Roy'")};
    batch.chunkSize = 25;
    const Json removed = members().deleteMemberRowsBatch(std::nullopt, batch);
    EXPECT_EQ(removed.value("success", -1), 1) << removed.dump();
    EXPECT_EQ(found("amal"), std::set<std::string>{"Amal Roy"});
    EXPECT_EQ(found("bina"), std::set<std::string>());

    executor->drain();
    EXPECT_EQ(notes(), 0);
    EXPECT_NE(textOfMember("Amal Roy").find(" pupil pup gold tier gl "), std::string::npos);
    const auto after = answers();
    for (std::size_t i = 0; i < std::size(searches); ++i) {
        std::set<std::string> expected = searches[i].found;
        expected.erase("Bina Das");
        EXPECT_EQ(after[i].second, expected) << searches[i].needle << " " << searches[i].match;
    }
}

// Without statistics, a search meanwhile tests the texts where the search text's covering indexes
// hold them: the page of a needle its new names hold walks the creation order, the count the
// search-text index; the full-text route of another needle stays a search of the full-text table.
TEST_F(MemberSearchRenamesTest, ASearchMeanwhileKeepsItsPlanWithoutStatistics) {
    exec("DROP TABLE IF EXISTS sqlite_stat1");
    renameType("Pupil", "PUP");
    const auto plans = [&](const std::string& needle, bool useFts, bool common) {
        MemberListFilters filters;
        filters.search = needle;
        return store().withConnection([&](sqlite::Connection& db) {
            members::MemberScope scope{store(), db, kOrg, "2026-01-01T00:00:00.000Z", {2026, 1, 1}};
            members::MemberSearchNameSwaps swaps;
            members::searchThroughNameSwaps(scope, filters, swaps);
            EXPECT_NE(scope.nameSwaps, nullptr);
            std::string text;
            for (const auto& statement : {members::memberRowsStatement(scope, filters, {.limit = 25}, useFts, common),
                                          members::memberCountStatement(scope, filters, useFts)}) {
                for (const auto& step : db.query("EXPLAIN QUERY PLAN " + statement.text, statement.args)) {
                    text += step.value("detail", std::string()) + "\n";
                }
            }
            return text;
        });
    };
    const std::string walked = plans("pupil", false, true);
    EXPECT_NE(walked.find("USING COVERING INDEX idx_members_tenant_created_search (tenant_id=?)"), std::string::npos)
        << walked;
    EXPECT_NE(walked.find("USING COVERING INDEX idx_members_search_index (tenant_id=?)"), std::string::npos) << walked;
    EXPECT_EQ(walked.find("SCAN m\n"), std::string::npos) << walked;
    const std::string indexed = plans("amal", true, false);
    EXPECT_NE(indexed.find("VIRTUAL TABLE INDEX"), std::string::npos) << indexed;
    EXPECT_EQ(indexed.find("SCAN m\n"), std::string::npos) << indexed;
}

// The swap takes the old names only where they stand as words, the first such place; a text without
// them is left as it is.
TEST(MemberSearchNameSwapsTest, SwapsTheOldNamesWhereTheyStandAsWords) {
    const auto swaps = members::MemberSearchNameSwaps::decoded(R"([["student stu", "pupil pup"], ["gold g", ""]])");
    const std::pair<const char*, const char*> cases[] = {
        {"amal active student stu standard std", "amal active pupil pup standard std"},
        {"student stu standard", "pupil pup standard"},
        {"amal student stu", "amal pupil pup"},
        {"amal student stuart standard", "amal student stuart standard"},
        {"amal xstudent stu", "amal xstudent stu"},
        {"amal student stu student stu", "amal pupil pup student stu"},
        {"amal student stu gold g 1990", "amal pupil pup 1990"},
        {"gold g amal", "amal"},
        {"gold g", ""},
    };
    for (const auto& [stored, now] : cases) EXPECT_EQ(swaps.textNow(stored), now) << stored;
    EXPECT_TRUE(swaps.inRenamedNames("pupil"));
    EXPECT_FALSE(swaps.inRenamedNames("student"));
    EXPECT_TRUE(members::MemberSearchNameSwaps::decoded("not json").empty());
}

// The rename's commit notes it and leaves the texts to the background work, which writes them and
// removes the note; a change of letter case alone notes nothing.
TEST_F(MemberSearchRenamesTest, TheRenameIsFollowedOnTheBackgroundWork) {
    renameType("Student", "stu");
    EXPECT_EQ(notes(), 0);
    EXPECT_EQ(executor->pending(), 0u);

    renameType("Pupil", "STU");
    EXPECT_EQ(notes(), 1);
    EXPECT_NE(textOfMember("Bina Das").find("student stu"), std::string::npos);
    EXPECT_EQ(executor->drain(), 1);
    EXPECT_EQ(notes(), 0);
    EXPECT_NE(textOfMember("Bina Das").find(" pupil stu standard std "), std::string::npos);
    EXPECT_EQ(fullTextOf("Bina Das"), textOfMember("Bina Das"));
    // Another program's rename (no call of the type store) is noted by the trigger; opening the
    // members list starts its work.
    exec("UPDATE membership_plans SET name = 'Silver' WHERE id = 'plan-1'");
    EXPECT_EQ(notes(), 1);
    members().getMemberRows(std::nullopt, {}, {});
    executor->drain();
    EXPECT_EQ(notes(), 0);
    EXPECT_NE(textOfMember("Bina Das").find(" pupil stu silver std "), std::string::npos);
}

// A rename that comes while the texts are written keeps its note, and the work writes them again
// with the newest name; work asked to stop leaves its note for the next time.
TEST_F(MemberSearchRenamesTest, ARenameDuringTheWorkIsFollowedTooAndAStopLeavesTheNote) {
    exec("UPDATE member_types SET name = 'Pupil' WHERE id = 'type-stu'");
    int batches = 0;
    EXPECT_TRUE(members::refreshRenamedMemberSearch(store(), [&] {
        // Asked before the note's work and after each batch: here after its one batch.
        if (++batches == 2) {
            EXPECT_NE(textOfMember("Amal Roy").find(" pupil stu "), std::string::npos);
            exec("UPDATE member_types SET name = 'Scholar' WHERE id = 'type-stu'");
        }
        return false;
    }));
    EXPECT_EQ(batches, 4);
    EXPECT_EQ(notes(), 0);
    EXPECT_NE(textOfMember("Amal Roy").find(" scholar stu "), std::string::npos);

    exec("UPDATE member_types SET name = 'Learner' WHERE id = 'type-stu'");
    EXPECT_FALSE(members::refreshRenamedMemberSearch(store(), [] { return true; }));
    EXPECT_EQ(notes(), 1);
    // A search meanwhile answers at once, by the new name, and starts the work again on the
    // background.
    EXPECT_EQ(found("learner"), (std::set<std::string>{"Amal Roy", "Bina Das"}));
    EXPECT_EQ(notes(), 1);
    executor->drain();
    EXPECT_EQ(notes(), 0);
    EXPECT_EQ(found("learner"), (std::set<std::string>{"Amal Roy", "Bina Das"}));
}

// A store whose texts were left stale by renames before the triggers existed: the upgrade notes
// the renamed type and plan only, and the next search starts the work that finds their members by
// the new names.
TEST_F(MemberSearchRenamesTest, TheUpgradeNotesTheTypesAndPlansRenamedBeforeIt) {
    constexpr const char* kUpgrade = "2027_01_01_000400_member_search_renamed_names";
    EXPECT_EQ(schema_probe::registered(kUpgrade)->description(),
              "Follow renamed member types and plans in their members' search texts");
    exec("DROP TRIGGER member_types_search_rename");
    exec("DROP TRIGGER membership_plans_search_rename");
    exec("DROP TABLE member_search_renames");
    exec("UPDATE member_types SET name = 'Pupil' WHERE id = 'type-stu'");
    exec("UPDATE membership_plans SET code = 'PX' WHERE id = 'plan-2'");
    exec("UPDATE membership_plans SET name = 'Basic' WHERE id = 'plan-far'");  // no member holds it
    ASSERT_EQ(found("student"), (std::set<std::string>{"Amal Roy", "Bina Das"}));

    store().withConnection([&](sqlite::Connection& db) { schema_probe::runMigration(db, kUpgrade); });
    EXPECT_EQ(textOf("SELECT GROUP_CONCAT(kind || ':' || ref_id, ' ') FROM (SELECT kind, ref_id FROM "
                     "member_search_renames ORDER BY kind, ref_id)"),
              "member_type:type-stu membership_plan:plan-2");
    EXPECT_EQ(found("pupil"), std::set<std::string>());
    executor->drain();
    EXPECT_EQ(found("student"), std::set<std::string>());
    EXPECT_EQ(found("pupil"), (std::set<std::string>{"Amal Roy", "Bina Das"}));
    EXPECT_EQ(found("premium px"), std::set<std::string>{"Cyrus Ng"});
    EXPECT_EQ(notes(), 0);
    // The triggers are back: a later rename is noted.
    exec("UPDATE member_types SET code = 'PU' WHERE id = 'type-stu'");
    EXPECT_EQ(notes(), 1);
}

// Without statistics, the list of a type's or plan's members and the upgrade's look at them read
// the (organization, type or plan) sort index, the list from the index alone.
TEST_F(MemberSearchRenamesTest, TheMembersOfATypeOrPlanAreReadByTheirIndex) {
    exec("DROP TABLE IF EXISTS sqlite_stat1");
    const auto plan = [&](const std::string& sql, sqlite::Params params) {
        std::string text;
        for (const auto& step : rows("EXPLAIN QUERY PLAN " + sql, params)) {
            text += step["detail"].get<std::string>() + "\n";
        }
        return text;
    };
    for (const auto& [kind, column, index] :
         {std::tuple{"member_type", "member_type_id", "idx_members_tenant_type_sort"},
          std::tuple{"membership_plan", "membership_plan_id", "idx_members_tenant_plan_sort"}}) {
        const std::string search = std::string(" INDEX ") + index + " (tenant_id=? AND " + column + "=?)";
        EXPECT_EQ(plan(members::membersNamingSql(kind), {kOrg, "x"}), "SEARCH members USING COVERING" + search + "\n");
        EXPECT_EQ(plan(members::staleMemberTextSql(kind), {kOrg, "x", " x "}), "SEARCH members USING" + search + "\n");
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/members/member_decoration.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

class MemberCreateTest : public MemberStoreTest {};

TEST_F(MemberCreateTest, CreateWritesLoginMemberPeriodLinksValuesAndSearchTextTogether) {
    Json payload = memberPayload("  Asha   RAHMAN ", "  Asha@Example.ORG ", "ID-7");
    payload["field_values"].push_back({{"field_key", "phone"}, {"value", "(017) 11-22 33"}});
    payload["library_ids"] = Json::array({"lib-2", "lib-1", "lib-2"});
    const Json member = create(payload);

    const auto user = *row("SELECT * FROM users WHERE id = ?", {member["user_id"].get<std::string>()});
    EXPECT_EQ(user["email"], "asha@example.org");
    EXPECT_EQ(user["role"], "member");
    EXPECT_EQ(user["password"], kDefaultHash);
    EXPECT_EQ(user["phone"], "017112233");
    EXPECT_EQ(user["phone_identity"], "880017112233");
    EXPECT_EQ(member["email"], "asha@example.org");
    EXPECT_EQ(member["full_name"], "Asha   RAHMAN");
    EXPECT_EQ(member["library_card_number"], "ID-7");
    EXPECT_EQ(member["dialing_code"], "+880");
    EXPECT_EQ(member["membership_start_date"], "2026-01-01");
    EXPECT_EQ(member["membership_expiry_date"], "2026-01-31");
    EXPECT_EQ(member["library_ids"], Json::array({"lib-1", "lib-2"}));
    EXPECT_TRUE(member["must_change_password"].get<bool>());
    EXPECT_EQ(member["member_type"]["code"], "STU");
    EXPECT_EQ(member["membership_plan"]["name"], "Standard");

    const std::string id = member["id"].get<std::string>();
    EXPECT_EQ(textOf("SELECT search_index FROM members WHERE id = ?", {id}),
              "asha rahman asha@example.org 017112233 880017112233 active student stu standard std asha rahman id-7 "
              "(017) 11-22 33 asha@example.org");
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_search_fts WHERE member_id = ?", {id}), 1);
    EXPECT_EQ(textOf("SELECT value_json FROM member_field_values WHERE member_id = ? AND field_key = 'email'", {id}),
              R"({"value":"asha@example.org"})");
    const auto idRow = *row("SELECT * FROM member_field_values WHERE member_id = ? AND field_key = 'library_card_number'", {id});
    EXPECT_EQ(idRow["label"], "Member ID");
    EXPECT_EQ(idRow["display_order"], -90);
    EXPECT_EQ(idRow["unique_value"], "id-7");
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_field_values WHERE member_id = ?", {id}), 5);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_membership_periods WHERE member_id = ? AND status = 'active' AND "
                      "source = 'created'",
                      {id}),
              1);

    const auto audit = auditRows("member");
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0]["event"], "CREATE");
    EXPECT_EQ(allAuditValues().find("bv_pwd_v1"), std::string::npos);
}

// Each update of the member row rewrites every index holding a changed column: a new member's
// period dates and Member ID go in with the row itself. A member index dropped after the tables
// were found complete is made again by the next member write.
TEST_F(MemberCreateTest, TheMemberRowIsWrittenOnceAndAMissingIndexIsMadeAgain) {
    create(memberPayload("Warm", "warm@example.org", "W-1"));
    exec("CREATE TABLE member_row_updates (n INTEGER)");
    exec("CREATE TRIGGER count_member_row_updates AFTER UPDATE ON members BEGIN "
         "INSERT INTO member_row_updates VALUES (1); END");
    const Json member = create(memberPayload("Once", "once@example.org", "O-1"));
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_row_updates"), 0);
    EXPECT_EQ(member["library_card_number"], "O-1");
    EXPECT_EQ(member["membership_start_date"], "2026-01-01");
    EXPECT_EQ(member["membership_expiry_date"], "2026-01-31");

    exec("DROP INDEX idx_members_tenant_email_sort");
    create(memberPayload("Again", "again@example.org", "A-1"));
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_members_tenant_email_sort'"), 1);
}

// A member whose id its create makes has no rows anywhere yet: the create only inserts them and
// clears nothing before (no period to close, no link, value or stale key to remove). Under an id
// the request names, rows left behind (an older store's leftovers) are still replaced.
TEST_F(MemberCreateTest, ANewIdOnlyInsertsItsRowsWhileARequestedIdReplacesRowsLeftUnderIt) {
    create(memberPayload("Warm", "warm@example.org", "W-1"));
    std::vector<std::string> statements;
    Json fresh;
    {
        const StatementTrace recorded(store());
        fresh = create(memberPayload("Fresh", "fresh@example.org", "F-1"));
        statements = recorded.statements();
    }
    for (const auto& sql : statements) {
        const std::string text = lowerAscii(sql);
        for (const char* clearing : {"delete from member_", "update member_membership_periods", "update member_libraries",
                                     "update member_field_values"}) {
            EXPECT_NE(text.rfind(clearing, 0), 0U) << sql;
        }
    }
    const std::string freshId = fresh["id"];
    const auto keysOf = [&](const std::string& id) {
        return textOf("SELECT group_concat(field_key || '=' || display_value, ',') FROM (SELECT field_key, "
                      "display_value FROM member_field_values WHERE member_id = ? ORDER BY field_key)",
                      {id});
    };
    EXPECT_EQ(keysOf(freshId), "birth_date=,email=fresh@example.org,full_name=Fresh,library_card_number=F-1,phone=");
    EXPECT_EQ(fresh["library_ids"], Json::array({"lib-1"}));
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_membership_periods WHERE member_id = ? AND status = 'active'", {freshId}), 1);

    exec("INSERT INTO member_field_values (id, tenant_id, member_id, field_key, display_value) VALUES "
         "('left-1', 'org-1', 'm-req', 'full_name', 'Old'), ('left-2', 'org-1', 'm-req', 'nickname', 'Gone')");
    exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES ('left-3', 'org-1', 'm-req', 'lib-2')");
    exec("INSERT INTO member_membership_periods (id, tenant_id, member_id, membership_plan_id, start_date, status) "
         "VALUES ('left-4', 'org-1', 'm-req', 'plan-1', '2025-01-01', 'active')");
    Json payload = memberPayload("Requested", "req@example.org", "R-1");
    payload["id"] = "m-req";
    const Json requested = create(payload);
    EXPECT_EQ(keysOf("m-req"), "birth_date=,email=req@example.org,full_name=Requested,library_card_number=R-1,phone=");
    EXPECT_EQ(requested["library_ids"], Json::array({"lib-1"}));
    EXPECT_EQ(textOf("SELECT status FROM member_membership_periods WHERE id = 'left-4'"), "replaced");
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_membership_periods WHERE member_id = 'm-req' AND status = 'active'"), 1);
}

// Every statement a member's writes and list pages run is planned, without statistics, with the
// member indexes as they are and with the two that each write no longer pays for put back (the
// creation-time index another index begins with, and an entry in the uniqueness index for every
// field value): no statement walks a table it reached through an index before or seeks by fewer
// terms, and the uniqueness checks still read their index.
TEST_F(MemberCreateTest, NoMemberStatementLosesTheIndexItsPlanNeeds) {
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_members_tenant_created'"), 0);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_field_values INDEXED BY idx_member_field_values_unique WHERE "
                      "tenant_id = ? AND field_key = 'library_card_number' AND unique_value IS NOT NULL",
                      {std::string(kOrg)}),
              0);
    std::set<std::string> statements;
    store().withConnection([&](sqlite::Connection& db) {
        sqlite3_trace_v2(
            db.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* kept, void*, void* sql) {
                const std::string text = sql == nullptr ? "" : static_cast<const char*>(sql);
                if (text.find("member") != std::string::npos && text.rfind("--", 0) != 0) {
                    static_cast<std::set<std::string>*>(kept)->insert(text);
                }
                return 0;
            },
            &statements);
    });
    const std::string first = create(memberPayload("Asha Rahman", "asha@example.org", "ID-1"))["id"].get<std::string>();
    const std::string second = create(memberPayload("Bina Das", "bina@example.org", "ID-2"))["id"].get<std::string>();
    EXPECT_NE(refusal([&] { create(memberPayload("Twin", "twin@example.org", "id-1")); }), "(no error)");
    members().updateMemberRow(first, memberPayload("Asha R.", "asha@example.org", "ID-3"));
    members().updateMemberStatusRow(second, "inactive");
    for (const char* sort : {"", "created_at", "full_name", "email", "phone", "status", "membership_expiry_date",
                             "member_type", "membership_plan", "library_card_number"}) {
        for (const bool ascending : {true, false}) {
            members().getMemberRows(std::nullopt, {}, {.sortKey = sort, .sortAsc = ascending, .limit = 25});
        }
    }
    for (const char* list : {"recently_added", "expired", "expiring_soon", "active", "missing_email"}) {
        members::MemberListFilters filters;
        filters.smartList = list;
        members().getMemberRows(std::nullopt, filters, {.limit = 25});
        members().countMemberRows(std::nullopt, filters);
    }
    members().deleteMemberRow(second);
    store().withConnection([](sqlite::Connection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); });
    exec("DROP TABLE IF EXISTS sqlite_stat1");
    exec("DROP TABLE IF EXISTS sqlite_stat4");

    const auto plans = [&] {
        std::map<std::string, std::string> planned;
        store().withConnection([&](sqlite::Connection& db) {
            for (const auto& sql : statements) {
                // Parameters left unbound: the plan is the one a bound run gets.
                sqlite3_stmt* explained = nullptr;
                const std::string text = "EXPLAIN QUERY PLAN " + sql;
                if (sqlite3_prepare_v2(db.handle(), text.c_str(), -1, &explained, nullptr) != SQLITE_OK) {
                    sqlite3_finalize(explained);
                    continue;  // a schema statement of something made since, and the like
                }
                std::string plan;
                while (sqlite3_step(explained) == SQLITE_ROW) {
                    plan += reinterpret_cast<const char*>(sqlite3_column_text(explained, 3));
                    plan += "\n";
                }
                sqlite3_finalize(explained);
                planned[sql] = plan;
            }
        });
        return planned;
    };
    // Steps that walk a whole table (or all of an index) instead of seeking into one.
    const auto walks = [](const std::string& plan) {
        int found = 0;
        for (std::size_t at = 0; (at = plan.find("SCAN ", at)) != std::string::npos; ++at) {
            const std::string line = plan.substr(at, plan.find('\n', at) - at);
            if (line.find("VIRTUAL TABLE") == std::string::npos && line.find("json_each") == std::string::npos) ++found;
        }
        return found;
    };
    // What each search step seeks by, whichever index serves it: "m (tenant_id=? AND created_at>?)".
    const auto seeks = [](const std::string& plan) {
        std::set<std::string> found;
        for (std::size_t at = 0; (at = plan.find("SEARCH ", at)) != std::string::npos; ++at) {
            const std::string line = plan.substr(at + 7, plan.find('\n', at) - at - 7);
            const auto terms = line.find(" (");
            if (terms != std::string::npos) found.insert(line.substr(0, line.find(' ')) + line.substr(terms));
        }
        return found;
    };
    const auto now = plans();
    exec("CREATE INDEX idx_members_tenant_created ON members (tenant_id, created_at)");
    exec("DROP INDEX idx_member_field_values_unique");
    exec("CREATE UNIQUE INDEX idx_member_field_values_unique ON member_field_values (tenant_id, field_key, unique_value)");
    const auto before = plans();
    int uniquenessChecks = 0;
    for (const auto& [sql, plan] : before) {
        ASSERT_TRUE(now.contains(sql)) << sql;
        EXPECT_LE(walks(now.at(sql)), walks(plan)) << sql << "\nbefore:\n" << plan << "now:\n" << now.at(sql);
        for (const auto& seek : seeks(plan)) {
            EXPECT_TRUE(seeks(now.at(sql)).contains(seek)) << seek << " lost by " << sql << "\nnow:\n" << now.at(sql);
        }
        if (plan.find("idx_member_field_values_unique") != std::string::npos) {
            ++uniquenessChecks;
            EXPECT_NE(now.at(sql).find("idx_member_field_values_unique"), std::string::npos) << sql << "\n" << now.at(sql);
        }
    }
    EXPECT_GE(uniquenessChecks, 1);
    EXPECT_GE(before.size(), 40u);
}

TEST_F(MemberCreateTest, OrganizationTimeZoneDecidesTodayOfTheFirstPeriod) {
    exec("UPDATE library_info SET timezone = 'America/New_York'");
    if (countOf("SELECT COUNT(*) FROM library_info") == 0) {
        exec("INSERT INTO library_info (name, timezone) VALUES ('Lib', 'America/New_York')");
    }
    // 2026-01-01T00:00Z is still New Year's Eve in New York.
    const Json member = create(memberPayload("Zone", "zone@example.org", "Z-1"));
    EXPECT_EQ(member["membership_start_date"], "2025-12-31");
    EXPECT_EQ(member["membership_expiry_date"], "2026-01-30");
}

TEST_F(MemberCreateTest, RefusalsUseTheFormSentencesAndLeaveNothing) {
    exec("INSERT INTO users (uuid, name, email, role) VALUES ('staff-2', 'Staff', 'Desk@Library.org', 'librarian')");
    addField("grade", "Grade", "single_select", 0, 5, R"(["A","B"])");
    addField("roll", "Roll", "number", 0, 6);
    addField("badge", "Badge", "text", 0, 7, "", R"({"unique":true})");
    create(memberPayload("First", "first@example.org", "M-1"));
    const auto badge = [&](Json payload, const std::string& value) {
        payload["field_values"].push_back({{"field_key", "badge"}, {"value", value}});
        return payload;
    };
    create(badge(memberPayload("Second", "second@example.org", "M-2"), "Gold-1"));

    struct Case {
        const char* name;
        Json payload;
        std::string sentence;
    };
    const auto with = [&](const char* key, Json value) {
        Json payload = memberPayload("Third", "third@example.org", "M-3");
        payload["field_values"].push_back({{"field_key", key}, {"value", value}});
        return payload;
    };
    Json otherLibrary = memberPayload("Third", "third@example.org", "M-3");
    otherLibrary["library_ids"] = Json::array({"lib-1", "lib-x"});
    Json noLibrary = memberPayload("Third", "third@example.org", "M-3");
    noLibrary["library_ids"] = Json::array();
    Json otherType = memberPayload("Third", "third@example.org", "M-3");
    otherType["member_type_id"] = "type-far";
    Json otherPlan = memberPayload("Third", "third@example.org", "M-3");
    otherPlan["membership_plan_id"] = "plan-far";
    Json otherTenant = memberPayload("Third", "third@example.org", "M-3");
    otherTenant["tenant_id"] = "org-2";
    const std::vector<Case> cases = {
        {"staff e-mail, other case", memberPayload("Third", "DESK@library.ORG", "M-3"),
         "An account with this email already exists."},
        {"member ID taken, other case", memberPayload("Third", "third@example.org", " m-1 "), "Member ID must be unique."},
        {"no member ID", memberPayload("Third", "third@example.org"), "Member ID is required."},
        {"no name", memberPayload("", "third@example.org", "M-3"), "Full Name is required."},
        {"bad e-mail", memberPayload("Third", "third@", "M-3"), "Enter a valid email address."},
        {"phone repeats its code", with("phone", {{"phone", "+8801711"}, {"dialing_code", "+880"}}),
         "Do not include the country code inside Phone."},
        {"impossible date", with("birth_date", "31/4/2026"), "Birth Date must be a valid date."},
        {"day before the stored dates", with("birth_date", "1699-12-31"), "Birth Date must fall from 1700 to 2199."},
        {"choice not offered", with("grade", "C"), "Select a valid Grade."},
        {"not a number", with("roll", "12a"), "Roll must be a number."},
        {"unique value taken", with("badge", " GOLD-1 "), "Badge must be unique."},
        {"library of another organization", otherLibrary, "One or more selected libraries are unavailable."},
        {"no library", noLibrary, "Please select at least one library."},
        {"type of another organization", otherType, "Please select an active member type."},
        {"plan of another organization", otherPlan, "Please select an active membership plan."},
        {"another organization", otherTenant, "The current staff role cannot perform this action."},
    };
    for (const auto& c : cases) {
        const std::string before = snapshot(kMemberTables);
        EXPECT_EQ(refusal([&] { create(c.payload); }), c.sentence) << c.name;
        EXPECT_EQ(snapshot(kMemberTables), before) << c.name;
    }

    exec("UPDATE member_types SET default_password_hash = '' WHERE id = 'type-stu'");
    EXPECT_EQ(refusal([&] { create(memberPayload("Third", "third@example.org", "M-3")); }),
              "Set a default password in the selected member type before adding members.");
}

TEST_F(MemberCreateTest, TypedDatesFollowTheOrganizationFormat) {
    const auto birthDate = [&](const std::string& typed, const std::string& memberId) {
        Json payload = memberPayload("Dated " + memberId, memberId + "@example.org", memberId);
        payload["field_values"].push_back({{"field_key", "birth_date"}, {"value", typed}});
        const Json member = create(payload);
        for (const auto& value : member["field_values"]) {
            if (value["field_key"] == "birth_date") return value["value"].get<std::string>();
        }
        return std::string("(none)");
    };
    EXPECT_EQ(birthDate("5/3/2026", "d1"), "2026-03-05");
    EXPECT_EQ(birthDate("2026-03-07", "d2"), "2026-03-07");
    exec("UPDATE library_info SET date_format = 'j-M-y'");
    if (countOf("SELECT COUNT(*) FROM library_info") == 0) exec("INSERT INTO library_info (name, date_format) VALUES ('L', 'j-M-y')");
    EXPECT_EQ(birthDate("5-Mar-26", "d3"), "2026-03-05");
    EXPECT_EQ(birthDate("5-September-26", "d4"), "2026-09-05");
    EXPECT_EQ(refusal([&] { birthDate("5-Se-26", "d5"); }), "Birth Date must be a valid date.");
}

TEST_F(MemberCreateTest, EveryFailedStatementLeavesNoUserMemberPeriodLedgerRowOrCounter) {
    useAutoMemberIds();
    const int failures = expectAllOrNothing(kMemberTables, [&] {
        Json payload = memberPayload("Atomic", "atomic@example.org");
        payload["financial_collection"] = {{"library_id", "lib-1"}};
        create(payload);
    });
    EXPECT_GT(failures, 20);
}

// The answer of a create with its fee goes through the audit entry on its way back: the caller
// still gets every part of it (the fee's invoice, payment and documents included), and the entry
// holds that whole answer as the audit trail cleans it.
TEST_F(MemberCreateTest, ACreatesAuditEntryAndItsAnswerBothHoldTheWholeFee) {
    useAutoMemberIds();
    Json payload = memberPayload("Fee Payer", "fee@example.org");
    payload["financial_collection"] = {{"library_id", "lib-1"}};
    const Json answer = create(payload);
    ASSERT_TRUE(answer.contains("accounts"));
    EXPECT_FALSE(answer["accounts"]["invoice_id"].get<std::string>().empty());
    EXPECT_EQ(answer["accounts"]["documents"].size(), answer["accounts"]["document_ids"].size());
    EXPECT_FALSE(answer["accounts"]["documents"].empty());
    const std::string entry = textOf("SELECT new_values FROM audit_logs WHERE event = 'CREATE' AND auditable_id = ?",
                                     {answer["id"].get<std::string>()});
    EXPECT_EQ(entry, AuditLog::encodeValues("CREATE", std::nullopt, answer).newValues.value_or("(none)"));
    EXPECT_NE(entry.find(answer["accounts"]["invoice_id"].get<std::string>()), std::string::npos);
}

TEST_F(MemberCreateTest, UpdateRewritesTheMemberAndOpensAPeriodOnlyOnAPlanChange) {
    Json payload = memberPayload("Rina", "rina@example.org", "R-1");
    payload["field_values"].push_back({{"field_key", "phone"}, {"value", "01711"}});
    const Json created = create(payload);
    const std::string id = created["id"].get<std::string>();

    Json same = memberPayload("Rina Das", "rina@example.org", "R-1");
    same["library_ids"] = Json::array({"lib-2"});
    const Json updated = members().updateMemberRow(id, same);
    EXPECT_EQ(updated["full_name"], "Rina Das");
    EXPECT_TRUE(updated["phone"].is_null());
    EXPECT_TRUE(updated["phone_identity"].is_null());
    EXPECT_EQ(textOf("SELECT phone FROM users WHERE id = ?", {created["user_id"].get<std::string>()}), "01711");
    EXPECT_EQ(updated["library_ids"], Json::array({"lib-2"}));
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_membership_periods WHERE member_id = ?", {id}), 1);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_search_fts WHERE member_id = ?", {id}), 1);

    Json planChange = same;
    planChange["membership_plan_id"] = "plan-2";
    members().updateMemberRow(id, planChange);
    EXPECT_EQ(textOf("SELECT status FROM member_membership_periods WHERE member_id = ? AND source = 'created'", {id}),
              "replaced");
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_membership_periods WHERE member_id = ? AND source = 'plan_change' "
                      "AND status = 'active'",
                      {id}),
              1);

    Json noId = memberPayload("Rina Das", "rina@example.org");
    EXPECT_EQ(refusal([&] { members().updateMemberRow(id, noId); }), "Member ID is required.");
    EXPECT_EQ(refusal([&] { members().updateMemberRow("missing", same); }), "Member not found.");

    signInRestricted({"members.update"}, {"lib-1"});
    EXPECT_EQ(refusal([&] { members().updateMemberRow(id, same); }),
              "The current staff account cannot access this library.");
    signInRestricted({"members.view"}, {"lib-1", "lib-2"});
    EXPECT_EQ(refusal([&] { members().updateMemberRow(id, same); }), "The current staff role cannot perform this action.");
}

// A create answers from the rows it has just read and written: the answer matches, byte for byte,
// the same member decorated from a fresh read of its libraries, field values, type and plan; and
// the organization's row is read once, however many steps need it (numbering, e-mail, dialing
// code, the fee's currency).
// Each value a create needs is read once: the organization, the document settings of the fee's
// invoice and receipt (the library's, else the organization's); a numbered Member ID is searched
// for once, the new login not read back.
TEST_F(MemberCreateTest, TheAnswerMatchesAFreshReadAndEachValueIsReadOnce) {
    struct Case {
        const char* name;
        bool autoIds;
        bool fee;
        const char* plan;
        std::vector<std::string> libraries;
        std::vector<std::pair<std::string, std::string>> extraValues;
        const char* email;
        // Each Member ID tried is searched for once: the last case's first number is the second's.
        int memberIdSearches;
    };
    const std::vector<Case> cases = {
        {"given id, given e-mail, no fee", false, false, "plan-1", {"lib-1"}, {}, "given@example.org", 1},
        {"numbered id and generated e-mail with fee", true, true, "plan-1", {"lib-1"}, {}, "", 1},
        {"two libraries named out of order, phone and date", false, true, "plan-1", {"lib-2", "lib-1", "lib-2"},
         {{"phone", "+91 98765 43210"}, {"birth_date", "2001-02-03"}}, "two@example.org", 1},
        {"other plan, numbered id, given e-mail", true, false, "plan-2", {"lib-2"}, {{"phone", "01711"}}, "p2@example.org", 2},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setStationary(c.autoIds ? R"({"member_id":{"mode":"auto","prefix":"LIB"},"member_email":{"mode":"auto"}})" : "{}");
        const std::string number = std::to_string(++n);
        Json payload = memberPayload("Member " + number, c.email, c.autoIds ? "" : "ID-" + number);
        payload["membership_plan_id"] = c.plan;
        payload["library_ids"] = Json::array();
        for (const auto& library : c.libraries) payload["library_ids"].push_back(library);
        for (const auto& [key, value] : c.extraValues) payload["field_values"].push_back({{"field_key", key}, {"value", value}});
        if (c.fee) payload["financial_collection"] = {{"library_id", c.libraries.back()}};

        std::vector<std::string> statements;
        Json member;
        {
            const StatementTrace trace(store());
            member = create(payload);
            statements = trace.statements();
        }
        const auto reads = [&](const char* text) {
            return std::count_if(statements.begin(), statements.end(), [&](const std::string& sql) {
                return sql.rfind("SELECT", 0) == 0 && sql.find(text) != std::string::npos;
            });
        };
        EXPECT_EQ(reads("FROM tenants"), 1);
        EXPECT_EQ(reads("FROM financial_document_settings"), c.fee ? 2 : 0);
        EXPECT_EQ(reads("LOWER(library_card_number) = ?"), c.memberIdSearches);
        EXPECT_EQ(reads("FROM users WHERE uuid"), 0);
        EXPECT_EQ(member.contains("accounts"), c.fee);

        // The answer's flags are typed; the re-read starts from the stored column.
        Json written = member;
        written.erase("accounts");
        written["must_change_password"] =
            countOf("SELECT must_change_password FROM members WHERE id = ?", {member["id"].get<std::string>()});
        Json fresh = store().withConnection([&](sqlite::Connection& db) { return members::decorateMemberRow(db, written); });
        if (c.fee) fresh["accounts"] = member["accounts"];
        EXPECT_EQ(member.dump(), fresh.dump());
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

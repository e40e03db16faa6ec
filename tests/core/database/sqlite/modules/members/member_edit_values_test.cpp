#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/database/sqlite/modules/members/member_email.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/database/sqlite/modules/members/member_values.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;
using members::MemberListFilters;
using members::MemberListPage;
using Json = nlohmann::ordered_json;

// The student type also asks for a blood group, a unique student number and a house.
class MemberEditValuesTest : public MemberStoreTest {
protected:
    MemberEditValuesTest() {
        addField("blood_group", "Blood Group", "text", 0, 5);
        addField("student_no", "Student No", "text", 0, 6, "", R"({"unique":true})");
        addField("house", "House", "text", 0, 7);
    }

    struct StoredValue {
        std::string id, createdAt, updatedAt, label, display, searchTexts;
    };

    // The member's value rows by key, each with the search texts written for it.
    std::map<std::string, StoredValue> storedValues(const std::string& member) {
        std::map<std::string, StoredValue> found;
        for (const auto& value :
             rows("SELECT v.field_key, v.id, v.created_at, v.updated_at, COALESCE(v.label, ''), "
                  "COALESCE(v.display_value, ''), (SELECT COALESCE(group_concat(s.id || '=' || s.text, '|'), '') FROM "
                  "member_field_search s WHERE s.owner = v.id) FROM member_field_values v WHERE v.member_id = ?",
                  {member})) {
            std::vector<std::string> cells;
            for (const auto& cell : value) cells.push_back(cell.is_string() ? cell.get<std::string>() : cell.dump());
            found[cells[0]] = {cells[1], cells[2], cells[3], cells[4], cells[5], cells[6]};
        }
        return found;
    }

    std::set<std::string> foundBy(const std::string& needle, const std::string& field) {
        MemberListFilters filters;
        filters.search = needle;
        if (!field.empty()) {
            filters.searchField = field;
            filters.searchMatch = "exact";
        }
        std::set<std::string> ids;
        for (const auto& row : members().getMemberRows(std::nullopt, filters, MemberListPage{.limit = 25})) {
            ids.insert(row["id"].get<std::string>());
        }
        return ids;
    }

    // The custom fields the member's last edit changed, as its audit entry keeps them (only what
    // changed is kept, each field as one "field:<key>" entry).
    std::set<std::string> auditedFieldChanges(const std::string& member) {
        std::set<std::string> keys;
        const auto entry = row("SELECT old_values, new_values FROM audit_logs WHERE auditable_id = ? AND event = "
                               "'UPDATE' ORDER BY rowid DESC LIMIT 1",
                               {member});
        if (!entry) return keys;
        for (const char* side : {"old_values", "new_values"}) {
            const Json& text = (*entry)[side];
            if (!text.is_string()) continue;
            const Json values = Json::parse(text.get<std::string>());
            for (const auto& [key, value] : values.items()) {
                if (key.rfind("field:", 0) == 0) keys.insert(key.substr(6));
            }
        }
        return keys;
    }
};

std::string lowered(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

Json withValue(Json payload, const std::string& key, const std::string& value) {
    for (auto& entry : payload["field_values"]) {
        if (entry["field_key"] == key) {
            entry["value"] = value;
            return payload;
        }
    }
    payload["field_values"].push_back({{"field_key", key}, {"value", value}});
    return payload;
}

// An edit leaves each value it does not change as it was stored: the same row, times and search
// texts. A changed, added or cleared value, and one whose field the type now describes otherwise,
// is written anew; a value of a field the type no longer has is removed. The search answers and
// the audit entry follow what is stored.
TEST_F(MemberEditValuesTest, AnEditRewritesOnlyTheValuesItChanges) {
    struct Case {
        const char* name;
        std::function<Json(Json)> edit;
        std::function<void()> typeChange;
        std::set<std::string> written;
        std::set<std::string> removed;
    };
    const std::vector<Case> cases = {
        {"nothing changed", [](Json p) { return p; }, nullptr, {}, {}},
        {"one value changed", [](Json p) { return withValue(p, "blood_group", "o-"); }, nullptr, {"blood_group"}, {}},
        {"a value added", [](Json p) { return withValue(p, "house", "Tagore"); }, nullptr, {"house"}, {}},
        {"a value cleared", [](Json p) { return withValue(p, "blood_group", ""); }, nullptr, {"blood_group"}, {}},
        {"a value's letter case changed",
         [](Json p) {
             for (auto& entry : p["field_values"]) {
                 if (entry["field_key"] == "student_no") entry["value"] = lowered(entry["value"].get<std::string>());
             }
             return p;
         },
         nullptr, {"student_no"}, {}},
        {"the type relabels a field", [](Json p) { return p; },
         [this] { exec("UPDATE member_type_fields SET label = 'Blood' WHERE id = 'type-stu-blood_group'"); },
         {"blood_group"}, {}},
        {"the type drops a field", [](Json p) { return p; },
         [this] { exec("UPDATE member_type_fields SET enabled = 0 WHERE id = 'type-stu-blood_group'"); },
         {}, {"blood_group"}},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("UPDATE member_type_fields SET label = 'Blood Group', enabled = 1 WHERE id = 'type-stu-blood_group'");
        ++made;
        const std::string n = std::to_string(made);
        Json payload = memberPayload("Rina Das " + n, "rina" + n + "@example.org", "R-" + n);
        payload = withValue(payload, "phone", "0171100011" + n);
        payload = withValue(payload, "blood_group", "ab+");
        payload = withValue(payload, "student_no", "ST-" + n);
        const std::string id = create(payload)["id"];
        const auto before = storedValues(id);
        // Every field of the type keeps a row, an empty one too, and so does the Member ID.
        ASSERT_EQ(before.size(), 8u);

        clock().advance(std::chrono::hours(1));
        if (c.typeChange) c.typeChange();
        members().updateMemberRow(id, c.edit(payload));
        const auto after = storedValues(id);
        const std::string now = textOf("SELECT updated_at FROM members WHERE id = ?", {id});

        for (const auto& [key, old] : before) {
            SCOPED_TRACE(key);
            if (c.removed.count(key)) {
                EXPECT_EQ(after.count(key), 0u);
                continue;
            }
            ASSERT_EQ(after.count(key), 1u);
            const auto& stored = after.at(key);
            if (c.written.count(key)) {
                EXPECT_NE(stored.id, old.id);
                EXPECT_EQ(stored.createdAt, now);
            } else {
                EXPECT_EQ(stored.id, old.id);
                EXPECT_EQ(stored.createdAt, old.createdAt);
                EXPECT_EQ(stored.updatedAt, old.updatedAt);
                EXPECT_EQ(stored.label, old.label);
                EXPECT_EQ(stored.display, old.display);
                EXPECT_EQ(stored.searchTexts, old.searchTexts);
            }
        }
        EXPECT_EQ(after.size(), before.size() - c.removed.size());

        // Each custom value is found where it now stands, and a value no longer held is not.
        for (const char* key : {"blood_group", "student_no", "house"}) {
            SCOPED_TRACE(key);
            const auto now = after.count(key) ? after.at(key).display : std::string();
            const auto old = before.count(key) ? before.at(key).display : std::string();
            if (!now.empty()) {
                EXPECT_EQ(foundBy(now, key).count(id), 1u);
                EXPECT_EQ(foundBy(now, "").count(id), 1u);
            }
            // Searches ignore letter case, so a value only recased is still found by its old form.
            if (!old.empty() && lowered(old) != lowered(now)) EXPECT_EQ(foundBy(old, key).count(id), 0u);
        }

        // The audit entry names the values that changed and no other.
        std::set<std::string> changed = c.written;
        changed.insert(c.removed.begin(), c.removed.end());
        EXPECT_EQ(auditedFieldChanges(id), changed);
    }
}

// A column is left out of an edit's write only where binding the new value stores exactly what
// the row holds: the same storage class and value.
TEST(MemberEditColumnsTest, OnlyAColumnThatWouldStoreAnotherValueIsWritten) {
    const Json stored = {{"name", "Asha"},     {"card", "ID-1"}, {"count", 1},      {"ratio", 1.0},
                         {"renews", 1},        {"note", nullptr}, {"blank", ""},    {"digits", 5}};
    const std::vector<std::tuple<const char*, Json, bool>> cases = {
        {"name", "Asha", false},   {"name", "asha", true},   {"name", "Asha ", true}, {"card", "ID-1", false},
        {"count", 1, false},       {"count", 2, true},       {"count", 1.0, true},    {"ratio", 1.0, false},
        {"ratio", 1, true},        {"renews", true, false},  {"renews", false, true}, {"note", nullptr, false},
        {"note", "", true},        {"blank", nullptr, true}, {"digits", "5", true},   {"absent", "x", true},
    };
    for (const auto& [column, value, written] : cases) {
        SCOPED_TRACE(std::string(column) + " = " + value.dump());
        const Json changed = members::changedMemberColumns(stored, Json{{column, value}});
        EXPECT_EQ(changed.contains(column), written);
        if (written) EXPECT_EQ(changed[column], value);
    }
}

// An edit's writes name only the member and login columns it changes, so the card's search row,
// the member's own search texts and the login's e-mail are written only when they change; what is
// stored and found afterwards is what the edit asked for.
TEST_F(MemberEditValuesTest, AnEditWritesOnlyTheMemberAndLoginColumnsItChanges) {
    // Each column a write names, whether its value changed or not.
    exec("CREATE TEMP TABLE named (what TEXT)");
    for (const auto& [table, column] : std::vector<std::pair<std::string, std::string>>{
             {"members", "full_name"}, {"members", "email"}, {"members", "library_card_number"},
             {"members", "status"}, {"members", "member_type_id"}, {"members", "membership_plan_id"},
             {"members", "phone"}, {"users", "name"}, {"users", "email"}, {"users", "phone"}}) {
        exec("CREATE TEMP TRIGGER named_" + table + "_" + column + " AFTER UPDATE OF " + column + " ON main." + table +
             " BEGIN INSERT INTO named VALUES ('" + table + "." + column + "'); END");
    }
    struct Case {
        const char* name;
        std::string fullName, email, memberId;
        std::set<std::string> named;
    };
    const std::vector<Case> cases = {
        {"nothing changed", "Mina Roy", "mina@example.org", "M-1", {}},
        {"renamed", "Mina R.", "mina@example.org", "M-1", {"members.full_name", "users.name"}},
        {"a new Member ID", "Mina Roy", "mina@example.org", "M-2", {"members.library_card_number"}},
        {"a new e-mail", "Mina Roy", "roy@example.org", "M-1", {"members.email", "users.email"}},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string n = std::to_string(++made);
        Json payload = withValue(memberPayload("Mina Roy", "mina@example.org", "M-1"), "phone", "0171100020" + n);
        // Each case its own member: the Member ID, e-mail and phone carry the case's number.
        const auto numbered = [&](const std::string& text) { return text + "-" + n; };
        payload = withValue(withValue(payload, "email", numbered("mina@example.org")), "library_card_number", numbered("M-1"));
        const std::string id = create(payload)["id"];
        const std::string ownTexts = textOf(
            "SELECT group_concat(id || '=' || text, '|') FROM member_field_search WHERE owner = ?", {id});
        const std::string updatedBefore = textOf("SELECT updated_at FROM members WHERE id = ?", {id});
        clock().advance(std::chrono::hours(1));
        exec("DELETE FROM named");

        Json edit = withValue(payload, "full_name", c.fullName);
        edit = withValue(withValue(edit, "email", numbered(c.email)), "library_card_number", numbered(c.memberId));
        members().updateMemberRow(id, edit);

        std::set<std::string> named;
        for (const auto& entry : rows("SELECT what FROM named")) named.insert(entry["what"].get<std::string>());
        EXPECT_EQ(named, c.named);
        const auto member = row("SELECT m.full_name, m.email, m.library_card_number, m.updated_at, u.name AS login_name, "
                                "u.email AS login_email FROM members m JOIN users u ON u.id = m.user_id WHERE m.id = ?",
                                {id});
        ASSERT_TRUE(member);
        EXPECT_EQ((*member)["full_name"], c.fullName);
        EXPECT_EQ((*member)["login_name"], c.fullName);
        EXPECT_EQ((*member)["email"], numbered(c.email));
        EXPECT_EQ((*member)["login_email"], numbered(c.email));
        EXPECT_EQ((*member)["library_card_number"], numbered(c.memberId));
        // Every edit stamps the member row, an edit that changes nothing too.
        EXPECT_NE((*member)["updated_at"], updatedBefore);
        // The card's search row and the member's own texts hold what is stored now, and each is
        // found by it (a Member ID no longer held is not).
        const bool newCard = c.named.count("members.library_card_number") > 0;
        EXPECT_EQ(textOf("SELECT card FROM member_card_search WHERE member_id = ?", {id}), numbered(c.memberId));
        const bool newTexts = c.named.count("members.full_name") > 0 || c.named.count("members.email") > 0;
        EXPECT_EQ(textOf("SELECT group_concat(id || '=' || text, '|') FROM member_field_search WHERE owner = ?", {id}) ==
                      ownTexts,
                  !newTexts);
        EXPECT_EQ(foundBy(numbered(c.memberId), "library_card_number").count(id), 1u);
        if (newCard) EXPECT_EQ(foundBy(numbered("M-1"), "library_card_number").count(id), 0u);
        EXPECT_EQ(foundBy(c.fullName, "full_name").count(id), 1u);
        EXPECT_EQ(foundBy(numbered(c.email), "email").count(id), 1u);
    }
}

// An edit reads the organization's e-mail setting with its row: with generated addresses an edit
// that leaves the e-mail out gets one (and its uniqueness is not asked of the field), without
// them it is refused.
TEST_F(MemberEditValuesTest, AnEditFollowsTheOrganizationsEmailSetting) {
    const Json created = create(memberPayload("Rina Das", "rina@example.org", "R-1"));
    const std::string id = created["id"];
    Json noEmail = memberPayload("Rina Sen", "", "R-1");
    noEmail["field_values"].erase(1);

    EXPECT_EQ(refusal([&] { members().updateMemberRow(id, noEmail); }), "Email is required to create member login.");
    EXPECT_EQ(textOf("SELECT full_name FROM members WHERE id = ?", {id}), "Rina Das");

    setStationary(R"({"member_email":{"mode":"auto"}})");
    const Json edited = members().updateMemberRow(id, noEmail);
    const std::string address = edited["email"];
    EXPECT_TRUE(members::isGeneratedMemberEmail(address)) << address;
    EXPECT_EQ(textOf("SELECT email FROM members WHERE id = ?", {id}), address);
    EXPECT_EQ(textOf("SELECT email FROM users WHERE id = ?", {textOf("SELECT user_id FROM members WHERE id = ?", {id})}),
              address);
    EXPECT_EQ(textOf("SELECT full_name FROM members WHERE id = ?", {id}), "Rina Sen");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

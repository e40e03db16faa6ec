#include <gtest/gtest.h>

#include "core/database/sqlite/modules/members/member_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

class MemberMaintenanceTest : public MemberStoreTest {
protected:
    MemberMaintenanceTest() {
        members().setProfileImageRemover([this](const std::filesystem::path& path) {
            // The member row must already be gone when a picture is removed.
            removedWhileStored.push_back(countOf("SELECT COUNT(*) FROM members WHERE profile_image = ?", {path.string()}));
            removed.push_back(path.string());
            return true;
        });
    }

    std::string add(const std::string& card, const std::string& library = "lib-1") {
        Json payload = memberPayload("Member " + card, card + "@example.org", card);
        payload["library_ids"] = Json::array({library});
        return create(payload)["id"].get<std::string>();
    }
    void openLoanFor(const std::string& memberId) {
        exec("INSERT INTO circulation_transactions (tenant_id, library_id, copy_id, member_id, transaction_type, status) "
             "VALUES ('org-1', 'lib-1', 'copy-' || ?, ?, 'issue', 'issued')",
             {memberId, memberId});
    }
    long long rowsOfMember(const std::string& id) {
        return countOf("SELECT (SELECT COUNT(*) FROM members WHERE id = ?1) + (SELECT COUNT(*) FROM member_libraries "
                       "WHERE member_id = ?1) + (SELECT COUNT(*) FROM member_field_values WHERE member_id = ?1) + "
                       "(SELECT COUNT(*) FROM member_membership_periods WHERE member_id = ?1)",
                       {id});
    }

    std::vector<std::string> removed;
    std::vector<long long> removedWhileStored;
};

TEST_F(MemberMaintenanceTest, DeleteRemovesOwnRowsButRefusesMembersWithOpenRecords) {
    store().withConnection([](sqlite::Connection& db) {
        if (!db.tableExists("circulation_transactions")) {
            db.execute("CREATE TABLE circulation_transactions (id INTEGER PRIMARY KEY, tenant_id TEXT, library_id TEXT, "
                       "copy_id TEXT, member_id TEXT, transaction_type TEXT, status TEXT, closed_at TEXT)");
        }
    });
    const std::string plain = add("D-1");
    const std::string borrower = add("D-2");
    const std::string debtor = add("D-3");
    openLoanFor(borrower);
    unpaidInvoiceFor(debtor);
    const std::string userId = textOf("SELECT user_id FROM members WHERE id = ?", {plain});
    members().updateMemberProfileImageRow(plain, "/profiles/d1.jpg");

    for (const auto& refused : {borrower, debtor}) {
        EXPECT_EQ(refusal([&] { members().deleteMemberRow(refused); }),
                  "Members with open loans or unpaid invoices cannot be deleted.");
        EXPECT_GT(rowsOfMember(refused), 0);
    }
    members().deleteMemberRow(plain);
    EXPECT_EQ(rowsOfMember(plain), 0);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM users WHERE CAST(id AS TEXT) = ?", {userId}), 0);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM audit_logs WHERE event = 'DELETE' AND auditable_id = ?", {plain}), 1);
    EXPECT_EQ(removed, std::vector<std::string>({"/profiles/d1.jpg"}));
    EXPECT_EQ(removedWhileStored, std::vector<long long>({0}));

    members().deleteMemberRow("no-such-member");  // nothing to do, no error
}

TEST_F(MemberMaintenanceTest, StaffLimitedToLibrariesChangeOnlyTheirMembers) {
    const std::string elsewhere = add("R-1", "lib-1");
    const std::string mine = add("R-2", "lib-2");
    const std::string before = snapshot(kMemberTables);
    signInRestricted({"members.update", "members.delete", "members.activate"}, {"lib-2"});

    const std::string denied = "The current staff account cannot access this library.";
    EXPECT_EQ(refusal([&] { members().resetMemberPasswordToDefaultRow(elsewhere); }), denied);
    EXPECT_EQ(refusal([&] { members().updateMemberProfileImageRow(elsewhere, "/profiles/x.jpg"); }), denied);
    EXPECT_EQ(refusal([&] { members().updateMemberStatusRow(elsewhere, "blocked"); }), denied);
    EXPECT_EQ(refusal([&] { members().deleteMemberRow(elsewhere); }), denied);
    EXPECT_EQ(snapshot(kMemberTables), before);

    const Json suspended = members().updateMemberStatusRow(mine, "suspended");
    EXPECT_EQ(suspended["status"], "suspended");
    EXPECT_EQ(textOf("SELECT status FROM members WHERE id = ?", {mine}), "suspended");
}

TEST_F(MemberMaintenanceTest, PasswordResetRestoresTheTypeDefaultAndRefusesWithoutOne) {
    const std::string id = add("P-1");
    const std::string userId = textOf("SELECT user_id FROM members WHERE id = ?", {id});
    exec("UPDATE users SET password = 'bv_pwd_v1:changed' WHERE CAST(id AS TEXT) = ?", {userId});
    exec("UPDATE members SET must_change_password = 0, password_changed_at = '2026-01-01' WHERE id = ?", {id});

    const Json reset = members().resetMemberPasswordToDefaultRow(id);
    EXPECT_TRUE(reset["must_change_password"].get<bool>());
    EXPECT_EQ(textOf("SELECT password FROM users WHERE CAST(id AS TEXT) = ?", {userId}), kDefaultHash);
    EXPECT_EQ(textOf("SELECT password_changed_at FROM members WHERE id = ?", {id}), "(null)");
    const std::string audit = textOf("SELECT new_values FROM audit_logs WHERE event = 'PASSWORD_RESET_TO_DEFAULT'");
    EXPECT_EQ(audit.find("bv_pwd_v1"), std::string::npos);

    exec("UPDATE member_types SET default_password_hash = '' WHERE id = 'type-stu'");
    EXPECT_EQ(refusal([&] { members().resetMemberPasswordToDefaultRow(id); }),
              "Set a default password in the selected member type before resetting password.");
    exec("UPDATE member_types SET default_password_hash = ?, status = 'inactive' WHERE id = 'type-stu'", {kDefaultHash});
    EXPECT_EQ(refusal([&] { members().resetMemberPasswordToDefaultRow(id); }), "Please select an active member type.");
    EXPECT_EQ(refusal([&] { members().resetMemberPasswordToDefaultRow("missing"); }), "Member not found.");
}

TEST_F(MemberMaintenanceTest, ImageChangeKeepsOneImageValueAndReportsTheOldPath) {
    const std::string id = add("I-1");
    const Json first = members().updateMemberProfileImageRow(id, "/profiles/one.jpg");
    EXPECT_EQ(first["old_profile_image"], "");
    EXPECT_EQ(first["profile_image"], "/profiles/one.jpg");
    const Json second = members().updateMemberProfileImageRow(id, "/profiles/two.jpg");
    EXPECT_EQ(second["old_profile_image"], "/profiles/one.jpg");
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_field_values WHERE member_id = ? AND field_key = 'profile_image'", {id}),
              1);
    EXPECT_EQ(textOf("SELECT u.profile_image FROM users u JOIN members m ON CAST(u.id AS TEXT) = m.user_id WHERE m.id = ?",
                     {id}),
              "/profiles/two.jpg");
    EXPECT_TRUE(removed.empty());  // the caller removes the old picture
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include <gtest/gtest.h>

#include "support/staff_samples.h"

#include "features/staff_accounts/domain/staff_account_form_rules.h"
#include "features/staff_accounts/domain/staff_account_list_rules.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::staffLibrary;
using testing::staffRole;

using namespace staff_accounts;

StaffAccount account(std::string id, std::string name, std::optional<std::string> created = std::nullopt) {
    StaffAccount a;
    a.id = std::move(id);
    a.name = std::move(name);
    a.email = a.id + "@example.org";
    a.createdAt = std::move(created);
    return a;
}

std::vector<std::string> idsOf(const std::vector<StaffAccount>& accounts) {
    std::vector<std::string> ids;
    for (const auto& a : accounts) ids.push_back(a.id);
    return ids;
}

TEST(StaffAccountListRulesTest, SortsByCreationTimeThenByNameInLowerCase) {
    EXPECT_EQ(idsOf(sortStaffAccounts({
                  account("late", "Able", "2025-03-01T10:00:00.000Z"),
                  account("early", "Zed", "2024-01-01T10:00:00Z"),
                  account("same-b", "bravo", "2024-06-01T00:00:00.000Z"),
                  account("same-a", "Alpha", "2024-06-01T00:00:00.000Z"),
              })),
              (std::vector<std::string>{"early", "same-a", "same-b", "late"}));
    // Without two readable times the names decide.
    EXPECT_EQ(idsOf(sortStaffAccounts({account("x", "beta", "2024-01-01T00:00:00Z"), account("y", "Alpha")})),
              (std::vector<std::string>{"y", "x"}));
    EXPECT_EQ(idsOf(sortStaffAccounts({account("x", "beta", "2024-01-01T00:00:00Z"), account("y", "alpha", "soon")})),
              (std::vector<std::string>{"y", "x"}));
}

TEST(StaffAccountListRulesTest, FiltersBySearchStatusInAnyCaseAndRole) {
    auto rahim = account("1", "Rahim Uddin");
    rahim.phone = "01711 000";
    rahim.status = "Blocked";
    rahim.staffRoleId = "r-lib";
    auto sara = account("2", "Sara Khan");
    sara.email = "SARA@CITY.ORG";
    sara.status = "restricted";
    sara.staffRoleId = "r-desk";
    auto tom = account("3", "Tom");
    const std::vector<StaffAccount> all{rahim, sara, tom};
    struct Case {
        StaffAccountFilter filter;
        std::vector<std::string> ids;
    };
    const std::vector<Case> cases{
        {{}, {"1", "2", "3"}},
        {{"  RAHIM "}, {"1"}},
        {{"city.org"}, {"2"}},
        {{"01711"}, {"1"}},
        {{"nobody"}, {}},
        {{"", "blocked"}, {"1"}},  // a stored "Blocked" is found as its pill reads
        {{"", "restricted"}, {"2"}},
        {{"", "active"}, {"3"}},
        {{"", "all", "r-desk"}, {"2"}},
        {{"sara", "blocked"}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(idsOf(filterStaffAccounts(all, c.filter)), c.ids) << c.filter.search;
}

TEST(StaffAccountListRulesTest, RowHeightsPillsLinesAndAssignableRoles) {
    auto a = account("1", "");
    EXPECT_EQ(staffRowHeight(a), 76);
    a.designation = "Librarian";
    EXPECT_EQ(staffRowHeight(a), 76);
    a.employeeId = "  ";
    EXPECT_EQ(staffRowHeight(a), 76);
    a.employeeId = "e-7";
    EXPECT_EQ(staffRowHeight(a), 104);
    EXPECT_EQ(staffUpperLine(a.employeeId), "E-7");

    EXPECT_EQ(staffStatusTone("BLOCKED"), StaffStatusTone::Blocked);
    EXPECT_EQ(staffStatusTone("Restricted"), StaffStatusTone::Restricted);
    EXPECT_EQ(staffStatusTone("paused"), StaffStatusTone::Active);
    EXPECT_EQ(staffAvatarInitial(""), "S");
    EXPECT_EQ(staffAvatarInitial("rahim"), "R");
    EXPECT_EQ(staffAvatarInitial("ábel"), "Á");

    EXPECT_EQ(staffPhoneLine(a), "");
    a.phone = " 1711 ";
    EXPECT_EQ(staffPhoneLine(a), "1711");
    a.dialingCode = "+880";
    EXPECT_EQ(staffPhoneLine(a), "+880 1711");

    const auto kept = assignableRoles({staffRole("admin", "Admin", true), staffRole("lib", "Librarian", true),
                                       staffRole("lib2", "librarian", true), staffRole("old", "Old", false, false),
                                       staffRole("desk", "Desk")});
    std::vector<std::string> ids;
    for (const auto& r : kept) ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"lib", "desk"}));
}

TEST(StaffAccountListRulesTest, ResolvesLookupsAndMergesInPlace) {
    const std::vector<Library> libraries{staffLibrary("l1", "Main"), staffLibrary("l2", "Branch"), staffLibrary("l3", "Annex")};
    const std::vector<StaffRole> roles{staffRole("desk", "Desk"), staffRole("lib", "Librarian", true)};
    auto saved = account("7", "Nadia");
    saved.staffRoleId = "lib";
    const auto resolved = withResolvedLookups(saved, {"l3", "l1"}, "", libraries, roles);
    EXPECT_EQ(resolved.libraryIds, (std::vector<std::string>{"l3", "l1"}));
    ASSERT_EQ(resolved.libraries.size(), 2u);
    EXPECT_EQ(resolved.libraries[0].id, "l1");  // the page's order
    ASSERT_TRUE(resolved.role);
    EXPECT_EQ(resolved.role->id, "lib");
    EXPECT_EQ(staffLibraryNames(resolved), "Main, Annex");
    // A role outside the assignable ones stays empty.
    saved.staffRoleId = "admin";
    EXPECT_FALSE(withResolvedLookups(saved, {}, "admin", libraries, roles).role);

    std::vector<StaffAccount> list{account("1", "A"), account("2", "B")};
    mergeStaffAccount(list, account("2", "B2"));
    mergeStaffAccount(list, account("3", "C"));
    EXPECT_EQ(idsOf(list), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(list[1].name, "B2");
    EXPECT_EQ(staffWriteTenantId(std::nullopt, std::string()), "local-organization");
    EXPECT_EQ(staffWriteTenantId(std::string("t1"), std::string("t2")), "t1");
}

TEST(StaffAccountFormRulesTest, OpensWithTheMainLibrariesElseTheFirstAndTheFirstRole) {
    const Country bd = CountryService::getByCode("BD");
    const std::vector<StaffRole> roles{staffRole("desk", "Desk"), staffRole("lib", "Librarian", true)};
    auto values = initialStaffFormValues(std::nullopt, roles, {staffLibrary("l1", "A"), staffLibrary("l2", "B", true)}, bd, "2026-03-01");
    EXPECT_EQ(values.libraryIds, (std::set<std::string>{"l2"}));
    EXPECT_EQ(values.roleId, std::optional<std::string>("desk"));
    EXPECT_EQ(values.dateOfJoining, std::optional<std::string>("2026-03-01"));
    EXPECT_EQ(values.status, "active");
    values = initialStaffFormValues(std::nullopt, {}, {staffLibrary("l1", "A"), staffLibrary("l2", "B")}, bd, "2026-03-01");
    EXPECT_EQ(values.libraryIds, (std::set<std::string>{"l1"}));
    EXPECT_FALSE(values.roleId);
    EXPECT_TRUE(initialStaffFormValues(std::nullopt, roles, {}, bd, "2026-03-01").libraryIds.empty());

    auto edited = account("9", "Nadia");
    edited.staffRoleId = "admin";  // kept although it cannot be assigned
    edited.libraryIds = {"l2"};
    edited.profileImage = "https://cdn.example.org/p.png";
    edited.status = "blocked";
    values = initialStaffFormValues(edited, roles, {staffLibrary("l1", "A", true), staffLibrary("l2", "B")}, bd, "2026-03-01");
    EXPECT_FALSE(values.adding);
    EXPECT_EQ(values.roleId, std::optional<std::string>("admin"));
    EXPECT_EQ(values.libraryIds, (std::set<std::string>{"l2"}));
    EXPECT_FALSE(values.profileImagePath);
    EXPECT_EQ(values.status, "blocked");
}

TEST(StaffAccountFormRulesTest, TheSignatureFollowsEveryValueAndAnUndoneChangeMatchesAgain) {
    const Country bd = CountryService::getByCode("BD");
    auto values = initialStaffFormValues(std::nullopt, {staffRole("desk", "Desk")}, {staffLibrary("l1", "A")}, bd, "2026-03-01");
    const std::string baseline = staffFormSignature(values);
    values.name = "  ";  // trimmed away
    EXPECT_EQ(staffFormSignature(values), baseline);
    values.email = "A@B.C";
    EXPECT_NE(staffFormSignature(values), baseline);
    values.email = "";
    EXPECT_EQ(staffFormSignature(values), baseline);
    values.password = "x";
    EXPECT_NE(staffFormSignature(values), baseline);
    values.password = "";
    values.libraryIds.insert("l2");
    EXPECT_NE(staffFormSignature(values), baseline);
    values.libraryIds.erase("l2");
    values.avatarVersion = 1;  // the same picture picked again still counts
    EXPECT_NE(staffFormSignature(values), baseline);
    values.avatarVersion = 0;
    EXPECT_EQ(staffFormSignature(values), baseline);
    // Editing never counts the (absent) password.
    values.adding = false;
    values.password = "typed";
    auto editing = values;
    editing.password.clear();
    EXPECT_EQ(staffFormSignature(values), staffFormSignature(editing));
}

TEST(StaffAccountFormRulesTest, ChecksRunInOrder) {
    StaffFormValues v;
    v.country = CountryService::getByCode("BD");  // +880
    struct Step {
        std::function<void(StaffFormValues&)> fix;
        StaffFormProblem before;
    };
    // Each check answers until its value is set right; then the next one does.
    const std::vector<Step> steps{
        {[](StaffFormValues& x) { x.name = "Nadia"; }, StaffFormProblem::NameRequired},
        {[](StaffFormValues& x) { x.email = "NADIA@City.org"; }, StaffFormProblem::EmailInvalid},
        {[](StaffFormValues& x) { x.roleId = "desk"; }, StaffFormProblem::RoleRequired},
        {[](StaffFormValues& x) {
             x.libraryIds = {"l1"};
             x.phone = "880 1711 000";
         },
         StaffFormProblem::LibraryRequired},
        {[](StaffFormValues& x) { x.phone = "01711000"; }, StaffFormProblem::PhoneHasDialingCode},
        {[](StaffFormValues& x) { x.password = "12345"; }, StaffFormProblem::PasswordRequired},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(checkStaffForm(v, true), step.before);
        step.fix(v);
    }
    EXPECT_EQ(checkStaffForm(v, true), StaffFormProblem::PasswordLength);
    v.password = "123456";
    EXPECT_EQ(checkStaffForm(v, true), StaffFormProblem::None);
    EXPECT_EQ(checkStaffForm(v, false), StaffFormProblem::NoRoles);
    v.roleId = "";
    EXPECT_EQ(checkStaffForm(v, true), StaffFormProblem::RoleRequired);
    v.roleId = "desk";
    // Editing never asks for a password.
    v.adding = false;
    v.password = "";
    EXPECT_EQ(checkStaffForm(v, true), StaffFormProblem::None);
}

TEST(StaffAccountFormRulesTest, PasswordsOfSixToTwelveCharactersWithBlanksCounted) {
    StaffFormValues v;
    v.name = "N";
    v.email = "n@x.org";
    v.roleId = "r";
    v.libraryIds = {"l"};
    const std::vector<std::pair<std::string, StaffFormProblem>> cases{
        {"12345", StaffFormProblem::PasswordLength},
        {"123456", StaffFormProblem::None},
        {"123456789012", StaffFormProblem::None},
        {"1234567890123", StaffFormProblem::None},
        {std::string(128, '1'), StaffFormProblem::None},
        {std::string(129, '1'), StaffFormProblem::PasswordLength},
        {"     ", StaffFormProblem::PasswordLength},
        {" 1234 ", StaffFormProblem::None},
        {"ক খ গ ঘ ঙ চ ছ", StaffFormProblem::None},  // 13 characters, more bytes
        {"কখগঘঙচ", StaffFormProblem::None},
    };
    for (const auto& [password, problem] : cases) {
        v.password = password;
        EXPECT_EQ(checkStaffForm(v, true), problem) << password;
    }
    v.password = " 1234 ";
    EXPECT_EQ(staffDraftOf(v, "t").email, "n@x.org");
}

TEST(StaffAccountFormRulesTest, EmailPattern) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"a@b.c", true},         {"nadia@city-lib.org", true}, {"a@b", false},       {"@b.c", false},
        {"a@.c", false},         {"a@b.", false},              {"a@@b.c", false},    {"a@b@c.d", false},
        {"a b@c.d", false},      {"", false},                  {"a@b.c.d", true},    {"a@.b.c", true},
        {"a@b\t.c", false},
    };
    for (const auto& [email, valid] : cases) EXPECT_EQ(isValidStaffEmail(email), valid) << email;
    StaffFormValues v;
    v.email = "  NADIA@City.ORG ";
    EXPECT_EQ(staffDraftOf(v, "t").email, "nadia@city.org");
}

TEST(StaffAccountFormRulesTest, PhoneWithTheDialingCode) {
    const std::vector<std::tuple<std::string, std::string, bool>> cases{
        {"8801711000", "+880", true},    {"880 1711 000", "+880", true}, {"880-1711-000", "+880", true},
        {"+880 1711000", "+880", true},  {"01711000", "+880", false},    {"880", "+880", false},
        {"+880", "+880", false},         {"", "+880", false},            {"12025550100", "+1", true},
        {"2025550100", "+1", false},     {"1711", "", false},            {"---", "+1", false},
        {"88", "+880", false},
    };
    for (const auto& [phone, code, refused] : cases) {
        EXPECT_EQ(phoneContainsDialingCode(phone, code), refused) << phone << " / " << code;
    }
}

TEST(StaffAccountFormRulesTest, DraftNewImageStemAndJoiningRange) {
    StaffFormValues v;
    v.name = " Nadia ";
    v.country = CountryService::getByCode("BD");
    v.dateOfJoining = "2026-03-01";
    v.libraryIds = {"l2", "l1"};
    v.roleId = "r";
    const auto draft = staffDraftOf(v, "org");
    EXPECT_EQ(draft.name, "Nadia");
    EXPECT_EQ(draft.countryIso, "bd");
    EXPECT_EQ(draft.dialingCode, v.country.dialingCode);
    EXPECT_EQ(draft.libraryIds, (std::vector<std::string>{"l1", "l2"}));
    EXPECT_EQ(draft.tenantId, "org");
    const std::string a = newStaffImageStem();
    const std::string b = newStaffImageStem();
    EXPECT_TRUE(a.starts_with("staff-"));
    EXPECT_NE(a, b);
    EXPECT_EQ(lastJoiningDate("2026-01-01"), "2035-12-30");
    EXPECT_EQ(lastJoiningDate("garbage"), "garbage");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

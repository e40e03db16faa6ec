#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "core/services/implementations/cloud/cloud_staff_account_service.h"
#include "core/services/implementations/cloud/cloud_staff_role_service.h"
#include "support/fake_cloud_api.h"
#include "support/multipart_parts.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpRequest;
using testing::FakeHttpResponse;
using Fields = std::vector<std::pair<std::string, std::string>>;

// The text fields of a multipart body in order, and the names of its file parts.
struct Form {
    Fields fields;
    std::vector<std::string> files;
};

Form formOf(const FakeHttpRequest& request) {
    Form form;
    for (const auto& part : testing::multipartPartsOf(request)) {
        if (part.fileName) {
            form.files.push_back(part.name);
        } else {
            form.fields.emplace_back(part.name, part.content);
        }
    }
    return form;
}

std::string bodyOf(const FakeHttpRequest& request) {
    return request.body.empty() ? "" : Json::parse(request.body).dump();
}

// The message of the exception of type Error that the call throws, or "" when it returns.
template <typename Error>
std::string failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

class CloudStaffServicesTest : public ::testing::Test {
protected:
    StaffAccountDraft draft(std::vector<std::string> libraries = {"l1", "l2", "l3"}) {
        StaffAccountDraft d;
        d.tenantId = "t1";
        d.staffRoleId = "r1";
        d.employeeId = "E-7";
        d.name = "Ada Lovelace";
        d.email = "ada@example.org";
        d.dialingCode = "+880";
        d.country = "Bangladesh";
        d.countryIso = "BD";
        d.phone = "1712345678";
        d.designation = "Librarian";
        d.dateOfJoining = "2026-02-01";
        d.status = "active";
        d.libraryIds = std::move(libraries);
        return d;
    }

    std::string imageFile() {
        const auto path = folder.path() / "face.jpg";
        std::ofstream(path, std::ios::binary) << "JPEGDATA";
        return path.string();
    }

    testing::TemporaryDirectory folder;
    FakeCloudApi cloud;
    CloudStaffRoleService roles{cloud.client()};
    CloudStaffAccountService accounts{cloud.client()};
};

TEST_F(CloudStaffServicesTest, EachJsonOperationSendsItsRequest) {
    StaffRoleDraft role{.tenantId = "t1",
                        .name = "Desk",
                        .description = std::nullopt,
                        .permissions = {"members.view", "circulation.issue"},
                        .isActive = false};
    const std::string roleBody =
        R"({"tenant_id":"t1","name":"Desk","description":null,"permissions":["members.view","circulation.issue"],"is_active":false})";
    struct Case {
        const char* name;
        std::string method;
        std::string route;
        const char* answer;
        std::function<void()> call;
        std::string target;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"roles list, tenant encoded", "GET", "/staff-roles", R"({"roles":[]})", [&] { roles.getStaffRoles("t 1/2"); },
         "/staff-roles?tenant_id=t%201%2F2", ""},
        {"role create", "POST", "/staff-roles", R"({"role":{"id":"r1"}})", [&] { roles.createStaffRole(role); },
         "/staff-roles", roleBody},
        {"role update, id as one segment", "PUT", "/staff-roles/r%2F1", R"({"role":{"id":"r1"}})",
         [&] { roles.updateStaffRole("r/1", role); }, "/staff-roles/r%2F1", roleBody},
        {"role delete", "DELETE", "/staff-roles/r1", "", [&] { roles.deleteStaffRole("r1"); }, "/staff-roles/r1", ""},
        {"accounts list", "GET", "/staff-accounts", "{}", [&] { accounts.getStaffAccounts("t1"); },
         "/staff-accounts?tenant_id=t1", ""},
        {"account delete", "DELETE", "/staff-accounts/s1", "{}", [&] { accounts.deleteStaffAccount("s1"); },
         "/staff-accounts/s1", ""},
        {"password reset", "POST", "/staff-accounts/s%3F1/reset-password", R"({"staff_account":{"id":"s1"}})",
         [&] { accounts.resetPassword("s?1", "n3w-pass"); }, "/staff-accounts/s%3F1/reset-password",
         R"({"password":"n3w-pass"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.server.on(c.method, c.route, FakeHttpResponse::json(200, c.answer));
        const auto before = cloud.server.requestCount();
        c.call();
        ASSERT_EQ(cloud.server.requestCount(), before + 1);
        const auto request = cloud.lastRequest();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.target, c.target);
        EXPECT_EQ(bodyOf(request), c.body);
    }
}

TEST_F(CloudStaffServicesTest, AccountFormsCarryTheFieldsInOrder) {
    const auto base = [](const std::string& password) {
        Fields fields = {{"tenant_id", "t1"},
                         {"staff_role_id", "r1"},
                         {"employee_id", "E-7"},
                         {"name", "Ada Lovelace"},
                         {"email", "ada@example.org"},
                         {"dialing_code", "+880"},
                         {"country", "Bangladesh"},
                         {"country_iso", "bd"},
                         {"phone", "1712345678"},
                         {"designation", "Librarian"},
                         {"date_of_joining", "2026-02-01"},
                         {"status", "active"}};
        if (password != "<none>") fields.emplace_back("password", password);
        return fields;
    };
    const Fields libraries = {{"library_ids[0]", "l1"}, {"library_ids[1]", "l2"}, {"library_ids[2]", "l3"}};
    cloud.server.on("POST", "/staff-accounts", FakeHttpResponse::json(201, R"({"staff_account":{"id":"s1"}})"));
    cloud.server.on("POST", "/staff-accounts/s%2F1", FakeHttpResponse::json(200, R"({"staff_account":{"id":"s1"}})"));

    // Create with an empty password still sends it; a blank image path sends no file.
    auto blankImage = draft();
    blankImage.profileImagePath = "   ";
    EXPECT_EQ(accounts.createStaffAccount(blankImage, "").id, "s1");
    auto form = formOf(cloud.lastRequest());
    auto expected = base("");
    expected.insert(expected.end(), libraries.begin(), libraries.end());
    EXPECT_EQ(form.fields, expected);
    EXPECT_TRUE(form.files.empty());

    // Update: a POST with the method override, never a password, and the image as a file part.
    auto withImage = draft({"l2"});
    withImage.profileImagePath = imageFile();
    accounts.updateStaffAccount("s/1", withImage);
    const auto request = cloud.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/staff-accounts/s%2F1");
    form = formOf(request);
    expected = base("<none>");
    expected.emplace_back("_method", "PUT");
    expected.emplace_back("library_ids[0]", "l2");
    EXPECT_EQ(form.fields, expected);
    EXPECT_EQ(form.files, std::vector<std::string>{"profile_image"});
    EXPECT_NE(request.body.find("JPEGDATA"), std::string::npos);

    // No library: refused before any request.
    const auto sent = cloud.server.requestCount();
    EXPECT_EQ(failureOf<CloudStaffAccountException>([&] { accounts.createStaffAccount(draft({}), "secret1"); }),
              "Select at least one library.");
    EXPECT_EQ(failureOf<CloudStaffAccountException>([&] { accounts.updateStaffAccount("s1", draft({})); }),
              "Select at least one library.");
    EXPECT_EQ(cloud.server.requestCount(), sent);
}

TEST_F(CloudStaffServicesTest, ListsAreDecoded) {
    cloud.server.on("GET", "/staff-roles", FakeHttpResponse::json(200, R"({"roles":[{"id":"r1","name":"Admin",
        "permissions":"a.view,b.edit","is_protected":1}],"permission_groups":[{"key":"a","label":"A","permissions":[]}]})"));
    const auto roleList = roles.getStaffRoles("t1");
    ASSERT_EQ(roleList.roles.size(), 1u);
    EXPECT_EQ(roleList.roles[0].permissions, (std::vector<std::string>{"a.view", "b.edit"}));
    EXPECT_TRUE(roleList.roles[0].isProtected);
    EXPECT_EQ(roleList.permissionGroups.size(), 1u);

    cloud.server.on("GET", "/staff-accounts", FakeHttpResponse::json(200, R"({"staff_accounts":[{"id":"s1",
        "library_ids":["l1"]}],"roles":[{"id":"r1"}],"libraries":[{"id":"l1","name":"North"}]})"));
    const auto accountList = accounts.getStaffAccounts("t1");
    ASSERT_EQ(accountList.staffAccounts.size(), 1u);
    EXPECT_EQ(accountList.staffAccounts[0].status, "active");
    EXPECT_EQ(accountList.libraries.at(0).name, "North");
    EXPECT_EQ(accountList.roles.size(), 1u);
}

TEST_F(CloudStaffServicesTest, FailuresThrowTheServersMessageOrTheOperationsSentence) {
    struct Case {
        const char* name;
        std::string method;
        std::string route;
        FakeHttpResponse answer;
        std::function<std::string()> failure;
        std::string message;
    };
    StaffRoleDraft role{
        .tenantId = "t1", .name = "Desk", .description = std::nullopt, .permissions = {}, .isActive = true};
    const auto roleCall = [](std::function<void()> call) {
        return [call] { return failureOf<CloudStaffRoleException>(call); };
    };
    const auto accountCall = [](std::function<void()> call) {
        return [call] { return failureOf<CloudStaffAccountException>(call); };
    };
    const std::vector<Case> cases = {
        {"roles refused", "GET", "/staff-roles", FakeHttpResponse::json(403, R"({"message":"No access."})"),
         roleCall([&] { roles.getStaffRoles("t1"); }), "No access."},
        {"roles empty answer", "GET", "/staff-roles", FakeHttpResponse::text(200, ""),
         roleCall([&] { roles.getStaffRoles("t1"); }), "Unable to load staff roles."},
        {"role create without role", "POST", "/staff-roles", FakeHttpResponse::json(200, "{}"),
         roleCall([&] { roles.createStaffRole(role); }), "Unable to create staff role."},
        {"role create refused", "POST", "/staff-roles", FakeHttpResponse::json(422, R"({"message":"Name taken."})"),
         roleCall([&] { roles.createStaffRole(role); }), "Name taken."},
        {"role update without role", "PUT", "/staff-roles/r1", FakeHttpResponse::json(200, R"({"role":"r1"})"),
         roleCall([&] { roles.updateStaffRole("r1", role); }), "Unable to update staff role."},
        {"role delete refused", "DELETE", "/staff-roles/r1", FakeHttpResponse::json(409, R"({"message":"In use."})"),
         roleCall([&] { roles.deleteStaffRole("r1"); }), "In use."},
        {"role delete with no body", "DELETE", "/staff-roles/r2", FakeHttpResponse::text(204, ""),
         roleCall([&] { roles.deleteStaffRole("r2"); }), ""},
        {"accounts refused", "GET", "/staff-accounts",
         FakeHttpResponse::json(500, R"({"message":"Staff store down."})"),
         accountCall([&] { accounts.getStaffAccounts("t1"); }), "Staff store down."},
        {"accounts empty answer", "GET", "/staff-accounts", FakeHttpResponse::text(200, ""),
         accountCall([&] { accounts.getStaffAccounts("t1"); }), "Unable to load staff accounts."},
        {"save without account", "POST", "/staff-accounts", FakeHttpResponse::json(200, "{}"),
         accountCall([&] { accounts.createStaffAccount(draft(), "secret1"); }), "Unable to save staff account."},
        {"save refused", "POST", "/staff-accounts/s1", FakeHttpResponse::json(422, R"({"message":"Email taken."})"),
         accountCall([&] { accounts.updateStaffAccount("s1", draft()); }), "Email taken."},
        {"account delete refused", "DELETE", "/staff-accounts/s1",
         FakeHttpResponse::json(422, R"({"message":"Signed in before."})"),
         accountCall([&] { accounts.deleteStaffAccount("s1"); }), "Signed in before."},
        {"reset without account", "POST", "/staff-accounts/s1/reset-password", FakeHttpResponse::json(200, "{}"),
         accountCall([&] { accounts.resetPassword("s1", "n3w-pass"); }), "Unable to reset password."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.server.on(c.method, c.route, c.answer);
        EXPECT_EQ(c.failure(), c.message);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include "core/services/implementations/cloud/cloud_member_type_service.h"

#include <functional>

#include <gtest/gtest.h>

#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpResponse;

const char* const kTypeAnswer =
    R"({"member_type":{"id":"t1","tenant_id":"org-1","name":"Students","code":"STU","status":"inactive",
        "default_password_configured":true,"fields":[{"field_key":"roll","input_type":"dropdown"}]}})";

MemberType sampleType() {
    MemberType type;
    type.id = "t1";
    type.tenantId = "org-1";
    type.name = "Students";
    type.code = "STU";
    type.description = "Full-time";
    type.templateKey = "school_student";
    type.defaultPassword = "Welcome#1";
    type.displayOrder = 2;
    MemberTypeField field;
    field.fieldKey = "roll";
    field.label = "Roll";
    field.inputType = "dropdown";
    field.options = {"A", "B"};
    type.fields = {field};
    return type;
}

class CloudMemberTypeServiceTest : public ::testing::Test {
protected:
    // The exception the call throws; fails the test when it returns.
    template <typename Call>
    CloudMemberTypeException failureOf(Call&& call) {
        try {
            call();
        } catch (const CloudMemberTypeException& error) {
            return error;
        }
        ADD_FAILURE() << "the call did not throw";
        return CloudMemberTypeException("", std::nullopt, std::nullopt);
    }

    FakeCloudApi cloud;
    CloudMemberTypeService service{cloud.client()};
};

struct Operation {
    const char* name;
    std::string method;
    std::string path;  // as routed on the server
    std::string target;  // path and query as sent
    std::string body;  // "" for none
    std::string answer;
    // Calls the operation and describes what it returned.
    std::function<std::string(CloudMemberTypeService&)> call;
    std::string returned;
    std::string fallback;
};

std::vector<Operation> operations() {
    const std::string payload = sampleType().toJson().dump();
    return {
        {"list", "GET", "/member-types", "/member-types?tenant_id=org%201%26x", "",
         R"({"member_types":[{"id":"t1","name":"Students"},"noise",{"id":"t2"}]})",
         [](auto& s) {
             std::string out;
             for (const auto& type : s.getMemberTypes("org 1&x").memberTypes) out += type.id + ";";
             return out;
         },
         "t1;t2;", "Unable to load member types."},
        {"templates", "GET", "/member-type-templates", "/member-type-templates?tenant_id=org-1", "",
         R"({"templates":[{"key":"school_student","name":"Student","fields":[{"key":"roll"}]},{"name":"Blank"}]})",
         [](auto& s) {
             std::string out;
             for (const auto& t : s.getTemplates("org-1").templates) {
                 out += t.key + ":" + std::to_string(t.fields.size()) + ";";
             }
             return out;
         },
         "school_student:1;blank:0;", "Unable to load member type templates."},
        {"create", "POST", "/member-types", "/member-types", payload, kTypeAnswer,
         [](auto& s) {
             MemberType fresh = sampleType();
             fresh.id.clear();
             const auto type = s.createMemberType(fresh);
             return type.id + ":" + type.status + ":" + type.fields.at(0).inputType;
         },
         "t1:inactive:single_select", "Unable to create member type."},
        {"update", "PUT", "/member-types/t1", "/member-types/t1", payload, kTypeAnswer,
         [](auto& s) { return s.updateMemberType(sampleType()).name; }, "Students", "Unable to update member type."},
        {"status", "POST", "/member-types/t1/status", "/member-types/t1/status", R"({"status":"inactive"})",
         kTypeAnswer,
         [](auto& s) {
             // The type comes back as the server answers it.
             const auto type = s.updateMemberTypeStatus("inactive", "t1");
             return std::string(type.isActive() ? "active" : "inactive") +
                    (type.defaultPasswordConfigured ? ":configured" : "");
         },
         "inactive:configured", "Unable to update member type status."},
        {"delete", "DELETE", "/member-types/t1", "/member-types/t1", "", R"({"deleted":true})",
         [](auto& s) {
             s.deleteMemberType("t1");
             return std::string("deleted");
         },
         "deleted", "Unable to delete member type."},
    };
}

TEST_F(CloudMemberTypeServiceTest, EachOperationSendsItsRequestAndReadsTheAnswer) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path, FakeHttpResponse::json(200, op.answer));
        EXPECT_EQ(op.call(service), op.returned);
        const auto request = cloud.lastRequest();
        EXPECT_EQ(request.method, op.method);
        EXPECT_EQ(request.target, op.target);
        EXPECT_EQ(sentBody(cloud), op.body);
    }
}

TEST_F(CloudMemberTypeServiceTest, FailuresCarryTheServersMessageOrTheOperationsSentence) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path,
                        FakeHttpResponse::json(422, R"({"message":"Code already used.","error_code":"DUPLICATE"})"));
        auto error = failureOf([&] { op.call(service); });
        EXPECT_STREQ(error.what(), "Code already used.");
        EXPECT_EQ(error.errorCode(), "DUPLICATE");
        EXPECT_EQ(error.statusCode(), 422);

        // Without the server's words the client's own sentence for the status still wins over
        // the operation's.
        cloud.server.on(op.method, op.path, FakeHttpResponse::json(500, R"({"message":"  "})"));
        EXPECT_STREQ(failureOf([&] { op.call(service); }).what(), "Server error. Our team is working on it.");
    }
}

TEST_F(CloudMemberTypeServiceTest, ASuccessWithoutTheAnswerObjectIsAFailure) {
    // Every operation but delete needs an answer object; a missing or non-object member counts
    // as no answer.
    for (const auto& op : operations()) {
        if (op.method == "DELETE") continue;
        for (const char* answer : {"", "{}", R"({"member_type":"t1"})"}) {
            SCOPED_TRACE(std::string(op.name) + " " + answer);
            cloud.server.on(op.method, op.path, FakeHttpResponse::json(200, answer));
            if (op.method == "GET" && std::string(answer) != "") {
                // The lists read an absent list as empty.
                EXPECT_EQ(op.call(service), "");
                continue;
            }
            EXPECT_STREQ(failureOf([&] { op.call(service); }).what(), op.fallback.c_str());
        }
    }
}

TEST_F(CloudMemberTypeServiceTest, DeleteAcceptsAnySuccessStatus) {
    cloud.server.on("DELETE", "/member-types/t1", FakeHttpResponse::text(204, ""));
    EXPECT_NO_THROW(service.deleteMemberType("t1"));
    cloud.server.on("DELETE", "/member-types/t1", FakeHttpResponse::text(404, ""));
    EXPECT_FALSE(std::string(failureOf([&] { service.deleteMemberType("t1"); }).what()).empty());
}

TEST_F(CloudMemberTypeServiceTest, AnIdStaysOnePathSegment) {
    const std::string id = "../members/m1?force=1";
    const std::string encoded = "/member-types/..%2Fmembers%2Fm1%3Fforce%3D1";
    cloud.server.on("PUT", encoded, FakeHttpResponse::json(200, kTypeAnswer));
    cloud.server.on("POST", encoded + "/status", FakeHttpResponse::json(200, kTypeAnswer));
    cloud.server.on("DELETE", encoded, FakeHttpResponse::json(200, "{}"));
    MemberType type = sampleType();
    type.id = id;
    service.updateMemberType(type);
    EXPECT_EQ(cloud.lastRequest().target, encoded);
    service.updateMemberTypeStatus("active", id);
    EXPECT_EQ(cloud.lastRequest().target, encoded + "/status");
    service.deleteMemberType(id);
    EXPECT_EQ(cloud.lastRequest().target, encoded);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

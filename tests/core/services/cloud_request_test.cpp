#include "core/services/implementations/cloud/cloud_request.h"

#include "core/services/implementations/cloud/cloud_library_scope.h"
#include "core/services/implementations/cloud/cloud_map_answer.h"

#include <gtest/gtest.h>

namespace shelvora::cloud {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(CloudRequest, PathSegmentsAndQueryValuesAreEncoded) {
    EXPECT_EQ(CloudPath("/members").segment("a/../b c").literal("/renew").str(), "/members/a%2F..%2Fb%20c/renew");
    CloudQuery query;
    query.add("tenant_id", "t&1").optional("library_id", std::nullopt).nonBlank("search", std::string("  ")).number("page", 2);
    EXPECT_EQ(query.str(), "?tenant_id=t%261&page=2");
    EXPECT_EQ(CloudQuery().appendTo("/x"), "/x");
}

TEST(CloudRequest, FailuresCarryTheServerMessageOrTheFixedSentence) {
    ServiceResult<int> failed{.success = false, .message = "Member not found.", .errorCode = "not_found", .statusCode = 404};
    try {
        requireData(failed, "Unable to load member.");
        FAIL();
    } catch (const CloudServiceError& error) {
        EXPECT_STREQ(error.what(), "Member not found.");
        EXPECT_EQ(error.errorCode(), "not_found");
        EXPECT_EQ(error.statusCode(), 404);
    }
    ServiceResult<int> blank{.success = false, .message = "  "};
    EXPECT_THROW(
        {
            try {
                requireSuccess(blank, "Unable to load member.");
            } catch (const CloudServiceError& error) {
                EXPECT_STREQ(error.what(), "Unable to load member.");
                throw;
            }
        },
        CloudServiceError);
    EXPECT_EQ(requireData(ServiceResult<int>{.success = true, .data = 7}, "x"), 7);
    // Success without data is still a failure for an operation that needs data.
    EXPECT_THROW(requireData(ServiceResult<int>{.success = true}, "Unable to load member."), CloudServiceError);
}

// A service's own error type keeps the message, code and status of the failed result.
class CloudRequestTestError : public CloudServiceError {
public:
    using CloudServiceError::CloudServiceError;
};

TEST(CloudRequest, ServiceErrorsAndObjectMembers) {
    ServiceResult<int> failed{.success = false, .message = "Gone.", .errorCode = "gone", .statusCode = 410};
    try {
        requireData<CloudRequestTestError>(failed, "Unable to load.");
        FAIL();
    } catch (const CloudRequestTestError& error) {
        EXPECT_STREQ(error.what(), "Gone.");
        EXPECT_EQ(error.errorCode(), "gone");
        EXPECT_EQ(error.statusCode(), 410);
    }
    EXPECT_THROW(requireSuccess<CloudRequestTestError>(ServiceResult<int>{.success = false}, "x"),
                 CloudRequestTestError);

    const auto answer = nlohmann::ordered_json::parse(R"({"list":{"id":1},"items":[1]})");
    EXPECT_EQ(requireObjectMember<CloudRequestTestError>(answer, "list", "x")["id"], 1);
    for (const char* key : {"items", "missing"}) {
        try {
            requireObjectMember<CloudRequestTestError>(answer, key, "Unable to create card list.");
            FAIL() << key;
        } catch (const CloudRequestTestError& error) {
            EXPECT_STREQ(error.what(), "Unable to create card list.");
            EXPECT_FALSE(error.statusCode());
        }
    }
}

TEST(CloudRequest, TenantAndLibraryScope) {
    EXPECT_EQ(tenantQuery(""), "?tenant_id=");
    EXPECT_EQ(tenantQuery("a b"), "?tenant_id=a%20b");
    EXPECT_EQ(withTenant(nlohmann::ordered_json::array(), "t1").dump(), R"({"tenant_id":"t1"})");
    EXPECT_EQ(withTenant(nlohmann::ordered_json{{"tenant_id", "x"}, {"a", 1}}, "t1").dump(),
              R"({"tenant_id":"t1","a":1})");
    // A read's query skips empty values, encodes a blank as "+", and always joins with "?".
    EXPECT_EQ(libraryScopeQuery("t 1", "").add("q", std::nullopt).number("limit", 20).appendTo("/visitors"),
              "/visitors?tenant_id=t+1&limit=20");
    EXPECT_EQ(LibraryReadQuery().appendTo("/rooms"), "/rooms?");
    EXPECT_EQ(libraryScopeBody("t", "l").dump(), R"({"tenant_id":"t","library_id":"l"})");
    EXPECT_EQ(trimmed(" \t id\r\n"), "id");
    EXPECT_EQ(trimmed("\v id"), "\v id");  // only blanks, tabs and line breaks
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::cloud

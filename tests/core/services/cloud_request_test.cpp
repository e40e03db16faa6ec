#include "core/services/implementations/cloud/cloud_request.h"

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

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::cloud

#include <gtest/gtest.h>

#include "core/models/member_service_request.h"
#include "core/models/pending_registration.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

TEST(PendingRegistrationModelTest, SettingsAreAlwaysNormalized) {
    struct Case {
        const char* input;
        const char* output;
    };
    for (const Case& c : std::vector<Case>{
             {"null", R"({"custom_settings":{},"section_visibility":{}})"},
             {R"([1,2])", R"({"custom_settings":{},"section_visibility":{}})"},
             {R"({"custom_settings":"x","section_visibility":{"hours":true},"public_message":"Hi"})",
              R"({"custom_settings":{},"section_visibility":{"hours":true},"public_message":"Hi"})"},
         }) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(normalizePendingRegistrationSettings(Json::parse(c.input)).dump(), c.output);
    }
}

TEST(PendingRegistrationModelTest, ListResultSkipsNonMapsAndRefusesNonLists) {
    const auto empty = PendingRegistrationListResult::fromJson(Json::object());
    EXPECT_TRUE(empty.registrations.empty());
    EXPECT_TRUE(empty.libraries.empty());
    EXPECT_EQ(empty.settings.dump(), R"({"custom_settings":{},"section_visibility":{}})");

    const auto read = PendingRegistrationListResult::fromJson(
        Json::parse(R"({"pending_registrations":[{"id":"p1"},"x",null],"libraries":[1,{"id":"lib"}]})"));
    EXPECT_EQ(read.registrations.size(), 1u);
    ASSERT_EQ(read.libraries.size(), 1u);
    EXPECT_EQ(read.libraries[0].id, "lib");

    for (const char* key : {"pending_registrations", "member_types", "membership_plans", "libraries"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(PendingRegistrationListResult::fromJson(Json{{key, "x"}}), std::invalid_argument);
    }
}

TEST(MemberServiceRequestPageTest, ReadsItemsAndPagination) {
    struct Case {
        const char* answer;
        size_t items;
        long long total, page, lastPage;
    };
    for (const Case& c : std::vector<Case>{
             {R"({})", 0, 0, 1, 1},
             {R"({"items":[{"id":1},"x"],"pagination":{"total":41,"page":3,"lastPage":3}})", 1, 41, 3, 3},
             {R"({"items":null,"pagination":{"total":7.0}})", 0, 7, 1, 1},
         }) {
        SCOPED_TRACE(c.answer);
        const auto page = MemberServiceRequestPage::fromJson(Json::parse(c.answer));
        EXPECT_EQ(page.items.size(), c.items);
        EXPECT_EQ(page.total, c.total);
        EXPECT_EQ(page.page, c.page);
        EXPECT_EQ(page.lastPage, c.lastPage);
    }
    for (const char* bad : {R"({"items":{}})", R"({"pagination":{"page":"2"}})", R"({"pagination":{"lastPage":true}})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(MemberServiceRequestPage::fromJson(Json::parse(bad)), std::invalid_argument);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include <gtest/gtest.h>

#include "core/domain/library_cards/card_binding.h"
#include "features/library_cards/domain/card_starters.h"
#include "features/library_cards/domain/preview_sample_refresh.h"
#include "support/stub_library_card_service.h"

namespace shelvora::library_cards {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(PreviewSampleRefresh, AsksForTheTemplatesKeysAndReturnsTheNewData) {
    testing::StubLibraryCardService service;
    service.sampleData = {{"fields", {{"member_name", {{"ideal", "A"}}}}}, {"member_count", 3}};
    CardTemplate custom = CardTemplate::userDefined("c", "C");
    CardElement roll = CardElement::forType("r", "data_field");
    roll.value = "{{roll_number}}";
    custom.elements = makeCardElements({roll});

    const auto result = refreshPreviewSampleData(service, {starterCardTemplates().front(), custom}, "", AppLanguage::English);
    ASSERT_TRUE(result.success);
    EXPECT_EQ(result.data, service.sampleData);
    EXPECT_EQ(result.message, "Preview sample data refreshed.");
    ASSERT_EQ(service.refreshRequests.size(), 1u);
    EXPECT_EQ(service.refreshRequests[0].second, "local-organization");
    const auto& fields = service.refreshRequests[0].first;
    EXPECT_TRUE(std::equal(baseBindingKeys().begin(), baseBindingKeys().end(), fields.begin()));
    EXPECT_EQ(fields.back(), "roll_number");

    refreshPreviewSampleData(service, {}, "org-7", AppLanguage::English);
    EXPECT_EQ(service.refreshRequests[1].second, "org-7");
    EXPECT_EQ(service.refreshRequests[1].first, baseBindingKeys());
}

TEST(PreviewSampleRefresh, AFailureCarriesTheNoticeAndNoData) {
    testing::StubLibraryCardService service;
    service.failRefresh = true;
    const auto result = refreshPreviewSampleData(service, {}, "org", AppLanguage::English);
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.data.has_value());
    EXPECT_EQ(result.message, "Unable to refresh preview sample data.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::library_cards

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/library_cards/card_store_fixture.h"
#include "core/services/implementations/sqlite/sqlite_library_card_service.h"
#include "features/library_cards/domain/card_starters.h"
#include "core/domain/library_cards/preview_sample.h"
#include "features/library_cards/domain/preview_sample_refresh.h"

namespace shelvora::library_cards {
namespace SHELVORA_UNIT_ID {
namespace {

// Templates and sample data through the local card service and back, as the page keeps them.
class CardTemplateStoreTest : public testing::CardStoreTest {
protected:
    SqliteLibraryCardService service{store()};

    CardTemplate savedAndReadBack(const CardTemplate& cardTemplate, const std::optional<std::string>& id = std::nullopt) {
        const Json saved = service.saveTemplate(cardTemplate.toMap(), id, kOrg);
        for (const auto& record : service.getTemplates(kOrg)) {
            if (record["id"] == saved["id"]) return CardTemplate::fromMap(record);
        }
        ADD_FAILURE() << "saved template not listed";
        return cardTemplate;
    }
};

TEST_F(CardTemplateStoreTest, ASavedTemplateReadsBackAsDesigned) {
    CardTemplate design = starterCardTemplates()[1].copyAsUserDefined("", "Our portrait card");
    std::vector<CardElement> front = *design.elements;
    front[5] = front[5].copyWith({.x = 44.123456789, .fontWeight = 600, .padding = CardPadding{2.5, 1, 0, 3}});
    CardElement framed = CardElement::forType("frame", "shape");
    framed.borderWidth = 1.25;
    framed.opacity = 0.4;
    front.push_back(framed);
    design = design.copyWith({.elements = makeCardElements(front), .backElements = makeCardElements()});

    const CardTemplate read = savedAndReadBack(design);
    EXPECT_TRUE(read.isPersisted);
    EXPECT_FALSE(read.isProtected);
    EXPECT_EQ(read.name, "Our portrait card");
    EXPECT_EQ(read.cardWidthCm, 5.4);
    EXPECT_EQ(read.backgroundColor, design.backgroundColor);
    ASSERT_EQ(read.elements->size(), front.size());
    for (std::size_t i = 0; i < front.size(); ++i) {
        SCOPED_TRACE(front[i].id);
        CardElement expected = front[i];
        expected.borderEnabled = expected.borderWidth > 0;
        EXPECT_EQ(read.elements->at(i), expected);
    }
    // The librarian cleared the back: it stays cleared.
    EXPECT_TRUE(read.backElements->empty());

    // Saved again under its id, the record is updated, not copied.
    const CardTemplate renamed = savedAndReadBack(read.copyWith({.name = "Renamed"}), read.id);
    EXPECT_EQ(renamed.id, read.id);
    EXPECT_EQ(service.getTemplates(kOrg).size(), 1u);
    EXPECT_EQ(mergeStarterTemplateFallback({renamed}).size(), 8u);
}

TEST_F(CardTemplateStoreTest, FetchMemberDataSamplesTheMembersForThePreview) {
    addMember({.id = "m1", .name = "Al Noor", .cardNumber = "C-1", .profileImage = {}});
    addMember({.id = "m2", .name = "Bea Longer Name", .cardNumber = "C-22", .profileImage = {}});
    const auto result =
        refreshPreviewSampleData(service, starterCardTemplates(), kOrg, AppLanguage::English);
    ASSERT_TRUE(result.success) << result.message.value_or("");
    const PreviewSample longest = PreviewSample::forMode(PreviewDataMode::Maximum, {}, *result.data, {});
    EXPECT_EQ(longest.memberName, "Bea Longer Name");
    EXPECT_EQ(resolvePreviewBinding("{{library_card_number}}", longest), "C-22");
    const PreviewSample shortest = PreviewSample::forMode(PreviewDataMode::Minimum, {}, *result.data, {});
    EXPECT_EQ(shortest.memberName, "Al Noor");
    EXPECT_EQ(service.getSettings(kOrg)["preview_sample_data"], *result.data);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::library_cards

#include "features/library_cards/presentation/card_print_presets_resource.h"

#include <gtest/gtest.h>

#include "features/library_cards/domain/card_print_presets.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(CardPrintPresetsResourceTest, TheShippedCatalogueHoldsExactlyTheBuiltInLists) {
    const auto text = library_cards::readCardPrintPresetCatalog();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, library_cards::cardPrintPresetCatalogJson(library_cards::builtInCardPrintPresets()).dump(2) + "\n");
    const auto presets = library_cards::parseCardPrintPresetCatalog(*text);
    EXPECT_EQ(presets.mediaPresets.size(), 11u);
    EXPECT_EQ(presets.calibrationPresets.size(), 7u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

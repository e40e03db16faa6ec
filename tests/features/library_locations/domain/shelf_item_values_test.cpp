#include <gtest/gtest.h>

#include "features/library_locations/domain/shelf_item_values.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using namespace shelf_items;

TEST(ShelfItemValues, DisplayValuesOfTheTableAndExport) {
    struct Case {
        Json item;
        const char* key;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {{{"status", "checked_out"}}, "status", "Issued"},
        {{{"status", "issued"}}, "status", "Issued"},
        {{{"status", " lost "}}, "status", "Lost"},
        {{{"status", "Available"}}, "status", "Available"},
        {{{"status", "on_hold"}}, "status", "on_hold"},
        {{{"status", "  "}}, "status", "N/A"},
        {{{"materialType", "audiobook"}}, "materialType", "Audio Book"},
        {{{"materialType", "globe"}}, "materialType", "globe"},
        {Json::object(), "materialType", "N/A"},
        {{{"accessionNumber", "ACC-7"}, {"barcode", "B1"}}, "accessionNumber", "ACC-7"},
        {{{"accessionNumber", ""}, {"barcode", "B1"}}, "accessionNumber", "B1"},
        {{{"accessionNumber", " "}, {"barcode", "  "}}, "accessionNumber", "N/A"},
        {{{"category", nullptr}}, "category", "N/A"},
        {{{"title", "  Gitanjali "}}, "title", "Gitanjali"},
    };
    for (const auto& c : cases) EXPECT_EQ(shelfItemValue(c.item, c.key, AppLanguage::English), c.shown) << c.item.dump();
    EXPECT_EQ(shelfItemValue({{"status", "checked_out"}}, "status", AppLanguage::Arabic), "معار");
}

TEST(ShelfItemValues, CoverSourceIsTheFirstNonBlankField) {
    EXPECT_EQ(shelfItemCoverSource({{"imageUrl", " "}, {"coverUrl", ""}, {"coverImageUrl", " https://x/c.png "}}),
              "https://x/c.png");
    EXPECT_EQ(shelfItemCoverSource({{"imageUrl", "a.png"}, {"cover_image_url", "b.png"}}), "a.png");
    EXPECT_EQ(shelfItemCoverSource(Json::object()), "");
}

TEST(ShelfItemValues, FileNamesAndTitle) {
    EXPECT_EQ(shelfItemsFileName("A/1 (east)", "csv"), "shelf-items-A-1-east.csv");
    EXPECT_EQ(shelfItemsFileName("  R_2-b  ", "pdf"), "shelf-items-R_2-b.pdf");
    EXPECT_EQ(shelfItemsFileName("#/*", "csv"), "shelf-items-shelf.csv");
    EXPECT_EQ(shelfItemsFileName("--x--", "csv"), "shelf-items-x.csv");
    EXPECT_EQ(shelfItemsTitle("A-1", "", AppLanguage::English), "View Items - A-1");
    EXPECT_EQ(shelfItemsTitle("A-1", "East wall", AppLanguage::English), "View Items - A-1 / East wall");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

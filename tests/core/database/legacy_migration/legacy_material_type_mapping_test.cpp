#include "core/database/legacy_migration/legacy_material_type_mapping.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using legacy_migration::LegacyMaterialTypeMapping;

TEST(LegacyMaterialTypeMapping, WholeWordsOfTheNameChooseTheMaterialType) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "book"},
        {"Daily", "newspaper"},
        {"Daily Star", "newspaper"},
        {"News-Paper", "newspaper"},
        {"Research JOURNAL", "journal"},
        {"periodical", "journal"},
        {"Periodicals", "book"},
        {"Magazines", "book"},
        {"magazine", "magazine"},
        {"DVD", "dvd"},
        {"video  disc", "dvd"},
        {"CD-ROM", "audio"},
        {"Audio_Disc", "audio"},
        {"E-Book", "book"},
        {"Dailyness", "book"},
        {"\xe0\xa6\xac\xe0\xa6\x87", "book"},
        {"legacy_magazine", "magazine"},
    };
    for (const auto& [name, key] : cases) EXPECT_EQ(LegacyMaterialTypeMapping::keyFor(name), key) << name;
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

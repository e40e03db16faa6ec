#include "core/database/legacy_migration/legacy_copy_directory.h"

#include <gtest/gtest.h>

#include "core/database/legacy_migration/legacy_source_readers.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace legacy_migration;

TEST(LegacyCopyDirectory, RunIdsComeBackAsWrittenAndTheFirstCopyOfAnAccessionStays) {
    const std::string copy = legacyId("fingerprint", "copy", "1");
    const std::string catalog = legacyId("fingerprint", "library-catalog", "isbn:9780306406157");
    LegacyCopyDirectory directory;
    EXPECT_TRUE(directory.add("ACC001", copy, catalog));
    EXPECT_FALSE(directory.add("ACC001", legacyId("fingerprint", "copy", "2"), catalog));
    const auto found = directory.find("ACC001");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->copyId, copy);
    EXPECT_EQ(found->libraryCatalogId, catalog);
    EXPECT_FALSE(directory.find("ACC002"));
    EXPECT_EQ(directory.size(), 1u);
}

TEST(LegacyCopyDirectory, IdsOfAnotherFormAreKeptAsWritten) {
    // Upper-case digits, a short id, a blank catalogue and a long accession: none may be
    // altered by the packed form.
    const std::string longAccession(200, 'A');
    const std::vector<std::pair<std::string, std::string>> cases{
        {"lm_ABCDEF0123456789abcdef012345", "lm_0123456789abcdef0123456789ab"},
        {"copy-a", "lc-a"},
        {"lm_0123456789abcdef0123456789ab", ""},
    };
    LegacyCopyDirectory directory;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_TRUE(directory.add(longAccession + std::to_string(i), cases[i].first, cases[i].second));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto found = directory.find(longAccession + std::to_string(i));
        ASSERT_TRUE(found) << i;
        EXPECT_EQ(found->copyId, cases[i].first) << i;
        EXPECT_EQ(found->libraryCatalogId, cases[i].second) << i;
    }
    EXPECT_TRUE(directory.contains(longAccession + "1"));
    EXPECT_FALSE(directory.add(longAccession + "1", "x", "y"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

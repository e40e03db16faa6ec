#include "core/localization/legacy_migration_finding_texts.h"

#include <gtest/gtest.h>

#include <set>

#include "support/legacy_database_fixture.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace legacy_migration;
using testing::LegacyDatabaseFixture;

std::optional<long long> countOf(const LegacyMigrationMessage& message) {
    const auto found = message.details.find("count");
    if (found == message.details.end()) return std::nullopt;
    return found->get<long long>();
}

bool holdsLatinLetter(const std::string& text) {
    for (const char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    }
    return false;
}

// Every finding the analysis writes, from files that raise each of them (two of each counted
// one): the English rendering is the stored sentence, and Bengali and Arabic read with no Latin
// letter and keep the count.
TEST(LegacyMigrationFindingTexts, EveryFindingOfTheAnalysisReadsInEachLanguageAndEnglishAsStored) {
    testing::TemporaryDirectory folder;
    {
        LegacyDatabaseFixture db(folder.path() / "counted.sqlite");
        db.coreTables().itemTable(LegacyDatabaseFixture::ImageColumn::imagePath).historyTables();
        db.borrower("B1", "Amina");
        db.item("A1", "One").item(" A1 ", "One again").item("A2", "Two").item("A2", "Two again");
        db.item("", "No accession").item("", " ").item("A5", "");
        db.issue("B8", "A1").issue("B9", "A1").issue("B1", "ZZ").issue("B1", "YY");
    }
    {
        LegacyDatabaseFixture db(folder.path() / "unknown.sqlite");
        db.table("borrowerDetails", {"brrId", "brrName"}).table("issuedItem", {"brrId"});
    }
    {
        LegacyDatabaseFixture db(folder.path() / "partial.sqlite");
        db.coreTables();
    }
    {
        LegacyDatabaseFixture db(folder.path() / "norowid.sqlite");
        db.table("borrowerDetails", {"brrId", "brrName"}, true)
            .table("borrowerSettings", {"catName"})
            .table("issuedItem", {"brrId", "itemAccession"})
            .table("generalSettings", {"libraryName"})
            .table("userActivity", {"id", "what"}, true);
        db.itemTable(LegacyDatabaseFixture::ImageColumn::itemImage);
    }
    std::set<std::string> seen;
    for (const char* name : {"counted.sqlite", "unknown.sqlite", "partial.sqlite", "norowid.sqlite"}) {
        for (const auto& message : LegacyDatabaseFixture::analyzeCopy(folder.path() / name).messages) {
            SCOPED_TRACE(message.code);
            seen.insert(message.code);
            const auto count = countOf(message);
            if (count) EXPECT_EQ(*count, 2);
            EXPECT_EQ(legacyMigrationFindingText(AppLanguage::English, message.code, count), message.message);
            for (const auto language : {AppLanguage::Bengali, AppLanguage::Arabic}) {
                const auto sentence = legacyMigrationFindingText(language, message.code, count);
                ASSERT_TRUE(sentence.has_value());
                EXPECT_FALSE(holdsLatinLetter(*sentence)) << *sentence;
                if (count) EXPECT_NE(sentence->find('2'), std::string::npos) << *sentence;
            }
        }
    }
    EXPECT_EQ(seen, (std::set<std::string>{"legacy_duplicate_accessions", "legacy_blank_accessions",
                                           "legacy_blank_titles", "legacy_orphan_circulation_members",
                                           "legacy_orphan_circulation_items", "legacy_schema_unknown",
                                           "legacy_item_table_missing", "legacy_table_without_rowid",
                                           "legacy_auxiliary_table_without_rowid"}));
}

TEST(LegacyMigrationFindingTexts, OneIsSingularAndAnUnknownOrUncountedFindingKeepsItsStoredSentence) {
    EXPECT_EQ(legacyMigrationFindingText(AppLanguage::English, "legacy_blank_titles", 1),
              "1 physical item has no title and will use a clearly marked fallback catalogue record.");
    EXPECT_EQ(legacyMigrationFindingText(AppLanguage::English, "legacy_schema_required_columns_missing", std::nullopt),
              "This database resembles a supported model but required structural fields are missing. No data was "
              "changed.");
    EXPECT_EQ(legacyMigrationFindingText(AppLanguage::Arabic, "legacy_blank_titles", std::nullopt), std::nullopt);
    EXPECT_EQ(legacyMigrationFindingText(AppLanguage::Bengali, "legacy_something_new", 3), std::nullopt);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

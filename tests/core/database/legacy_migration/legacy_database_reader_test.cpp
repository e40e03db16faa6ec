#include "core/database/legacy_migration/legacy_database_reader.h"

#include <fstream>

#include <gtest/gtest.h>

#include "support/legacy_database_fixture.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace legacy_migration;
using testing::LegacyDatabaseFixture;
using Image = LegacyDatabaseFixture::ImageColumn;

std::vector<std::string> codesOf(const LegacyMigrationSession& session) {
    std::vector<std::string> codes;
    for (const auto& message : session.messages) codes.push_back(message.code);
    return codes;
}

TEST(LegacyDatabaseReader, FamilyDetection) {
    using Columns = std::map<std::string, std::vector<std::string>>;
    const std::vector<std::string> core{"borrowerDetails", "borrowerSettings", "generalSettings", "issuedItem"};
    const auto with = [&](std::vector<std::string> extra) {
        auto tables = core;
        tables.insert(tables.end(), extra.begin(), extra.end());
        return tables;
    };
    struct Case {
        std::vector<std::string> tables;
        std::vector<std::string> itemColumns;
        LegacySchemaFamily expected;
    };
    const std::vector<Case> cases{
        {{"borrowerDetails", "borrowerSettings", "issuedItem", "itemDetails"}, {"imagePath"}, LegacySchemaFamily::unknown},
        {core, {}, LegacySchemaFamily::partialNoItems},
        {with({"itemDetails", "recieptSetting"}), {"imagePath"}, LegacySchemaFamily::receiptPath},
        {with({"itemDetails", "reportSetting"}), {"imagePath", "itemImage"}, LegacySchemaFamily::receiptReport},
        {with({"itemDetails", "recieptSetting"}), {"itemImage"}, LegacySchemaFamily::receiptReport},
        {with({"itemDetails", "reportSetting"}), {"imagePath"}, LegacySchemaFamily::coreImagePath},
        {with({"itemDetails"}), {"itemImage"}, LegacySchemaFamily::coreImageText},
        {with({"itemDetails"}), {"itemTitle"}, LegacySchemaFamily::unknown},
        {with({"ItemDetails"}), {"imagePath"}, LegacySchemaFamily::partialNoItems},  // names are exact
    };
    for (const auto& test : cases) {
        Columns columns{{"itemDetails", test.itemColumns}};
        EXPECT_EQ(LegacyDatabaseReader::detectFamily(test.tables, columns), test.expected)
            << familyKey(test.expected);
    }
}

TEST(LegacyDatabaseReader, RequiredColumns) {
    std::map<std::string, std::vector<std::string>> columns{
        {"borrowerDetails", {"brrId"}}, {"issuedItem", {"brrId", "itemAccn"}}, {"itemDetails", {"itemTitle"}}};
    EXPECT_EQ(LegacyDatabaseReader::missingRequiredColumns(LegacySchemaFamily::coreImagePath, {}, columns),
              (std::vector<std::string>{"borrowerDetails.brrName", "borrowerSettings.catName", "itemDetails.itemAccession"}));
    columns["issuedItem"] = {"brrId"};
    EXPECT_EQ(LegacyDatabaseReader::missingRequiredColumns(LegacySchemaFamily::partialNoItems, {}, columns),
              (std::vector<std::string>{"borrowerDetails.brrName", "borrowerSettings.catName",
                                        "issuedItem.itemAccession/itemAccn"}));
}

TEST(LegacyDatabaseReader, ASampleFileIsRecognisedCountedAndWarnedAbout) {
    testing::TemporaryDirectory folder;
    const auto file = folder.path() / "copy.sqlite";
    {
        LegacyDatabaseFixture db(file);
        db.coreTables().itemTable(Image::imagePath).historyTables();
        db.borrower("B1", "Amina").borrower(" B2 ", "Rafiq");
        db.item("A1", "One").item(" A1 ", "One again").item("", "No accession").item("A3", "  ");
        db.execute("INSERT INTO itemDetails (itemTitle) VALUES ('Null accession')");
        db.issue("B2", "A1").issue("B9", "A1").issue("B1", "ZZ").issue("", "");
    }
    const auto session = LegacyDatabaseFixture::analyzeCopy(file);
    EXPECT_EQ(session.family, LegacySchemaFamily::coreImagePath);
    EXPECT_TRUE(session.canMigrate());
    EXPECT_EQ(session.counts.at("itemDetails"), 5);
    EXPECT_EQ(session.counts.at("issuedItem"), 4);
    EXPECT_EQ(session.counts.at("paymentDetails"), 0);
    EXPECT_EQ(session.schemaFingerprint.size(), 16u);
    EXPECT_EQ(session.generalSettings["libraryName"], "Old Town Library");
    EXPECT_FALSE(session.generalSettings.contains("__legacy_rowid__"));
    std::map<std::string, std::int64_t> counts;
    for (const auto& message : session.messages) counts[message.code] = message.details["count"].get<std::int64_t>();
    EXPECT_EQ(counts, (std::map<std::string, std::int64_t>{{"legacy_duplicate_accessions", 1},
                                                           {"legacy_blank_accessions", 2},
                                                           {"legacy_blank_titles", 1},
                                                           {"legacy_orphan_circulation_members", 1},
                                                           {"legacy_orphan_circulation_items", 1}}));
    const auto& first = session.messages.front();
    EXPECT_EQ(first.message, "1 duplicate accession groups require deterministic preservation.");
    EXPECT_EQ(first.id, LegacyMigrationMessage::makeId("run-1", first.code, first.details));
}

TEST(LegacyDatabaseReader, StructuralFindings) {
    testing::TemporaryDirectory folder;
    {
        LegacyDatabaseFixture db(folder.path() / "unknown.sqlite");
        db.table("borrowerDetails", {"brrId", "brrName"}).table("issuedItem", {"brrId"});
        db.itemTable().item("", "");
    }
    const auto unknown = LegacyDatabaseFixture::analyzeCopy(folder.path() / "unknown.sqlite");
    EXPECT_EQ(unknown.family, LegacySchemaFamily::unknown);
    EXPECT_EQ(codesOf(unknown), (std::vector<std::string>{"legacy_schema_unknown"}));  // no data warnings
    EXPECT_EQ(unknown.messages[0].severity, LegacyMigrationSeverity::fatal);

    {
        LegacyDatabaseFixture db(folder.path() / "partial.sqlite");
        db.coreTables();
    }
    const auto partial = LegacyDatabaseFixture::analyzeCopy(folder.path() / "partial.sqlite");
    EXPECT_EQ(partial.family, LegacySchemaFamily::partialNoItems);
    EXPECT_EQ(codesOf(partial), (std::vector<std::string>{"legacy_item_table_missing"}));
    EXPECT_TRUE(partial.canMigrate());

    {
        LegacyDatabaseFixture db(folder.path() / "norowid.sqlite");
        db.table("borrowerDetails", {"brrId", "brrName"}, true)
            .table("borrowerSettings", {"catName"})
            .table("issuedItem", {"brrId", "itemAccession"})
            .table("generalSettings", {"libraryName"}, true)
            .table("userActivity", {"id", "what"}, true);
        db.itemTable(Image::itemImage);
    }
    const auto noRowId = LegacyDatabaseFixture::analyzeCopy(folder.path() / "norowid.sqlite");
    EXPECT_FALSE(noRowId.canMigrate());
    ASSERT_EQ(codesOf(noRowId), (std::vector<std::string>{"legacy_table_without_rowid",
                                                          "legacy_auxiliary_table_without_rowid"}));
    EXPECT_EQ(noRowId.messages[0].details["tables"], Json::parse(R"(["borrowerDetails","generalSettings"])"));
    EXPECT_EQ(noRowId.messages[1].details["tables"], Json::parse(R"(["userActivity"])"));
}

TEST(LegacyDatabaseReader, TheHostileFileEndsInFindingsAndTheCopyIsNotWritten) {
    testing::TemporaryDirectory folder;
    const auto file = folder.path() / "hostile.sqlite";
    LegacyDatabaseFixture::writeHostile(file, 8 * 1024 * 1024);
    const auto before = std::filesystem::last_write_time(file);
    const auto size = std::filesystem::file_size(file);
    const auto session = LegacyDatabaseFixture::analyzeCopy(file);
    EXPECT_EQ(session.family, LegacySchemaFamily::coreImagePath);
    EXPECT_TRUE(session.hasTable("odd\"table"));
    EXPECT_EQ(session.columns.at("odd\"table").front(), "we\"ird");
    EXPECT_EQ(session.counts.at("odd\"table"), 1);
    EXPECT_NE(std::find(codesOf(session).begin(), codesOf(session).end(), "legacy_auxiliary_table_without_rowid"),
              codesOf(session).end());
    EXPECT_NO_THROW((void)session.publicSummary().dump());
    EXPECT_NO_THROW(LegacyDatabaseReader().validateIntegrity(file.string()));
    EXPECT_EQ(std::filesystem::last_write_time(file), before);
    EXPECT_EQ(std::filesystem::file_size(file), size);
}

TEST(LegacyDatabaseReader, ADamagedCopyFailsValidation) {
    testing::TemporaryDirectory folder;
    const auto file = folder.path() / "damaged.sqlite";
    {
        LegacyDatabaseFixture db(file);
        db.coreTables();
        db.execute("BEGIN");
        for (int i = 0; i < 400; ++i) db.borrower("B" + std::to_string(i), std::string(200, 'n'));
        db.execute("COMMIT");
    }
    {
        std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
        bytes.seekp(4096 * 3);
        const std::string junk(4096, '\x5a');
        bytes.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    EXPECT_ANY_THROW(LegacyDatabaseFixture::analyzeCopy(file));
    try {
        LegacyDatabaseReader().validateIntegrity(file.string());
        FAIL();
    } catch (const std::exception& error) {
        EXPECT_FALSE(std::string(error.what()).empty());
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

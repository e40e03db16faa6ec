#include "core/database/legacy_migration/legacy_migration_models.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace legacy_migration;
using Area = LegacyMigrationArea;

TEST(LegacyMigrationModels, AFatalMessageForbidsMigrationWarningsAndErrorsDoNot) {
    LegacyMigrationSession session;
    session.family = LegacySchemaFamily::coreImagePath;
    session.messages.push_back({"a", LegacyMigrationSeverity::warning, "w", "", {}, {}, Json::object()});
    session.messages.push_back({"b", LegacyMigrationSeverity::error, "e", "", {}, {}, Json::object()});
    EXPECT_TRUE(session.canMigrate());
    session.messages.push_back({"c", LegacyMigrationSeverity::fatal, "f", "", {}, {}, Json::object()});
    EXPECT_FALSE(session.canMigrate());
    session.messages.clear();
    session.family = LegacySchemaFamily::unknown;
    EXPECT_FALSE(session.canMigrate());
}

TEST(LegacyMigrationModels, SelectionsNeedTheirRequiredAreas) {
    const std::vector<std::pair<std::set<Area>, bool>> cases{
        {{}, false},
        {{Area::circulation}, false},
        {{Area::circulation, Area::members, Area::collection}, true},
        {{Area::payments}, false},
        {{Area::payments, Area::members}, true},
        {{Area::coverImages, Area::members}, false},
        {{Area::profileImages, Area::members}, true},
    };
    for (const auto& [areas, valid] : cases) {
        EXPECT_EQ(LegacyMigrationSelection{areas}.isValid(), valid) << areas.size();
    }
    const LegacyMigrationSelection photos{{Area::profileImages, Area::members}};
    EXPECT_EQ(photos.keys(), (std::vector<std::string>{"members", "profile_images"}));
}

TEST(LegacyMigrationModels, MediaArchivesProgressAndPreviewFigures) {
    EXPECT_TRUE((LegacyMigrationMediaArchives{std::string("   "), std::nullopt}.isEmpty()));
    EXPECT_FALSE((LegacyMigrationMediaArchives{std::nullopt, std::string("photos.zip")}.isEmpty()));

    EXPECT_EQ((LegacyMigrationProgress{"s", 3, 0, ""}.fraction()), 0.0);
    EXPECT_EQ((LegacyMigrationProgress{"s", 5, 4, ""}.fraction()), 1.0);
    EXPECT_EQ((LegacyMigrationProgress{"s", 1, 4, ""}.fraction()), 0.25);

    LegacyMigrationPreview preview;
    preview.tableCounts["members"] = 10;
    preview.sourceCounts["borrowerDetails"] = 8;
    preview.report["reference_recovery_counts"] = {{"members", "3"}};
    EXPECT_EQ(preview.sourceMembersReady(), 7);
    EXPECT_EQ(preview.totalSourceMembers(), 11);
    preview.tableCounts["members"] = 2;
    EXPECT_EQ(preview.sourceMembersReady(), 2);
    preview.report["reference_recovery_counts"] = {{"members", "many"}};
    EXPECT_EQ(preview.recoveredMemberReferences(), 0);
}

TEST(LegacyMigrationModels, MessageRowsAndIdsAreStable) {
    LegacyMigrationMessage message;
    message.id = LegacyMigrationMessage::makeId("run-1", "legacy_blank_titles", Json{{"count", 2}});
    message.code = "legacy_blank_titles";
    message.message = "2 physical items have no title.";
    EXPECT_EQ(message.id, LegacyMigrationMessage::makeId("run-1", "legacy_blank_titles", Json{{"count", 2}}));
    EXPECT_NE(message.id, LegacyMigrationMessage::makeId("run-2", "legacy_blank_titles", Json{{"count", 2}}));
    EXPECT_EQ(message.id.size(), 4u + 32u);
    EXPECT_EQ(message.id.rfind("lmm_", 0), 0u);
    const auto row = message.toDatabaseRow();
    EXPECT_EQ(row["details_json"], "{}");
    EXPECT_EQ(row["severity"], "warning");
    EXPECT_TRUE(row["source_table"].is_null());
}

TEST(LegacyMigrationModels, PublicSummaryLeavesThePathsOut) {
    LegacyMigrationSession session;
    session.runId = "run";
    session.sourcePath = "/home/librarian/old/library.db";
    session.workingDirectory = "/tmp/work";
    session.workingCopyPath = "/tmp/work/legacy-working.sqlite";
    session.family = LegacySchemaFamily::receiptReport;
    const auto summary = session.publicSummary();
    EXPECT_EQ(summary["legacy_family"], "legacy-receipt-report");
    const auto text = summary.dump();
    EXPECT_EQ(text.find("/tmp/work"), std::string::npos);
    EXPECT_EQ(text.find("/home/librarian"), std::string::npos);
    std::vector<std::string> keys;
    for (const auto& [key, value] : summary.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"run_id", "source_file_name", "source_size", "source_fingerprint",
                                              "schema_fingerprint", "legacy_family", "source_was_encrypted", "tables",
                                              "columns", "counts", "messages"}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include <gtest/gtest.h>

#include "core/database/legacy_migration/legacy_remap_source_reader.h"
#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "features/migration_remap/application/migration_remap_source_service.h"
#include "features/migration_remap/application/scripted_remap_repository.h"
#include "support/legacy_database_fixture.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = MigrationRemapSourceService::Json;
const std::string kFingerprint(64, 'a');  // the fixture session's

// A prepared source over a legacy file of 30 items whose manifest pages the test scripts.
class MigrationRemapSourceServiceTest : public ::testing::Test {
protected:
    MigrationRemapSourceServiceTest() : file(dir.path() / "legacy.sl3") {
        testing::LegacyDatabaseFixture db(file);
        db.coreTables().itemTable().historyTables();
        for (int i = 1; i <= 30; ++i) db.item("A-" + std::to_string(i), i == 2 ? std::string(2 * 1024 * 1024, 't') : "Title");
        session = db.session();
        session.workingCopyPath = file.string();
        session.family = legacy_migration::LegacySchemaFamily::coreImagePath;
    }

    static Json manifest(long long first, long long count, long long total, const std::string& run = "lm_run_1") {
        Json mappings = Json::array();
        for (long long i = first; i < first + count; ++i) {
            mappings.push_back({{"source_table", "itemDetails"}, {"source_key", std::to_string(i)},
                                {"target_table", "library_catalogs"}, {"target_id", "lc-" + std::to_string(i)}});
        }
        return {{"legacy_run", {{"id", run}, {"status", "completed"}, {"source_fingerprint", kFingerprint}}},
                {"mappings", mappings}, {"total", total}, {"page", 1}, {"per_page", 25}};
    }
    PreparedMigrationRemapSource& prepared(long long promised, const Json& secondPage) {
        repository = std::make_shared<testing::ScriptedRemapRepository>(
            [secondPage](const std::string&, const Json&) { return secondPage; });
        source.session = session;
        source.repository = repository;
        source.reader = std::make_unique<legacy_migration::LegacyRemapSourceReader>(source.session);
        source.header = {{"legacy_run", {{"id", "lm_run_1"}}}, {"record_count", promised}};
        source.firstManifest = manifest(1, 25, promised);
        return source;
    }
    std::string codeOf(PreparedMigrationRemapSource& prepared, std::vector<Json>* records = nullptr) {
        MigrationRemapSourceService service(nullptr);
        try {
            service.records(prepared, [&](Json&& record) {
                if (records) records->push_back(std::move(record));
                return true;
            });
        } catch (const MigrationRemapException& error) {
            return error.code();
        }
        return "(none)";
    }

    testing::TemporaryDirectory dir;
    std::filesystem::path file;
    legacy_migration::LegacyMigrationSession session;
    std::shared_ptr<testing::ScriptedRemapRepository> repository;
    PreparedMigrationRemapSource source;
};

TEST_F(MigrationRemapSourceServiceTest, RecordsFollowTheManifestPageAfterPage) {
    std::vector<Json> records;
    EXPECT_EQ(codeOf(prepared(30, manifest(26, 5, 30)), &records), "(none)");
    ASSERT_EQ(records.size(), 30u);
    EXPECT_EQ(records[29]["source_key"], "30");
    // The second page reads on after the last mapping of the first.
    const auto requests = repository->callsOf("source_manifest");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["page"], 2);
    EXPECT_EQ(requests[0]["after"]["source_key"], "25");
    EXPECT_EQ(requests[0]["per_page"], 25);
    // A record whose JSON passes 1 MiB keeps its identity but nothing read from the row.
    EXPECT_EQ(records[1]["manual_review_reason"], "manual_mapping_required");
    EXPECT_EQ(records[1]["source_values"], Json::object());
    EXPECT_EQ(records[1]["raw_source_values"], Json::object());
    EXPECT_EQ(records[1]["target_id"], "lc-2");
    EXPECT_EQ(records[0]["source_values"]["local_metadata_json.dataFields.basic.title"], "Title");
}

TEST_F(MigrationRemapSourceServiceTest, AManifestThatChangesOrOverflowsEndsTheStream) {
    EXPECT_EQ(codeOf(prepared(30, manifest(26, 5, 31))), "source_manifest_changed");
    EXPECT_EQ(codeOf(prepared(30, manifest(26, 5, 30, "lm_run_2"))), "source_manifest_changed");
    EXPECT_EQ(codeOf(prepared(30, manifest(26, 6, 30))), "source_manifest_invalid");
    EXPECT_EQ(codeOf(prepared(30, manifest(26, 0, 30))), "source_manifest_invalid");
    MigrationRemapSourceService service(nullptr);
    service.close(source);
    EXPECT_TRUE(source.closed);
    EXPECT_EQ(codeOf(source), "source_invalid");
}

TEST(MigrationRemapSourceFieldMappingsTest, EveryTargetFieldGetsItsColumnsAndSuggestion) {
    legacy_migration::LegacyMigrationSession session;
    session.tables = {"itemDetails", "borrowerDetails"};
    session.columns["itemDetails"] = {"itemTitle", "itemImage", "imagePath", "itemPassword", "rackNo"};
    session.columns["borrowerDetails"] = {"brrName", "brrImage", "brrEmail"};
    const Json labels = {{"itemDetails", {{"addInfo1", "Translator"}}}};
    const Json mappings = MigrationRemapSourceService::fieldMappings(session, labels);
    ASSERT_EQ(mappings.size(), 18u);
    const auto find = [&](const std::string& table, const std::string& field) {
        for (const auto& m : mappings)
            if (m["target_table"] == table && m["target_field"] == field) return m;
        return Json();
    };
    EXPECT_EQ(find("copies", "shelf_location")["source_fields"], (Json{"itemTitle", "rackNo"}));
    EXPECT_EQ(find("copies", "shelf_location")["suggested_source_field"], "rackNo");
    EXPECT_EQ(find("catalogs", "cover_url")["source_fields"], (Json{"itemTitle", "itemImage", "imagePath", "rackNo"}));
    EXPECT_EQ(find("catalogs", "cover_url")["value_type"], "media");
    EXPECT_EQ(find("members", "profile_image")["source_fields"], (Json{"brrName", "brrImage", "brrEmail"}));
    EXPECT_EQ(find("members", "email")["suggested_source_field"], "brrEmail");
    EXPECT_EQ(find("members", "email")["value_type"], "email");
    EXPECT_EQ(find("member_types", "name")["suggested_source_field"], nullptr);
    EXPECT_EQ(find("library_catalogs", "material_type_key")["value_type"], "normalized_collection");
    EXPECT_EQ(find("library_catalogs", "material_type_key")["source_field_labels"], labels["itemDetails"]);
    EXPECT_EQ(find("members", "full_name")["source_field_labels"], Json::object());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "core/database/legacy_migration/legacy_bundle_spool.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::LegacyStoreTest;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// A bundle as the conversion keeps it, its lists in spool files of two rows in memory, published
// straight from the spool.
class LegacySpooledPublicationTest : public LegacyStoreTest {
protected:
    legacy_migration::LegacyCanonicalBundle spooledBundle() {
        const fs::path work = _folder.path() / "work";
        fs::create_directories(work);
        const auto lookup = legacy().targetLookup(kOrg, "L1", legacy().getLegacyMigrationTargetState(kOrg, "L1"));
        testing::LegacyFixtureConversion options;
        options.spoolDirectory = work;
        options.spoolRowsInMemory = 2;
        return testing::convertLegacyFixture(_legacy, session(), *lookup, options);
    }

    std::string publishError(const legacy_migration::LegacyCanonicalBundle& bundle) {
        try {
            legacy().applyLegacyMigrationBundle(bundle);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "(no error)";
    }

    // The published library, with what differs between two runs of one bundle left out: the
    // audit entries' ids and times, the run's own times and every time of writing.
    std::string published() {
        auto tables = dataTables();
        std::erase(tables, std::string("audit_logs"));
        std::string text = snapshot(tables);
        for (const auto& r : rows("SELECT auditable_id, event, new_values FROM audit_logs ORDER BY rowid")) {
            text += "audit:" + r.dump() + "\n";
        }
        for (const auto& r : rows("SELECT id, status, migrated_counts_json, warning_count, report_json FROM "
                                  "legacy_migration_runs ORDER BY rowid")) {
            text += "run:" + r.dump() + "\n";
        }
        static const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?Z)");
        return std::regex_replace(text, time, "<time>");
    }

};

TEST_F(LegacySpooledPublicationTest, ASpooledBundlePublishesTheSameLibraryAsTheWholeBundle) {
    auto bundle = spooledBundle();
    // A table with rows only in memory beside the spooled ones, and one with no rows at all.
    bundle.addRow("legacy_notes", Json{{"id", "n1"}});
    bundle.tables["legacy_empty"] = Json::array();
    // Spooled rows read from their text with values of every kind: nested maps and lists (bound
    // as their text), numbers in several forms, text that needs escapes, a column the table
    // lacks, and a row without its time.
    bundle.addSourceRecord(Json{{"id", "sr-awkward-1"},
                                {"source_table", "itemDetails"},
                                {"source_key", 1.5e-7},
                                {"record_json", Json{{"b", Json::array({1, 2.5, nullptr, "é"})}, {"a", Json::object()}}},
                                {"unknown_column", "left out"},
                                {"created_at", "2026-01-01T00:00:00Z"}});
    bundle.addSourceRecord(Json{{"id", "sr-awkward-2"},
                                {"source_table", "itemDetails"},
                                {"source_key", static_cast<std::uint64_t>(18446744073709551615ULL)},
                                {"record_json", "quote \" backslash \\ line\nবাংলা \x01"}});
    bundle.addSourceRecord(Json{{"id", "sr-awkward-3"},
                                {"source_table", "itemDetails"},
                                {"source_key", true},
                                {"record_json", Json::array({Json::object({{"k", -0.0}})})}});
    ASSERT_GT(bundle.spool->count("source_records"), 0);
    for (const char* table : {"members", "library_catalogs", "copies", "circulation_transactions"}) {
        ASSERT_LT(static_cast<std::int64_t>(bundle.rows(table).size()), bundle.rowCount(table)) << table;
    }
    ASSERT_LT(static_cast<std::int64_t>(bundle.mappings.size()), bundle.mappingCount());
    const Json door = bundle.toDoorBundle();
    keepStoreAside();

    const Json whole = legacy().applyLegacyMigrationBundle(door);
    const std::string expected = published();
    restoreStore();
    const Json streamed = legacy().applyLegacyMigrationBundle(bundle);

    EXPECT_EQ(published(), expected);
    EXPECT_EQ(streamed["migrated_counts"], whole["migrated_counts"]);
    EXPECT_EQ(streamed["migrated_counts"]["legacy_notes"], 1);
    EXPECT_EQ(streamed["migrated_counts"]["legacy_empty"], 0);
    EXPECT_EQ(streamed["migrated_counts"]["copies"], bundle.rowCount("copies"));
    EXPECT_EQ(count("copies"), bundle.rowCount("copies"));
    EXPECT_TRUE(legacy().validateLegacyMigrationResult(kOrg, "L1")["valid"].get<bool>());
}

TEST_F(LegacySpooledPublicationTest, ARowThatConflictsIsNamedInTheFailureWhetherReadFromTextOrParsed) {
    auto bundle = spooledBundle();
    Json first;
    bundle.forEachRow("copies", [&](const Json& row) {
        if (first.is_null()) first = row;
    });
    // The same copy again, read back from the spool's text: its insert takes the row's values,
    // and the failure must still name the record.
    bundle.addRow("copies", first);
    ASSERT_GT(bundle.spool->count("table:copies"), 0);
    const std::string expected = "The migrated record " + first["id"].get<std::string>() +
                                 " of copies conflicts with a record the library already holds (";
    const Json door = bundle.toDoorBundle();
    keepStoreAside();
    std::string parsedError = "(no error)";
    try {
        legacy().applyLegacyMigrationBundle(door);
    } catch (const std::exception& error) {
        parsedError = error.what();
    }
    restoreStore();
    const std::string textError = publishError(bundle);

    EXPECT_EQ(textError.rfind(expected, 0), 0u) << textError;
    EXPECT_EQ(textError, parsedError);
    EXPECT_EQ(count("copies"), 0);
}

// Rows of one list that name their fields differently from the row before (another order, one
// field fewer, a field the table lacks, a time of their own or not) each write their own values
// into the right columns, read from the spool's text as well as parsed.
TEST_F(LegacySpooledPublicationTest, RowsNamingTheirFieldsDifferentlyEachWriteTheirOwnValues) {
    auto bundle = spooledBundle();
    const std::vector<Json> records = {
        Json{{"id", "sr-1"}, {"source_table", "t1"}, {"source_key", "k1"}, {"record_json", "r1"}},
        Json{{"id", "sr-2"}, {"source_table", "t2"}, {"source_key", "k2"}, {"record_json", "r2"}},
        Json{{"record_json", "r3"}, {"source_key", "k3"}, {"id", "sr-3"}, {"source_table", "t3"}},
        Json{{"id", "sr-4"}, {"source_table", "t4"}, {"source_key", "k4"}, {"record_json", "r4"},
             {"created_at", "2026-02-04T00:00:00Z"}},
        Json{{"id", "sr-5"}, {"source_table", "t5"}, {"unknown_column", "left out"}, {"source_key", "k5"},
             {"record_json", "r5"}},
        Json{{"id", "sr-6"}, {"source_table", "t6"}, {"source_key", "k6"}, {"record_json", "r6"}},
        Json{{"source_table", "t7"}, {"id", "sr-7"}, {"record_json", "r7"}, {"source_key", "k7"},
             {"created_at", "2026-02-07T00:00:00Z"}},
    };
    for (const auto& record : records) bundle.addSourceRecord(record);
    ASSERT_GT(bundle.spool->count("source_records"), 0);
    const Json door = bundle.toDoorBundle();
    keepStoreAside();
    const auto written = [&] {
        std::string text;
        for (const auto& r : rows("SELECT id, source_table, source_key, record_json, created_at = '2026-02-04T00:00:00Z' "
                                  "OR created_at = '2026-02-07T00:00:00Z' AS own_time FROM "
                                  "legacy_migration_source_records WHERE id LIKE 'sr-%' ORDER BY id")) {
            text += r.dump() + "\n";
        }
        return text;
    };
    std::string expected;
    for (int n = 1; n <= 7; ++n) {
        const std::string i = std::to_string(n);
        expected += Json{{"id", "sr-" + i}, {"source_table", "t" + i}, {"source_key", "k" + i},
                         {"record_json", "r" + i}, {"own_time", n == 4 || n == 7 ? 1 : 0}}
                        .dump() +
                    "\n";
    }

    legacy().applyLegacyMigrationBundle(door);
    EXPECT_EQ(written(), expected);
    restoreStore();
    legacy().applyLegacyMigrationBundle(bundle);
    EXPECT_EQ(written(), expected);
}

TEST_F(LegacySpooledPublicationTest, AHalfWrittenSpoolFailsThePublicationAndLeavesNothingOfIt) {
    // The mappings are written last, after every table: the whole library must go again.
    struct Case {
        const char* name;
        std::uintmax_t cut;
    };
    for (const Case c : {Case{"a whole row missing", 0}, Case{"a row cut short", 7}}) {
        auto bundle = spooledBundle();
        bundle.forEachMapping([](const Json&) {});
        int damaged = 0;
        for (const auto& entry : fs::directory_iterator(bundle.spool->folder())) {
            std::ifstream in(entry.path());
            std::string first;
            std::getline(in, first);
            if (first.find("\"target_table\"") == std::string::npos) continue;
            std::string line;
            std::uintmax_t size = 0;
            in.clear();
            in.seekg(0);
            std::uintmax_t lastLine = 0;
            while (std::getline(in, line)) {
                lastLine = line.size() + 1;
                size += lastLine;
            }
            in.close();
            fs::resize_file(entry.path(), c.cut == 0 ? size - lastLine : size - c.cut);
            ++damaged;
        }
        ASSERT_EQ(damaged, 1) << c.name;
        const auto before = snapshot(dataTables());

        EXPECT_EQ(publishError(bundle), "The migration could not keep its prepared records in the working folder.")
            << c.name;
        EXPECT_EQ(snapshot(dataTables()), before) << c.name;
        EXPECT_EQ(count("copies"), 0) << c.name;
        const auto failed = legacy().getLegacyMigrationRun(kOrg, kFingerprint);
        ASSERT_TRUE(failed.has_value()) << c.name;
        EXPECT_EQ((*failed)["status"], "failed") << c.name;
        exec("DELETE FROM legacy_migration_runs");
        fs::remove_all(_folder.path() / "work");
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/sqlite_connection.h"
#include "schema_probe.h"

namespace shelvora::migrations {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing::schema_probe;

constexpr const char* kProfiles = "2026_12_19_000001_library_card_printer_calibration_profiles";

TEST(LibraryCardPrinterProfilesMigration, MakesTheTableWithItsIndexesAndDefaults) {
    auto db = baseline();
    runMigration(db, kProfiles);
    EXPECT_EQ(db.columnNames("library_card_printer_calibration_profiles"),
              (std::vector<std::string>{"id", "tenant_id", "user_id", "name", "printer_fingerprint", "media_type",
                                        "page_size", "page_orientation", "dimension_unit", "paper_width_mm",
                                        "paper_height_mm", "start_position", "duplex_mode", "flip_direction",
                                        "x_offset_mm", "y_offset_mm", "back_rotation_deg", "scale_x_percent",
                                        "scale_y_percent", "printer_rotation_deg", "mirror_print", "media_detection",
                                        "dpi", "print_density", "show_cutting_guides", "show_registration_marks",
                                        "calibration_data", "created_at", "updated_at", "deleted_at"}));
    db.execute("INSERT INTO library_card_printer_calibration_profiles (id, tenant_id, user_id, name) VALUES ('p1', 't', 'u', 'A')");
    EXPECT_EQ(textOf(db, "SELECT media_type || '|' || dpi || '|' || scale_x_percent || '|' || show_cutting_guides "
                         "FROM library_card_printer_calibration_profiles"),
              "finite|300|100.0|1");
    EXPECT_TRUE(indexExists(db, "idx_library_card_calibration_tenant_user", false));
    EXPECT_TRUE(indexExists(db, "idx_library_card_calibration_printer", false));
    EXPECT_TRUE(indexExists(db, "idx_library_card_calibration_unique", true));
    EXPECT_THROW(db.execute("INSERT INTO library_card_printer_calibration_profiles (id, tenant_id, user_id, name) "
                            "VALUES ('p2', 't', 'u', 'a')"),
                 sqlite::SqliteError);
}

TEST(LibraryCardPrinterProfilesMigration, AnOlderTableGainsItsColumnsAndRepeatedNamesKeepALookupIndex) {
    auto db = baseline();
    db.execute("CREATE TABLE library_card_printer_calibration_profiles (id TEXT PRIMARY KEY, user_id TEXT, name TEXT)");
    db.execute("INSERT INTO library_card_printer_calibration_profiles VALUES ('p1', 'u', 'Desk'), ('p2', 'u', 'desk')");
    runMigration(db, kProfiles);
    EXPECT_EQ(textOf(db, "SELECT tenant_id || '|' || dpi FROM library_card_printer_calibration_profiles WHERE id = 'p1'"),
              "local-organization|300");
    EXPECT_TRUE(indexExists(db, "idx_library_card_calibration_unique_lookup", false));
    EXPECT_FALSE(indexExists(db, "idx_library_card_calibration_unique"));

    // Once fallen back, the unique index is not tried again, and a second run changes nothing.
    db.execute("DELETE FROM library_card_printer_calibration_profiles WHERE id = 'p2'");
    const auto before = schemaText(db);
    runMigrationOutsideTransaction(db, kProfiles);
    EXPECT_EQ(schemaText(db), before);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::migrations

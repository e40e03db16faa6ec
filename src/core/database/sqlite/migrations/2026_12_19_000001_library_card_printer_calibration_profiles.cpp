#include "core/database/sqlite/migrations/library_card_printer_profiles_table.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The printer corrections staff measure for their card printers, one set per organization, user
// and profile name, and the key the card store matches stray card-number links by.
class LibraryCardPrinterCalibrationProfilesMigration final : public SqliteMigration {
public:
    LibraryCardPrinterCalibrationProfilesMigration()
        : SqliteMigration("2026_12_19_000001_library_card_printer_calibration_profiles",
                          "Add local library card printer calibration profiles") {}

protected:
    void runUp(sqlite::Connection& executor) const override { createLibraryCardPrinterProfileStorage(executor); }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(LibraryCardPrinterCalibrationProfilesMigration)

}  // namespace shelvora::migrations

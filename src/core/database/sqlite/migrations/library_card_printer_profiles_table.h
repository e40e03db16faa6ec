#pragma once

#include "core/database/sqlite/sqlite_connection.h"

// The card printer calibration profiles table, made by its migration and again, for stores whose
// migrations predate it, by the card store's storage step.
namespace shelvora::migrations {

// Creates library_card_printer_calibration_profiles when missing, adds the columns an older table
// lacks, its lookup indexes and the unique (tenant, user, name) index, or its "_lookup" stand-in
// when older rows repeat a name (after which the unique index is not tried again). Also indexes
// members by their trimmed, lower-cased card number within the organization, when members exist.
void createLibraryCardPrinterProfileStorage(sqlite::Connection& db);

}  // namespace shelvora::migrations

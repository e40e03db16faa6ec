#pragma once

namespace shelvora::sqlite {
class Connection;
}

// Shelf location steps; both take the database itself or a transaction and may run any number of
// times. The catalogue store runs the managed step again after its own schema step.
namespace shelvora::migrations {

// library_locations with its unique (case-insensitive) code per library and its scope index.
void libraryLocationsStep(sqlite::Connection& db);

// Turns the free-text shelf locations of live copies into library_locations records, once for the
// stored copies and from then on by triggers on copies. Does nothing while copies lacks any of
// shelf_location, tenant_id, library_id and deleted_at.
// The stored copies' records are stamped with the clock of the store in use on this thread
// (currentStoreClock); a record a trigger makes, with its copy row's time.
void managedShelfLocationsStep(sqlite::Connection& db);
// Drops the two triggers and makes them again as the step does.
void replaceManagedShelfLocationTriggers(sqlite::Connection& db);

}  // namespace shelvora::migrations

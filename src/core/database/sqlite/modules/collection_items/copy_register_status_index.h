#pragma once

namespace shelvora::sqlite {
class Connection;
}

// The accession register's orders that sort on a copy column, each read from an index of the
// organization's numbered live copies by (column, accession number), with the library so that a
// librarian's libraries are told apart on the index alone. A page visits the column's values in
// order and reads each value's copies in accession order (accession_register_groups.h).
// - status: the status filter also reads its copies (and learns that none exist) by the stored
//   status;
// - creation time: copies are created in time order, so an import appends to the index's end.
// The shelf order has no such index: an import's copies spread over many shelves, and one entry
// a copy in shelf order costs the import about one more page written per row.
namespace shelvora::collection {

inline constexpr const char* kRegisterStatusIndex = "idx_copies_register_status";
inline constexpr const char* kRegisterCreatedIndex = "idx_copies_register_created";
// Indexes made with the copies table that the register's walks read: a library's live copies by
// accession number, and a holding's copies.
inline constexpr const char* kCopiesLiveAccessionIndex = "idx_copies_library_live_accession";
inline constexpr const char* kCopiesOfHoldingIndex = "idx_copies_library_catalog_active_lookup";

// Each creates its index; does nothing while the copies table is missing.
void ensureCopyRegisterStatusIndex(sqlite::Connection& db);
void ensureCopyRegisterCreatedIndex(sqlite::Connection& db);

}  // namespace shelvora::collection

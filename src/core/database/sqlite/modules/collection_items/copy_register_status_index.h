#pragma once

namespace shelvora::sqlite {
class Connection;
}

// The accession register's order by a copy's status, then accession number: the numbered live
// copies of an organization by (status, accession number), with the library so that a
// librarian's libraries are told apart on the index alone. A status page reads one status's
// copies at a time in accession order; the status filter reads its copies (and learns that none
// exist) by the stored status. The shelf order has no such index: an import's copies spread over
// many shelves, and one entry a copy in shelf order costs the import about one more page written
// per row.
namespace shelvora::collection {

inline constexpr const char* kRegisterStatusIndex = "idx_copies_register_status";

// Creates the index; does nothing while the copies table is missing.
void ensureCopyRegisterStatusIndex(sqlite::Connection& db);

}  // namespace shelvora::collection

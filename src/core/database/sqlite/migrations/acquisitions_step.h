#pragma once

namespace shelvora::sqlite {
class Connection;
}

namespace shelvora::migrations {

// Creates the acquisition tables and indexes that are missing. Reads and changes no data and gives
// the same result however often it runs; the acquisitions store also runs it on each newly opened
// database, outside any transaction.
void ensureAcquisitionTables(sqlite::Connection& db);

}  // namespace shelvora::migrations

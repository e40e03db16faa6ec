#pragma once

namespace shelvora::sqlite {
class Connection;
}

namespace shelvora::migrations {

// Adds transfer_job_id to the legacy migration run and mapping tables where they exist without it,
// then creates the migration remap tables and indexes that are missing. Reads and changes no data
// and gives the same result however often it runs; the remap store also runs it on each newly
// opened database, outside any transaction.
void ensureMigrationRemapTables(sqlite::Connection& db);

}  // namespace shelvora::migrations

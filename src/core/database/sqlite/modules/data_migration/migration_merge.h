#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/database/sqlite/modules/data_migration/migration_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// Merging incoming records into the local organization, one record at a time inside the chunk's
// transaction. Nothing here ever changes a local row that existed before.
namespace shelvora::data_migration {

// What one chunk's records share while they are merged.
struct MergeContext {
    sqlite::Connection& db;
    std::string runId;
    std::string organization;
    std::string table;  // the transfer table name as sent
    Json libraryMappings;
    Json userMappings;
    std::vector<std::string> categories;
    std::string now;
    // The hash given to accounts the chunk creates: of a random secret kept nowhere, so none of
    // them can sign in until a password is set anew.
    std::string unusablePasswordHash;
    // Column sets of the local tables, read once per chunk.
    std::map<std::string, std::set<std::string>> columns;
    const std::set<std::string>& columnsOf(const std::string& localTable);
};

enum class MergeOutcome { Created, Matched, Skipped };

// Merges one record; a record that cannot be merged safely is recorded as a conflict and
// skipped. Throws for a failure the caller turns into "record_processing_failed".
MergeOutcome mergeRecord(MergeContext& context, const Json& record);

// The mapping row of (run, table, source key), or nothing.
std::optional<sqlite::Row> findMapping(sqlite::Connection& db, const std::string& runId, const std::string& table,
                                       const std::string& sourceKey);
// Inserts the mapping unless one exists for the same run, table and key.
void saveMapping(MergeContext& context, const std::string& table, const std::string& sourceKey,
                 const std::string& destinationId, const char* resolution, const Json& payload);
// Records the record as skipped with the code and its sentence.
void recordConflict(MergeContext& context, const Json& record, const char* code, const char* sentence);
// The sentence of a conflict code ("record_processing_failed" for an unknown one).
const char* conflictSentence(std::string_view code);

// The id of the organization's library of that id, or nothing.
std::optional<std::string> existingLibrary(MergeContext& context, const std::string& libraryId);
// The local library a source library id stands for: its mapping when that names a library of the
// organization, else the same id when it is one.
std::optional<std::string> localLibraryFor(MergeContext& context, const std::string& sourceLibraryId);

// The stable key of an incoming record of the table, trimmed; empty when it has none.
std::string sourceKeyOf(const std::string& table, const Json& record);

}  // namespace shelvora::data_migration

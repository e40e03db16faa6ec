#pragma once

#include <functional>
#include <initializer_list>
#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"

// Building blocks of the catalogue schema step, shared by its table files. Every table, column
// and index name here comes from the fixed lists in code, never from input.
namespace shelvora::collection::schema {

// One column of a table besides its primary key.
struct Column {
    std::string_view name;
    // Type and default, as the column step adds it to an older table ("TEXT DEFAULT 'book'").
    std::string_view definition;
    // Added to the definition in CREATE TABLE only ("NOT NULL", "UNIQUE").
    std::string_view constraint = {};
    // The column step's definition when it differs from `definition`.
    std::string_view addedAs = {};
    // Never added to an older table.
    bool neverAdded = false;
};

struct Table {
    std::string_view name;
    std::string_view primaryKey;  // "id TEXT PRIMARY KEY"
    std::initializer_list<Column> columns;
    // Older tables are widened with the missing columns.
    bool columnStep = true;
};

struct Index {
    std::string_view name;
    std::string_view columns;
    bool unique = false;
    std::string_view where = {};  // partial index condition
};

// One (column, definition) pair of the column step.
struct ColumnAddition {
    std::string_view name;
    std::string_view definition;
};

// Adds every listed column that the table lacks (exact name comparison), in list order.
void ensureTableColumns(sqlite::Connection& executor, std::string_view table,
                        std::initializer_list<ColumnAddition> columns);
// CREATE TABLE IF NOT EXISTS, then the column step unless the table has none.
void createTable(sqlite::Connection& executor, const Table& table);
// CREATE [UNIQUE] INDEX IF NOT EXISTS for each index, in order.
void createIndexes(sqlite::Connection& executor, std::string_view table, std::initializer_list<Index> indexes);
void dropIndex(sqlite::Connection& executor, std::string_view name);
// Sets the uuid column to id wherever it is NULL or empty.
void fillUuid(sqlite::Connection& executor, std::string_view table, std::string_view uuidColumn);

// The steps of a full run, in the order the run takes them.
// 1-5: catalogs with their publication, contributor and classification rows; tenant_catalogs.
void ensureCatalogRecordTables(sqlite::Connection& executor);
// 6: library_catalogs; the acquisition defaults move between its uuid fill and its indexes.
void ensureLibraryCatalogsTable(sqlite::Connection& executor,
                                const std::function<void(sqlite::Connection&)>& moveAcquisitionDefaults);
// 7-10: copies, copy_identifiers, copy_events and the links between them.
void ensureCopyTables(sqlite::Connection& executor);
// 11: copy_relations.
void ensureCopyRelationsTable(sqlite::Connection& executor);
// 12-14: circulation_transactions, circulation_events (with the legacy events), borrowing rules.
void ensureCirculationTables(sqlite::Connection& executor);
// 15: relation copy uuids, dangling relations ended, loan copy uuids.
void linkRelationsAndLoans(sqlite::Connection& executor);
// 15(d): loan copy uuids.
void fillCirculationCopyUuids(sqlite::Connection& executor);
// 16-18: copy_batches, library_catalog_copy_summary, copy_search_index.
void ensureBatchAndDerivedTables(sqlite::Connection& executor);
// 19-20: collection_import_jobs and collection_import_job_items.
void ensureImportJobTables(sqlite::Connection& executor);
// 21-22: catalog_identifier_sequences and catalog_contribution_suggestions.
void ensureNumberingAndSuggestionTables(sqlite::Connection& executor);

}  // namespace shelvora::collection::schema

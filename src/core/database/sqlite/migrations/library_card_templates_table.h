#pragma once

#include <string_view>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_schema.h"

// The library_card_templates table, shared by the card template migration and the later step that
// aligns the card tables with the cloud schema.
namespace shelvora::migrations {

// Every column of library_card_templates after id, tenant_id and name, in table order, with its
// declaration.
const std::vector<SqliteSchema::ColumnDeclaration>& libraryCardTemplateColumns();

// The same list without the named columns.
std::vector<SqliteSchema::ColumnDeclaration> libraryCardTemplateColumnsExcept(
    const std::vector<std::string_view>& leftOut);

// CREATE TABLE IF NOT EXISTS library_card_templates with id, tenant_id, name and the given columns
// (entries of libraryCardTemplateColumns only).
void createLibraryCardTemplatesTable(sqlite::Connection& db,
                                     const std::vector<SqliteSchema::ColumnDeclaration>& columns);

// The two lookup indexes by organization, status and update time or template type.
void createLibraryCardTemplateIndexes(sqlite::Connection& db);

// Template names unique per organization ignoring letter case; when older rows already repeat a
// name, a plain "_lookup" index instead.
void createLibraryCardTemplateNameIndex(sqlite::Connection& db);

}  // namespace shelvora::migrations

#pragma once

#include <string>

namespace shelvora::sqlite {
class Connection;
}

// Catalogue steps that the catalogue store runs again, in this order, each time its schema step
// has created or widened the catalogue tables (and the category step before list reads). Each
// takes the database itself or a transaction, may run any number of times with the same result,
// and quietly does nothing while the catalogue tables it needs do not exist yet.
namespace shelvora::migrations {

// Derived, indexed library_catalogs.reporting_department kept up to date by triggers.
void collectionDepartmentStep(sqlite::Connection& db);
// The reporting department of the library_catalogs row `row` (a table name or alias).
std::string collectionDepartmentValue(const std::string& row);

// Derived, indexed recorded_category on tenant_catalogs and library_catalogs kept up to date by
// triggers (a library row without metadata of its own follows its organization row).
void collectionCategoryStep(sqlite::Connection& db);
// The recorded category of the library_catalogs row `row` (a table name or alias).
std::string collectionLibraryCategoryValue(const std::string& row);
// The recorded category of the catalogue metadata `json` (an SQL expression), as a tenant_catalogs
// row keeps it.
std::string collectionCategoryValue(const std::string& json);
// The statement the category step makes tenant_catalogs' insert trigger with, as sqlite_master
// keeps it.
std::string collectionOrganizationCategoryInsertTriggerSql();

// The catalogue list's stored keys: library_catalogs.list_sort_title (the scoped title, kept by
// triggers) and the indexes behind the list, identifier and register lookups.
void collectionListKeysStep(sqlite::Connection& db);
// The list sort title of the library_catalogs row whose rowid is `rowid` (an SQL expression).
std::string collectionListSortTitleValue(const std::string& rowid);
// The same for a library_catalogs row called `lc` in the caller's statement (a holding about to be
// inserted, whose values are given there), read from its record by catalog_id.
std::string collectionListSortTitleOfHolding();

// The table that keeps the source record behind each catalogue row made by a MARC import.
void marcCatalogSourcesStep(sqlite::Connection& db);

}  // namespace shelvora::migrations

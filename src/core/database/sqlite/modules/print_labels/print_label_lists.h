#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/print_labels/print_label_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// Label lists and their copies, as steps on the caller's connection inside the caller's
// organization (the module checks permissions, takes the lock and counts changes).
namespace shelvora::print_labels {

// id, tenant_id, name, description, source_type, status, items_count, last_generated_at, created_at.
Json serializeListRow(const sqlite::Row& row);
// The organization's active lists, newest first, with the count stored at creation.
std::vector<Json> listRows(sqlite::Connection& db, const std::string& tenantId);
// Runs one step on the store's connection in a hold of its own.
using LabelListReader = std::function<void(const std::function<void(sqlite::Connection&)>&)>;
// {list, items, meta}: the copies with the catalogue fields templates bind (subtitle, author, call
// number, ISBN, ISSN), only live copies of the list's organization, by accession number in any
// letter case, then title, then copy id. Read in batches of a few hundred, each in its own hold.
// An unknown id gives a minimal list part.
Json listDetail(const LabelListReader& read, const std::string& listId, const std::string& tenantId);
// Inserts the list and its distinct copies in the caller's transaction; answers the new id.
std::string createList(const SqliteDatabase& database, sqlite::Connection& db, const Json& payload,
                       const std::string& tenantId);
// The rows changed (0 for an id outside the organization).
int updateList(const SqliteDatabase& database, sqlite::Connection& db, const std::string& listId,
               const std::string& name, const std::optional<std::string>& description, const std::string& tenantId);
int deleteList(const SqliteDatabase& database, sqlite::Connection& db, const std::string& listId,
               const std::string& tenantId);
// Archives the organization's active lists among the ids; answers how many changed.
long long deleteLists(const SqliteDatabase& database, sqlite::Connection& db, const std::vector<std::string>& ids,
                      const std::string& tenantId);
// {status "ready", list_id, template_id, output_type}; stamps the list as generated.
Json generateList(const SqliteDatabase& database, sqlite::Connection& db, const std::string& listId,
                  const Json& options, const std::string& tenantId);

// The three fixed sample copies ("ideal", "min", "max") for the designer and the preview.
Json previewSamples(const std::string& tenantId);

}  // namespace shelvora::print_labels

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/print_labels/print_label_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// Label generation jobs: the store counts labels as processed in batches while the screen draws
// them. Steps on the caller's connection inside the caller's organization.
namespace shelvora::print_labels {

Json serializeJobRow(const sqlite::Row& row);
// "selected": the distinct copy ids; "list" with a list id: every item of the list; "all": the
// organization's live copies; anything else 0.
long long estimateJobTotal(sqlite::Connection& db, const std::vector<std::string>& copyIds,
                           const std::optional<std::string>& listId, const std::string& sourceMode,
                           const std::string& tenantId);
// Inserts a queued job and answers it.
Json createJob(const SqliteDatabase& database, sqlite::Connection& db, const Json& payload,
               const std::string& tenantId);
// Counts one more batch of at most `limit` labels (1 to 500) for the caller's transaction:
// progress is processed x 100 / total in whole numbers, and the write is conditioned on the
// count it read. "Print label job not found." for an id outside the organization.
Json processJob(const SqliteDatabase& database, sqlite::Connection& db, const std::string& jobId, long long limit,
                const std::string& tenantId);

}  // namespace shelvora::print_labels

#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/migration_remap/remap_values.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/iso_time.h"

namespace shelvora::remap {

// The times of one write action: the stored UTC text of the call, and the same instant for the
// audit trail of the changed records.
struct RemapClock {
    std::string now;
    SystemTime instant;
};

// Payload shape and id checks of a preview, before its transaction.
void checkPreviewRequest(const Json& payload);
// Freezes the selected proposals (and the loan history they carry along) behind a new
// confirmation code that `expiresAt` ends.
Json preview(sqlite::Connection& db, const Json& payload, const std::string& now, const std::string& expiresAt,
             const std::string& confirmationCode);

// The request id check of an apply, before its transaction.
void checkApplyRequest(const Json& payload);
// `moment` names the steps of the write for the crash tests (MigrationRemapModule::CrashPoint).
Json apply(sqlite::Connection& db, const Json& payload, const RemapClock& clock,
           const std::function<void(std::string_view)>& moment);

// A page of the run's apply trail, oldest first.
Json report(sqlite::Connection& db, const Json& payload);

// The full column maps of the records an apply will write, by "table:id" in first-use order.
struct PendingRows {
    std::vector<std::string> order;
    std::map<std::string, Json> rows;

    Json* find(const std::string& table, const Json& id);
};

// The last gate of an apply: the record as it will be, its references and the rules that tie it
// to its neighbours. Raises the refusal's code.
void validateUpdated(sqlite::Connection& db, const Json& run, const std::string& table, const Json& pending,
                     const std::vector<Json>& proposals, PendingRows& allPending);

// Appends to `proposals` the circulation event (and loan) corrections that the selected loan
// corrections carry along, stored as dependent proposals of the run.
void expandHistory(sqlite::Connection& db, const Json& run, std::vector<Json>& proposals, const std::string& now);

}  // namespace shelvora::remap

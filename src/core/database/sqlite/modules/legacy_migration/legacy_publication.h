#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/legacy_migration/legacy_publication_source.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class AuditModule;
}

// The writes of one legacy publication, all on the caller's transaction: the run row, the bundle's
// tables in publication order, the member search rows, the derived catalogue data, the audit
// entries, the bookkeeping rows and the completed run. The checks that come before it belong to
// the module.
namespace shelvora::legacy_store {

struct PublicationRequest {
    // Read once per list in publication order (the members and copies twice), row by row.
    const PublicationSource& bundle;
    // The bundle's run map, with tenant_id, library_id, id and source_fingerprint present.
    const Json& run;
    bool merge = false;
    bool reconcile = false;
    // The apply time, written into every row.
    std::string now;
    // started_by when the bundle names none.
    std::optional<std::string> actorId;
    std::function<void(std::string_view moment)> crashPoint;
    // Lets every holding row's insert triggers run as it is written, and each copy's add to the
    // kept tally, instead of once over all holdings after them and their copies (tests compare
    // the two).
    bool rowByRowHoldingUpkeep = false;
};

// Throws std::runtime_error with a sentence (engine errors pass unchanged); the caller rolls back.
void publishLegacyBundle(sqlite::Connection& db, AuditModule& audit, const PublicationRequest& request);

}  // namespace shelvora::legacy_store

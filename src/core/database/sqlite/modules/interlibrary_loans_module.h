#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/interlibrary_loans/ill_exception.h"

namespace shelvora {

class SqliteDatabase;

// The local store of interlibrary loans (db.interlibraryLoans()): a library's settings, partner
// libraries, borrowing and lending requests with their shipments, renewals and fees, the event
// trail and the applied commands. Every call carries one payload with "tenant_id", "library_id"
// and "actor_id"; the actor must be the session's, and permissions are the session actor's keys.
// Refusals are IllException with a snake_case code; the library-access refusal, engine errors and
// the accounts store's refusals pass unchanged.
class InterlibraryLoansModule {
public:
    using Json = nlohmann::ordered_json;
    // Runs inside the command's transaction once the replay look-up, the version check and the
    // record read are done, before the change set is read: a caller's own write that must commit
    // or roll back with the command (a member's loan) and may add fields to the payload the change
    // reads. It gets the payload and the record as stored (null for a new record).
    using CommandStep = std::function<void(Json& payload, const Json& previous)>;

    explicit InterlibraryLoansModule(SqliteDatabase& database);

    // A page of a resource ("items", "total", "page", "perPage"); "renewals" answers the due
    // worklist and "settings" {"item": the settings}.
    Json queryInterlibraryLoans(const std::string& resource, const Json& payload);
    // {"item": the record with the lists that hang on it}.
    Json getInterlibraryLoan(const std::string& resource, const std::string& id, const Json& payload);
    // Applies one command (a new record without an id) and answers {"item": the record as stored}.
    // A command repeated with the same "idempotency_key" and content answers the first answer and
    // writes nothing; other content under the key is "idempotency_conflict".
    Json mutateInterlibraryLoan(const std::string& resource, const std::string& action,
                                const std::optional<std::string>& id, const Json& payload,
                                const CommandStep& beforeChange = {});

    // How often the table step has run (once per opening of the store).
    int tableStepRunsForTesting() const { return _tableStepRuns.load(); }

private:
    void ensureTables();

    SqliteDatabase& _database;
    std::atomic<std::uint64_t> _preparedOpening{0};
    std::atomic<int> _tableStepRuns{0};
};

}  // namespace shelvora

#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace shelvora {

class SqliteDatabase;

// The local store of scheduled reports (db.scheduledReporting()): schedules, runs, deliveries and
// their events, reached through one dispatcher. The acting user is the store's current actor;
// the payload names the organization ("tenant_id"). Refusals are ScheduledReportingException
// with a "scheduled_" code; the reporting engine's export access refusals pass through as the
// engine gives them.
class ScheduledReportingModule {
public:
    explicit ScheduledReportingModule(SqliteDatabase& database);

    nlohmann::ordered_json scheduledReporting(const std::string& action, const nlohmann::ordered_json& payload);

private:
    // Creates the tables and indexes once per opening of the store's connection (it may have been
    // closed and opened again on another file).
    void ensureTables();

    SqliteDatabase& _database;
    std::atomic<std::uint64_t> _preparedOpening{0};
};

}  // namespace shelvora

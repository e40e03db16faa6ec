#include "core/database/sqlite/modules/notification_delivery_tally.h"

#include <string_view>

#include "core/database/sqlite/kept_tally.h"

namespace shelvora::notifications {
namespace {

constexpr std::string_view kKeyType = "TEXT NOT NULL";

// A delivery without a library is kept apart from one of a library whose id is empty text, so a
// library filter counts exactly the rows "library_id = ?" finds.
const sqlite::KeptTally& deliveryTally() {
    static const sqlite::KeptTally tally{"local_notification_deliveries",
                                         "local_notification_delivery_tally",
                                         "deliveries",
                                         {{"tenant_id", "", kKeyType},
                                          {"library_id", "IFNULL({row}.library_id, '')", kKeyType},
                                          {"without_library", "({row}.library_id IS NULL)", "INTEGER NOT NULL"},
                                          {"channel", "", kKeyType},
                                          {"status", "", kKeyType},
                                          {"event_key", "", kKeyType}},
                                         "",
                                         {"local_notification_delivery_tally_v1_insert",
                                          "local_notification_delivery_tally_v1_update",
                                          "local_notification_delivery_tally_v1_delete"}};
    return tally;
}

// As the usage sums read them: sent and delivered notices, their billed units.
const sqlite::KeptTally& usageTally() {
    static const sqlite::KeptTally tally{"local_notification_deliveries",
                                         "local_notification_usage_tally",
                                         "units",
                                         {{"tenant_id", "", kKeyType}, {"channel", "", kKeyType}},
                                         "{row}.status IN ('sent', 'delivered')",
                                         {"local_notification_usage_tally_v1_insert",
                                          "local_notification_usage_tally_v1_update",
                                          "local_notification_usage_tally_v1_delete"},
                                         "IFNULL({row}.billable_units, 0)"};
    return tally;
}

}  // namespace

void ensureNotificationUsageTally(sqlite::Connection& db) { sqlite::ensureKeptTally(db, usageTally()); }

std::optional<long long> talliedNotificationUnits(sqlite::Connection& db, const std::string& tenantId,
                                                  const std::string& channel) {
    if (!sqlite::keptTallyReady(db, usageTally())) return std::nullopt;
    const auto value = db.queryValue(
        "SELECT COALESCE(SUM(units), 0) FROM local_notification_usage_tally WHERE tenant_id = ? AND channel = ?",
        {tenantId, channel});
    return value ? value->toJson().get<long long>() : 0;
}

void ensureNotificationDeliveryTally(sqlite::Connection& db) { sqlite::ensureKeptTally(db, deliveryTally()); }

std::optional<long long> talliedNotificationDeliveries(sqlite::Connection& db, const std::string& tenantId,
                                                       const DeliveryTallyFilters& filters) {
    if (!sqlite::keptTallyReady(db, deliveryTally())) return std::nullopt;
    std::string sql = "SELECT COALESCE(SUM(deliveries), 0) FROM local_notification_delivery_tally WHERE tenant_id = ?";
    sqlite::Params params{tenantId};
    if (filters.libraryId) {
        sql += " AND (without_library = 1 OR library_id = ?)";
        params.emplace_back(*filters.libraryId);
    }
    for (const auto& [value, column] : {std::pair{&filters.channel, "channel"}, std::pair{&filters.status, "status"},
                                        std::pair{&filters.event, "event_key"}}) {
        if (!*value) continue;
        sql += std::string(" AND ") + column + " = ?";
        params.emplace_back(**value);
    }
    const auto value = db.queryValue(sql, params);
    return value ? value->toJson().get<long long>() : 0;
}

}  // namespace shelvora::notifications

#pragma once

#include <functional>
#include <string>

#include "core/services/interfaces/visitor_service.h"

namespace shelvora {

class SqliteDatabase;

// The visitor register of local mode over db.visitors(): one staff permission per operation, an
// action line in the support log for the summary and every change, and the desk's calendar dates
// turned into instants of the organization's day.
class SqliteVisitorService final : public VisitorService {
public:
    static constexpr const char* kLogSource = "SqliteVisitorService";
    // The organization's time-zone id, asked at each call; an unknown id means UTC.
    using ZoneProvider = std::function<std::string()>;

    // Without a provider the zone is the organization's (library_info.timezone).
    explicit SqliteVisitorService(SqliteDatabase& database, ZoneProvider zone = {});

    Json correct(const std::string& tenantId, const std::string& libraryId, const VisitCorrection& correction) override;
    Json createGuest(const std::string& tenantId, const std::string& libraryId, const std::string& name,
                     const std::string& purpose, const std::optional<std::string>& phone,
                     const std::optional<std::string>& notes) override;
    void deleteVisit(const std::string& tenantId, const std::string& libraryId, const std::string& visitId,
                     const std::string& reason) override;
    Json exit(const std::string& tenantId, const std::string& libraryId, const std::string& visitId) override;
    Json exitAll(const std::string& tenantId, const std::string& libraryId,
                 const std::string& confirmationToken) override;
    Json getDetails(const std::string& tenantId, const std::string& libraryId, const std::string& visitId) override;
    Json getSummary(const std::string& tenantId, const std::string& libraryId) override;
    Json getVisits(const std::string& tenantId, const std::string& libraryId, const VisitListQuery& query) override;
    std::vector<Json> lookupMembers(const std::string& tenantId, const std::string& libraryId, const std::string& query,
                                    int limit) override;
    Json toggleMember(const std::string& tenantId, const std::string& libraryId, const std::string& memberId,
                      const std::string& method) override;

    // The first instant of the calendar day the text names (a date, or a date-time whose written
    // date is taken), or the last millisecond of it with `end`, in the organization's zone, as a
    // stored instant text. Throws std::invalid_argument for text that is not a date.
    std::string dayBoundary(const std::string& text, bool end) const;

private:
    void require(const char* key) const;
    std::string zoneId() const;

    SqliteDatabase& _database;
    ZoneProvider _zone;
};

}  // namespace shelvora

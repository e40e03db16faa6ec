#pragma once

#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace shelvora {

// A member who still holds in-house reading-room loans may not leave. The desk tells this apart
// from every other failure, so it carries nothing but its code.
class VisitorExitBlockedException : public std::exception {
public:
    static constexpr const char* kCode = "VISITOR_ACTIVE_IN_HOUSE_LOANS";
    const char* what() const noexcept override { return kCode; }
};

// A correction of a recorded visit. Absent values are sent as null; the exit time is sent only
// when given or when `clearExit` asks to remove the recorded one.
struct VisitCorrection {
    std::string visitId;
    std::string reason;
    std::optional<std::string> purpose;
    std::optional<std::string> notes;
    std::optional<std::string> enteredAt;
    std::optional<std::string> exitedAt;
    std::optional<std::string> guestName;
    std::optional<std::string> guestPhone;
    bool clearExit = false;
};

// One page of the visit list; `limit` is at least 1. Empty filters are not applied.
struct VisitListQuery {
    int limit = 25;
    int offset = 0;
    std::optional<std::string> search;
    std::optional<std::string> visitorType;
    std::optional<std::string> purpose;
    std::optional<std::string> status;
    std::optional<std::string> from;
    std::optional<std::string> to;
};

// The visitor register of one library. Visits, summaries and look-up rows are the store's JSON
// objects, passed through unchanged. Failures are thrown; a blocked exit throws
// VisitorExitBlockedException.
class VisitorService {
public:
    using Json = nlohmann::ordered_json;

    virtual ~VisitorService() = default;

    virtual Json correct(const std::string& tenantId, const std::string& libraryId,
                         const VisitCorrection& correction) = 0;
    virtual Json createGuest(const std::string& tenantId, const std::string& libraryId, const std::string& name,
                             const std::string& purpose, const std::optional<std::string>& phone = std::nullopt,
                             const std::optional<std::string>& notes = std::nullopt) = 0;
    virtual void deleteVisit(const std::string& tenantId, const std::string& libraryId, const std::string& visitId,
                             const std::string& reason) = 0;
    virtual Json exit(const std::string& tenantId, const std::string& libraryId, const std::string& visitId) = 0;
    // The answer holds the counts "exited", "blocked" and "skipped".
    virtual Json exitAll(const std::string& tenantId, const std::string& libraryId,
                         const std::string& confirmationToken) = 0;
    virtual Json getDetails(const std::string& tenantId, const std::string& libraryId, const std::string& visitId) = 0;
    // The summary of the current day.
    virtual Json getSummary(const std::string& tenantId, const std::string& libraryId) = 0;
    // "items" and "pagination" (whose "total" the desk reads).
    virtual Json getVisits(const std::string& tenantId, const std::string& libraryId, const VisitListQuery& query) = 0;
    virtual std::vector<Json> lookupMembers(const std::string& tenantId, const std::string& libraryId,
                                            const std::string& query, int limit) = 0;
    // Enters a member without an open visit, or lets one with an open visit leave.
    // `method` is how the member was identified ("card_scan" or "manual").
    virtual Json toggleMember(const std::string& tenantId, const std::string& libraryId, const std::string& memberId,
                              const std::string& method) = 0;
};

}  // namespace shelvora

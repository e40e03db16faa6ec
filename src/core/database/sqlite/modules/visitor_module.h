#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

class SqliteDatabase;

// What a correction changes; absent values are left as stored.
struct VisitorCorrectionRequest {
    std::string visitId;
    std::string reason;
    std::optional<std::string> enteredAt;
    std::optional<std::string> exitedAt;
    bool clearExit = false;
    std::optional<std::string> purpose;
    std::optional<std::string> notes;
    std::optional<std::string> guestName;
    std::optional<std::string> guestPhone;
};

// Filters of one register page; absent ones add no condition.
struct VisitorRowsQuery {
    std::string search;
    std::optional<std::string> visitorType;
    std::optional<std::string> purpose;
    std::string status;
    // Inclusive bounds on the entry instant, in the stored form.
    std::optional<std::string> from;
    std::optional<std::string> to;
    int limit = 25;
    int offset = 0;
};

// The visitor register of local mode (db.visitors()): entries and exits of members and guests,
// the register's reads, and audited corrections and deletions. Every operation checks the actor's
// access to the library it touches; the actor is the session's. Each write runs in one
// transaction and raises the change counter after it commits. Failures are StateErrors with the
// desk's sentence (std::invalid_argument for a missing reason or guest name), and
// VisitorExitBlockedException when a member still holds an in-house item.
class VisitorModule {
public:
    using Json = nlohmann::ordered_json;

    explicit VisitorModule(SqliteDatabase& database);

    // Card scan or typed id: enters a member who is not inside, lets one who is leave. A second
    // scan within 1,200 ms of a card-scan event is ignored. {"visit", "action", "duplicateIgnored"}.
    Json toggleVisitorMemberRow(const std::string& tenantId, const std::string& libraryId, const std::string& memberId,
                                const std::string& method, const std::string& purpose);
    Json createGuestVisitorRow(const std::string& tenantId, const std::string& libraryId, const std::string& name,
                               const std::optional<std::string>& phone, const std::string& purpose,
                               const std::optional<std::string>& notes);
    Json exitVisitorRow(const std::string& visitId);
    // Everyone inside, in batches of 200 within one transaction. {"exited", "blocked", "skipped"}.
    Json exitAllVisitorRows(const std::string& tenantId, const std::string& libraryId);

    // {"items", "total", "limit", "offset"}; each visit carries its "assigned_items".
    Json getVisitorRows(const std::string& tenantId, const std::string& libraryId, const VisitorRowsQuery& query);
    // The figures of the window [start, end] (stored instant texts).
    Json getVisitorSummaryRows(const std::string& tenantId, const std::string& libraryId, const std::string& start,
                               const std::string& end);
    // {"visit", "activities"}.
    Json getVisitorDetailsRow(const std::string& tenantId, const std::string& libraryId, const std::string& visitId);
    std::vector<Json> lookupVisitorMemberRows(const std::string& tenantId, const std::string& libraryId,
                                              const std::string& query, int limit);
    // Whether the member has an open visit in the library (one look at the open key).
    bool memberIsInside(const std::string& tenantId, const std::string& libraryId, const std::string& memberId);
    Json correctVisitorRow(const VisitorCorrectionRequest& request);
    void deleteVisitorRow(const std::string& visitId, const std::string& reason);

private:
    std::string now() const;

    SqliteDatabase& _database;
};

}  // namespace shelvora

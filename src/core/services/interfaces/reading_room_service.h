#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace shelvora {

// One page of reservations; `limit` is at least 1. Empty filters are not applied.
struct ReservationListQuery {
    int limit = 25;
    int offset = 0;
    std::optional<std::string> status;
    std::optional<std::string> period;
    std::optional<std::string> roomId;
    std::optional<std::string> memberQuery;
};

// Reading rooms, tables, seats, closures, reservations, seat sessions, in-house loans and the
// reading-room settings of one library (`tenantId`, `libraryId`). Records are the store's JSON
// objects, passed through unchanged. Failures are thrown.
class ReadingRoomService {
public:
    using Json = nlohmann::ordered_json;

    virtual ~ReadingRoomService() = default;

    // Whether the service tells the desk of changes itself; when not, the desk refreshes on a timer.
    virtual bool pushesChanges() const = 0;

    virtual std::vector<Json> activeSessions(const std::string& tenantId, const std::string& libraryId) = 0;
    // `identifier`: accession number, else barcode, QR code, RFID tag or copy id.
    virtual Json assignInHouseLoan(const std::string& tenantId, const std::string& libraryId,
                                   const std::string& sessionId, const std::string& identifier) = 0;
    virtual Json availability(const std::string& tenantId, const std::string& libraryId, const std::string& roomId,
                              const std::string& date, int durationMinutes) = 0;
    virtual Json cancel(const std::string& tenantId, const std::string& libraryId, const std::string& reservationId,
                        const std::string& reason) = 0;
    // The whole answer; the member's visitor visit is recorded too.
    virtual Json checkIn(const std::string& tenantId, const std::string& libraryId,
                         const std::string& reservationId) = 0;
    virtual Json checkInMember(const std::string& tenantId, const std::string& libraryId, const std::string& memberId,
                               const std::string& roomId, const std::string& tableId,
                               const std::optional<std::string>& seatId) = 0;
    virtual Json checkOut(const std::string& tenantId, const std::string& libraryId, const std::string& sessionId) = 0;
    virtual std::vector<Json> closures(const std::string& tenantId, const std::string& libraryId) = 0;
    virtual Json createReservation(const std::string& tenantId, const std::string& libraryId, const Json& values) = 0;
    virtual Json dashboard(const std::string& tenantId, const std::string& libraryId) = 0;
    virtual void deleteClosure(const std::string& tenantId, const std::string& libraryId,
                               const std::string& closureId) = 0;
    // The staff user's in-house lookup preferences, or none when nothing is stored.
    virtual std::optional<Json> getInHouseLookupPreferences(const std::string& tenantId,
                                                            const std::string& userKey) = 0;
    virtual std::vector<Json> inHouseLoans(const std::string& tenantId, const std::string& libraryId) = 0;
    virtual Json inHouseWorkspace(const std::string& tenantId, const std::string& libraryId) = 0;
    // "items" and "pagination" (whose "total" the desk reads).
    virtual Json reservations(const std::string& tenantId, const std::string& libraryId,
                              const ReservationListQuery& query) = 0;
    virtual Json returnInHouseLoan(const std::string& tenantId, const std::string& libraryId,
                                   const std::string& loanId) = 0;
    virtual std::vector<Json> rooms(const std::string& tenantId, const std::string& libraryId) = 0;
    virtual Json saveClosure(const std::string& tenantId, const std::string& libraryId, const Json& values) = 0;
    virtual Json saveInHouseAllocationPolicy(const std::string& tenantId, const std::string& libraryId,
                                             bool allocationRequired) = 0;
    virtual void saveInHouseLookupPreferences(const std::string& tenantId, const std::string& userKey,
                                              const Json& preferences) = 0;
    // With "id" in `values` the record is updated, without it one is created.
    virtual Json saveRoom(const std::string& tenantId, const std::string& libraryId, const Json& values) = 0;
    virtual Json saveSeat(const std::string& tenantId, const std::string& libraryId, const Json& values) = 0;
    virtual Json saveSettings(const std::string& tenantId, const std::string& libraryId, const Json& values) = 0;
    virtual Json saveTable(const std::string& tenantId, const std::string& libraryId, const Json& values) = 0;
    // Items whose "cover_url" holds their first usable cover reference, or "".
    virtual std::vector<Json> searchInHouseItems(const std::string& tenantId, const std::string& libraryId,
                                                 const std::string& query) = 0;
    virtual std::vector<Json> searchMembers(const std::string& tenantId, const std::string& libraryId,
                                            const std::string& query, std::optional<int> limit = std::nullopt) = 0;
    virtual Json settings(const std::string& tenantId, const std::string& libraryId) = 0;
};

}  // namespace shelvora

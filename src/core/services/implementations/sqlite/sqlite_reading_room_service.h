#pragma once

#include <string>

#include "core/services/interfaces/reading_room_service.h"

namespace shelvora {

class SqliteDatabase;

// The reading room of local mode over db.readingRooms(): one staff permission per operation (a
// rate change also needs the pricing permission), an action line in the support log before each
// change, then one store operation. The member search adds each member's reading-room context;
// the item search marks which copies may be lent in-house.
class SqliteReadingRoomService final : public ReadingRoomService {
public:
    static constexpr const char* kLogSource = "SqliteReadingRoomService";

    explicit SqliteReadingRoomService(SqliteDatabase& database);

    // The desk sees local changes through the store's change counter, so it runs no refresh timer.
    bool pushesChanges() const override { return true; }

    std::vector<Json> activeSessions(const std::string& tenantId, const std::string& libraryId) override;
    Json assignInHouseLoan(const std::string& tenantId, const std::string& libraryId, const std::string& sessionId,
                           const std::string& identifier) override;
    Json availability(const std::string& tenantId, const std::string& libraryId, const std::string& roomId,
                      const std::string& date, int durationMinutes) override;
    Json cancel(const std::string& tenantId, const std::string& libraryId, const std::string& reservationId,
                const std::string& reason) override;
    Json checkIn(const std::string& tenantId, const std::string& libraryId, const std::string& reservationId) override;
    Json checkInMember(const std::string& tenantId, const std::string& libraryId, const std::string& memberId,
                       const std::string& roomId, const std::string& tableId,
                       const std::optional<std::string>& seatId) override;
    Json checkOut(const std::string& tenantId, const std::string& libraryId, const std::string& sessionId) override;
    std::vector<Json> closures(const std::string& tenantId, const std::string& libraryId) override;
    Json createReservation(const std::string& tenantId, const std::string& libraryId, const Json& values) override;
    Json dashboard(const std::string& tenantId, const std::string& libraryId) override;
    void deleteClosure(const std::string& tenantId, const std::string& libraryId,
                       const std::string& closureId) override;
    std::optional<Json> getInHouseLookupPreferences(const std::string& tenantId, const std::string& userKey) override;
    std::vector<Json> inHouseLoans(const std::string& tenantId, const std::string& libraryId) override;
    Json inHouseWorkspace(const std::string& tenantId, const std::string& libraryId) override;
    Json reservations(const std::string& tenantId, const std::string& libraryId,
                      const ReservationListQuery& query) override;
    Json returnInHouseLoan(const std::string& tenantId, const std::string& libraryId,
                           const std::string& loanId) override;
    std::vector<Json> rooms(const std::string& tenantId, const std::string& libraryId) override;
    Json saveClosure(const std::string& tenantId, const std::string& libraryId, const Json& values) override;
    Json saveInHouseAllocationPolicy(const std::string& tenantId, const std::string& libraryId,
                                     bool allocationRequired) override;
    void saveInHouseLookupPreferences(const std::string& tenantId, const std::string& userKey,
                                      const Json& preferences) override;
    Json saveRoom(const std::string& tenantId, const std::string& libraryId, const Json& values) override;
    Json saveSeat(const std::string& tenantId, const std::string& libraryId, const Json& values) override;
    Json saveSettings(const std::string& tenantId, const std::string& libraryId, const Json& values) override;
    Json saveTable(const std::string& tenantId, const std::string& libraryId, const Json& values) override;
    std::vector<Json> searchInHouseItems(const std::string& tenantId, const std::string& libraryId,
                                         const std::string& query) override;
    std::vector<Json> searchMembers(const std::string& tenantId, const std::string& libraryId,
                                    const std::string& query, std::optional<int> limit = std::nullopt) override;
    Json settings(const std::string& tenantId, const std::string& libraryId) override;

private:
    void require(const char* key) const;
    // Asks for the pricing permission when the save sets, clears or changes the stored rate of
    // the room, table or seat it names.
    void requirePricingIfChanged(const std::string& tenantId, const std::string& libraryId, const char* kind,
                                 const Json& values);

    SqliteDatabase& _database;
};

}  // namespace shelvora

#pragma once

#include <memory>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/reading_room_service.h"

namespace shelvora {

class SecureApiClient;

// The failure of a cloud reading-room request; its text is the message alone.
class CloudReadingRoomException : public cloud::CloudServiceError {
public:
    using cloud::CloudServiceError::CloudServiceError;
};

// Reading rooms through the cloud's "/reading-rooms" resources; the server checks permissions.
class CloudReadingRoomService final : public ReadingRoomService {
public:
    explicit CloudReadingRoomService(std::shared_ptr<SecureApiClient> cloudApi);

    bool pushesChanges() const override;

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
    std::vector<Json> searchMembers(const std::string& tenantId, const std::string& libraryId, const std::string& query,
                                    std::optional<int> limit) override;
    Json settings(const std::string& tenantId, const std::string& libraryId) override;

private:
    Json _get(const std::string& path);
    Json _post(const std::string& path, Json body);
    Json _put(const std::string& path, const Json& body);
    Json _save(const char* kind, const std::string& collection, const std::string& tenantId,
               const std::string& libraryId, const Json& values);

    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora

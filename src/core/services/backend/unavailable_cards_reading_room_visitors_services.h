#pragma once

#include <string>

#include "core/errors/errors.h"
#include "core/services/interfaces/library_card_service.h"
#include "core/services/interfaces/reading_room_service.h"
#include "core/services/interfaces/visitor_service.h"

namespace shelvora {

// The local library card and reading room services until they are built: every operation refuses
// with a plain sentence, so a screen shows why instead of failing silently.
inline constexpr const char* kB5LocalUnavailable = "This action is not available in local mode yet.";

class UnavailableLibraryCardService final : public LibraryCardService {
public:
    Json archiveTemplate(const std::string&) override { refuse(); }
    Json createCardList(const std::string&, const std::string&, const std::string&, const std::vector<std::string>&,
                        const std::string&) override {
        refuse();
    }
    void deleteCardList(const std::string&, bool, const std::string&) override { refuse(); }
    void deletePrinterCalibrationProfile(const std::string&) override { refuse(); }
    Json getCardListDetail(const std::string&, bool, const std::string&) override { refuse(); }
    std::vector<Json> getCardLists(const std::string&, bool, const std::string&) override { refuse(); }
    std::vector<Json> getPrinterCalibrationProfiles(const std::string&, const std::string&) override { refuse(); }
    Json getSettings(const std::string&) override { refuse(); }
    std::vector<Json> getTemplates(const std::string&) override { refuse(); }
    Json refreshPreviewSampleData(const std::vector<std::string>&, const std::string&) override { refuse(); }
    Json savePrinterCalibrationProfile(const Json&, const std::string&, const std::string&) override { refuse(); }
    Json saveSettings(const Json&, const std::string&) override { refuse(); }
    Json saveTemplate(const Json&, const std::optional<std::string>&, const std::string&) override { refuse(); }
    Json setDefaultTemplate(const std::string&, const std::string&) override { refuse(); }

private:
    [[noreturn]] static void refuse() { throw StateError(kB5LocalUnavailable); }
};

class UnavailableReadingRoomService final : public ReadingRoomService {
public:
    bool pushesChanges() const override { return false; }
    std::vector<Json> activeSessions(const std::string&, const std::string&) override { refuse(); }
    Json assignInHouseLoan(const std::string&, const std::string&, const std::string&, const std::string&) override {
        refuse();
    }
    Json availability(const std::string&, const std::string&, const std::string&, const std::string&, int) override {
        refuse();
    }
    Json cancel(const std::string&, const std::string&, const std::string&, const std::string&) override { refuse(); }
    Json checkIn(const std::string&, const std::string&, const std::string&) override { refuse(); }
    Json checkInMember(const std::string&, const std::string&, const std::string&, const std::string&,
                       const std::string&, const std::optional<std::string>&) override {
        refuse();
    }
    Json checkOut(const std::string&, const std::string&, const std::string&) override { refuse(); }
    std::vector<Json> closures(const std::string&, const std::string&) override { refuse(); }
    Json createReservation(const std::string&, const std::string&, const Json&) override { refuse(); }
    Json dashboard(const std::string&, const std::string&) override { refuse(); }
    void deleteClosure(const std::string&, const std::string&, const std::string&) override { refuse(); }
    std::optional<Json> getInHouseLookupPreferences(const std::string&, const std::string&) override { refuse(); }
    std::vector<Json> inHouseLoans(const std::string&, const std::string&) override { refuse(); }
    Json inHouseWorkspace(const std::string&, const std::string&) override { refuse(); }
    Json reservations(const std::string&, const std::string&, const ReservationListQuery&) override { refuse(); }
    Json returnInHouseLoan(const std::string&, const std::string&, const std::string&) override { refuse(); }
    std::vector<Json> rooms(const std::string&, const std::string&) override { refuse(); }
    Json saveClosure(const std::string&, const std::string&, const Json&) override { refuse(); }
    Json saveInHouseAllocationPolicy(const std::string&, const std::string&, bool) override { refuse(); }
    void saveInHouseLookupPreferences(const std::string&, const std::string&, const Json&) override { refuse(); }
    Json saveRoom(const std::string&, const std::string&, const Json&) override { refuse(); }
    Json saveSeat(const std::string&, const std::string&, const Json&) override { refuse(); }
    Json saveSettings(const std::string&, const std::string&, const Json&) override { refuse(); }
    Json saveTable(const std::string&, const std::string&, const Json&) override { refuse(); }
    std::vector<Json> searchInHouseItems(const std::string&, const std::string&, const std::string&) override {
        refuse();
    }
    std::vector<Json> searchMembers(const std::string&, const std::string&, const std::string&,
                                    std::optional<int>) override {
        refuse();
    }
    Json settings(const std::string&, const std::string&) override { refuse(); }

private:
    [[noreturn]] static void refuse() { throw StateError(kB5LocalUnavailable); }
};

}  // namespace shelvora

#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/services/interfaces/reading_room_service.h"
#include "support/worker_gate.h"

namespace shelvora::testing {

// A reading-room service with set answers for the desk's reads: it counts calls, can hold them at
// a gate and can fail one call. The desk's check-in, check-out, cancellation, booking and
// availability calls are recorded with their arguments; other writes throw.
class FakeReadingRoomService final : public ReadingRoomService {
public:
    bool pushes = true;
    Json dashboardAnswer = Json::object();
    std::vector<Json> roomsAnswer;
    Json reservationsAnswer = {{"items", Json::array()}, {"pagination", {{"total", 0}}}};
    std::vector<Json> sessionsAnswer;
    Json settingsAnswer = Json::object();
    std::vector<Json> membersAnswer;
    std::vector<Json> itemsAnswer;  // in-house item search
    std::vector<Json> loansAnswer;  // open in-house loans
    std::string refusedIdentifier;  // an in-house assignment of it fails with `failure`
    Json availabilityAnswer = Json::object();
    Json checkInMemberAnswer = {{"id", "session-new"}};
    std::vector<Json> closuresAnswer;
    std::optional<Json> storedPreferences;  // the user's in-house lookup preferences
    std::string failing;  // the call or setup write that throws, e.g. "dashboard"
    std::string failure = "The call failed.";  // what a failing write throws
    Gate gate;

    int calls(const std::string& name) {
        std::lock_guard lock(_mutex);
        int count = 0;
        for (const auto& call : _calls) count += call == name;
        return count;
    }
    std::vector<std::string> log() {
        std::lock_guard lock(_mutex);
        return _calls;
    }
    ReservationListQuery lastQuery() {
        std::lock_guard lock(_mutex);
        return _lastQuery;
    }
    // The recorded calls' arguments in order, e.g. {"checkIn", {"reservationId": "r1"}}.
    std::vector<std::pair<std::string, Json>> writes() {
        std::lock_guard lock(_mutex);
        return _writes;
    }
    std::string lastTenant() {
        std::lock_guard lock(_mutex);
        return _lastTenant;
    }

    bool pushesChanges() const override { return pushes; }
    std::vector<Json> activeSessions(const std::string& t, const std::string& l) override {
        enter("activeSessions", t, l);
        return sessionsAnswer;
    }
    Json dashboard(const std::string& t, const std::string& l) override {
        enter("dashboard", t, l);
        return dashboardAnswer;
    }
    std::vector<Json> rooms(const std::string& t, const std::string& l) override {
        enter("rooms", t, l);
        return roomsAnswer;
    }
    Json reservations(const std::string& t, const std::string& l, const ReservationListQuery& query) override {
        {
            std::lock_guard lock(_mutex);
            _lastQuery = query;
        }
        enter("reservations", t, l);
        return reservationsAnswer;
    }
    Json settings(const std::string& t, const std::string& l) override {
        enter("settings", t, l);
        return settingsAnswer;
    }
    std::vector<Json> closures(const std::string& t, const std::string& l) override {
        enter("closures", t, l);
        return closuresAnswer;
    }
    std::vector<Json> inHouseLoans(const std::string& t, const std::string& l) override {
        enter("inHouseLoans", t, l);
        return loansAnswer;
    }
    Json inHouseWorkspace(const std::string& t, const std::string& l) override {
        enter("inHouseWorkspace", t, l);
        return {{"dashboard", dashboardAnswer}, {"rooms", Json::array()}, {"settings", settingsAnswer}};
    }

    Json assignInHouseLoan(const std::string& t, const std::string& l, const std::string& session,
                           const std::string& identifier) override {
        write("assignInHouseLoan", t, l, {{"sessionId", session}, {"identifier", identifier}});
        if (!refusedIdentifier.empty() && identifier == refusedIdentifier) throw std::runtime_error(failure);
        return Json::object();
    }
    Json availability(const std::string& t, const std::string& l, const std::string& room, const std::string& date,
                      int minutes) override {
        write("availability", t, l, {{"roomId", room}, {"date", date}, {"minutes", minutes}});
        return availabilityAnswer;
    }
    Json cancel(const std::string& t, const std::string& l, const std::string& id, const std::string& reason) override {
        write("cancel", t, l, {{"reservationId", id}, {"reason", reason}});
        return Json::object();
    }
    Json checkIn(const std::string& t, const std::string& l, const std::string& id) override {
        write("checkIn", t, l, {{"reservationId", id}});
        return Json::object();
    }
    Json checkInMember(const std::string& t, const std::string& l, const std::string& member, const std::string& room,
                       const std::string& table, const std::optional<std::string>& seat) override {
        write("checkInMember", t, l,
              {{"memberId", member}, {"roomId", room}, {"tableId", table}, {"seatId", seat ? Json(*seat) : Json()}});
        return checkInMemberAnswer;
    }
    Json checkOut(const std::string& t, const std::string& l, const std::string& id) override {
        write("checkOut", t, l, {{"sessionId", id}});
        return Json::object();
    }
    Json createReservation(const std::string& t, const std::string& l, const Json& values) override {
        write("createReservation", t, l, values);
        return Json::object();
    }
    void deleteClosure(const std::string&, const std::string&, const std::string& id) override {
        write("deleteClosure", Json{{"id", id}});
    }
    std::optional<Json> getInHouseLookupPreferences(const std::string& t, const std::string& user) override {
        write("getInHouseLookupPreferences", t, "", {{"userKey", user}});
        std::lock_guard lock(_mutex);
        return storedPreferences;
    }
    Json returnInHouseLoan(const std::string& t, const std::string& l, const std::string& loan) override {
        write("returnInHouseLoan", t, l, {{"loanId", loan}});
        return Json::object();
    }
    Json saveClosure(const std::string&, const std::string&, const Json& values) override { return write("saveClosure", values); }
    // Answers the settings with the policy set.
    Json saveInHouseAllocationPolicy(const std::string& t, const std::string& l, bool required) override {
        write("saveInHouseAllocationPolicy", t, l, {{"required", required}});
        Json saved = settingsAnswer;
        saved["in_house_allocation_required"] = required;
        return saved;
    }
    void saveInHouseLookupPreferences(const std::string& t, const std::string& user, const Json& preferences) override {
        write("saveInHouseLookupPreferences", t, "", {{"userKey", user}, {"preferences", preferences}});
        std::lock_guard lock(_mutex);
        storedPreferences = preferences;
    }
    Json saveRoom(const std::string&, const std::string&, const Json& values) override { return write("saveRoom", values); }
    Json saveSeat(const std::string&, const std::string&, const Json& values) override { return write("saveSeat", values); }
    Json saveSettings(const std::string&, const std::string&, const Json& values) override { return write("saveSettings", values); }
    Json saveTable(const std::string&, const std::string&, const Json& values) override { return write("saveTable", values); }
    std::vector<Json> searchInHouseItems(const std::string& t, const std::string& l, const std::string& query) override {
        write("searchInHouseItems", t, l, {{"query", query}});
        return itemsAnswer;
    }
    std::vector<Json> searchMembers(const std::string& t, const std::string& l, const std::string& query,
                                    std::optional<int> limit) override {
        write("searchMembers", t, l, {{"query", query}, {"limit", limit ? Json(*limit) : Json()}});
        return membersAnswer;
    }

private:
    void enter(const std::string& name, const std::string& tenant, const std::string&) {
        {
            std::lock_guard lock(_mutex);
            _calls.push_back(name);
            _lastTenant = tenant;
        }
        gate.pass();
        if (failing == name) throw std::runtime_error("The " + name + " read failed.");
    }
    // A setup write: recorded as given and answered with its values.
    Json write(const std::string& name, const Json& values) {
        {
            std::lock_guard lock(_mutex);
            _writes.emplace_back(name, values);
        }
        if (failing == name) throw std::runtime_error("The " + name + " write failed.");
        return values;
    }
    void write(const std::string& name, const std::string& tenant, const std::string& library, Json arguments) {
        {
            std::lock_guard lock(_mutex);
            _calls.push_back(name);
            _lastTenant = tenant;
            arguments["libraryId"] = library;
            _writes.emplace_back(name, std::move(arguments));
        }
        gate.pass();
        if (failing == name) throw std::runtime_error(failure);
    }

    std::mutex _mutex;
    std::vector<std::string> _calls;
    std::vector<std::pair<std::string, Json>> _writes;
    ReservationListQuery _lastQuery;
    std::string _lastTenant;
};

}  // namespace shelvora::testing

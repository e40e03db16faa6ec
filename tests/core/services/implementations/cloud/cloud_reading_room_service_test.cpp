#include "core/services/implementations/cloud/cloud_reading_room_service.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/fake_cloud_api.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpResponse;

constexpr const char* kLoad = "Unable to load Reading Room data.";
constexpr const char* kSave = "Unable to save Reading Room data.";
constexpr const char* kUpdate = "Unable to update Reading Room data.";

std::string dumpAll(const std::vector<Json>& values) {
    std::string out;
    for (const auto& value : values) out += value.dump() + ";";
    return out;
}

class CloudReadingRoomServiceTest : public ::testing::Test {
protected:
    template <typename Call>
    CloudReadingRoomException failureOf(Call&& call) {
        try {
            call();
        } catch (const CloudReadingRoomException& error) {
            return error;
        }
        ADD_FAILURE() << "the call did not throw CloudReadingRoomException";
        return CloudReadingRoomException("", std::nullopt, std::nullopt);
    }

    FakeCloudApi cloud;
    CloudReadingRoomService service{cloud.client()};
};

struct Operation {
    const char* name;
    std::string method;
    std::string path;
    std::string target;
    std::string body;
    std::string answer;
    std::function<std::string(CloudReadingRoomService&)> call;
    std::string returned;
    std::string fallback;
};

const std::string kScopeQuery = "tenant_id=org-1&library_id=lib-1";
const std::string kScope = R"("tenant_id":"org-1","library_id":"lib-1")";
const std::string kItems = R"({"items":[{"id":"a"},"noise",{"id":"b"}]})";

std::vector<Operation> operations() {
    const std::string t = "org-1";
    const std::string l = "lib-1";
    return {
        {"activeSessions", "GET", "/reading-rooms/sessions", "/reading-rooms/sessions?" + kScopeQuery, "", kItems,
         [=](auto& s) { return dumpAll(s.activeSessions(t, l)); }, R"({"id":"a"};{"id":"b"};)", kLoad},
        {"assignInHouseLoan", "POST", "/reading-rooms/in-house-loans", "/reading-rooms/in-house-loans",
         "{" + kScope + R"(,"session_id":"s1","identifier":"ACC-1"})", R"({"loan":{"id":"n1"}})",
         [=](auto& s) { return s.assignInHouseLoan(t, l, "s1", "ACC-1").dump(); }, R"({"id":"n1"})", kSave},
        {"availability", "GET", "/reading-rooms/rooms/r1/availability",
         "/reading-rooms/rooms/r1/availability?" + kScopeQuery + "&date=2026-12-20&duration_minutes=90", "",
         R"({"slots":[]})", [=](auto& s) { return s.availability(t, l, "r1", "2026-12-20", 90).dump(); },
         R"({"slots":[]})", kLoad},
        {"cancel", "POST", "/reading-rooms/reservations/rs1/cancel", "/reading-rooms/reservations/rs1/cancel",
         "{" + kScope + R"(,"reason":"Ill"})", R"({"reservation":{"id":"rs1"}})",
         [=](auto& s) { return s.cancel(t, l, "rs1", "Ill").dump(); }, R"({"id":"rs1"})", kSave},
        {"checkIn", "POST", "/reading-rooms/reservations/rs1/check-in", "/reading-rooms/reservations/rs1/check-in",
         "{" + kScope + R"(,"ensure_visitor_visit":true})", R"({"session":{"id":"s1"},"visit":{"id":"v1"}})",
         [=](auto& s) { return s.checkIn(t, l, "rs1").dump(); }, R"({"session":{"id":"s1"},"visit":{"id":"v1"}})",
         kSave},
        {"checkInMember", "POST", "/reading-rooms/sessions/check-in", "/reading-rooms/sessions/check-in",
         "{" + kScope +
             R"(,"ensure_visitor_visit":true,"member_id":"m1","room_id":"r1","table_id":"tb1","seat_id":null})",
         R"({"session":{"id":"s1"}})",
         [=](auto& s) { return s.checkInMember(t, l, "m1", "r1", "tb1", std::nullopt).dump(); }, R"({"id":"s1"})",
         kSave},
        {"checkOut", "POST", "/reading-rooms/sessions/s1/check-out", "/reading-rooms/sessions/s1/check-out",
         "{" + kScope + "}", R"({"session":{"id":"s1"}})", [=](auto& s) { return s.checkOut(t, l, "s1").dump(); },
         R"({"id":"s1"})", kSave},
        {"closures", "GET", "/reading-rooms/closures", "/reading-rooms/closures?" + kScopeQuery, "", kItems,
         [=](auto& s) { return dumpAll(s.closures(t, l)); }, R"({"id":"a"};{"id":"b"};)", kLoad},
        {"createReservation", "POST", "/reading-rooms/reservations", "/reading-rooms/reservations",
         "{" + kScope + R"(,"member_id":"m1","seat_id":"st1"})", R"({"reservation":{"id":"rs1"}})",
         [=](auto& s) {
             return s.createReservation(t, l, Json{{"member_id", "m1"}, {"seat_id", "st1"}}).dump();
         },
         R"({"id":"rs1"})", kSave},
        {"dashboard", "GET", "/reading-rooms/dashboard", "/reading-rooms/dashboard?" + kScopeQuery, "",
         R"({"occupied":3})", [=](auto& s) { return s.dashboard(t, l).dump(); }, R"({"occupied":3})", kLoad},
        {"deleteClosure", "DELETE", "/reading-rooms/closures/c1", "/reading-rooms/closures/c1?" + kScopeQuery, "", "",
         [=](auto& s) {
             s.deleteClosure(t, l, "c1");
             return std::string("deleted");
         },
         "deleted", "Unable to delete the room closure."},
        {"getInHouseLookupPreferences", "GET", "/auth/preferences",
         "/auth/preferences?key=reading_room.in_house_lookup.org-1", "", R"({"value":{"mode":"barcode"}})",
         [=](auto& s) { return s.getInHouseLookupPreferences(t, "staff@x").value_or(Json("none")).dump(); },
         R"({"mode":"barcode"})", kLoad},
        {"inHouseLoans", "GET", "/reading-rooms/in-house-loans", "/reading-rooms/in-house-loans?" + kScopeQuery, "",
         kItems, [=](auto& s) { return dumpAll(s.inHouseLoans(t, l)); }, R"({"id":"a"};{"id":"b"};)", kLoad},
        {"inHouseWorkspace", "GET", "/reading-rooms/in-house-workspace",
         "/reading-rooms/in-house-workspace?" + kScopeQuery, "", R"({"loans":[]})",
         [=](auto& s) { return s.inHouseWorkspace(t, l).dump(); }, R"({"loans":[]})", kLoad},
        {"reservations", "GET", "/reading-rooms/reservations",
         "/reading-rooms/reservations?" + kScopeQuery +
             "&status=booked&period=today&room_id=r1&member=ana+%26+co&per_page=25&page=3",
         "", R"({"items":[],"pagination":{"total":0}})",
         [=](auto& s) {
             ReservationListQuery q;
             q.limit = 25;
             q.offset = 60;
             q.status = "booked";
             q.period = "today";
             q.roomId = "r1";
             q.memberQuery = "ana & co";
             return s.reservations(t, l, q).dump();
         },
         R"({"items":[],"pagination":{"total":0}})", kLoad},
        {"returnInHouseLoan", "POST", "/reading-rooms/in-house-loans/n1/return",
         "/reading-rooms/in-house-loans/n1/return", "{" + kScope + "}", R"({"loan":{"id":"n1"}})",
         [=](auto& s) { return s.returnInHouseLoan(t, l, "n1").dump(); }, R"({"id":"n1"})", kSave},
        {"rooms", "GET", "/reading-rooms/rooms", "/reading-rooms/rooms?" + kScopeQuery, "", kItems,
         [=](auto& s) { return dumpAll(s.rooms(t, l)); }, R"({"id":"a"};{"id":"b"};)", kLoad},
        {"saveClosure", "POST", "/reading-rooms/closures", "/reading-rooms/closures",
         "{" + kScope + R"(,"date":"2026-12-25"})", R"({"closure":{"id":"c1"}})",
         [=](auto& s) {
             return s.saveClosure(t, l, Json{{"date", "2026-12-25"}}).dump();
         },
         R"({"id":"c1"})", kSave},
        {"saveInHouseAllocationPolicy", "PUT", "/reading-rooms/in-house-settings", "/reading-rooms/in-house-settings",
         "{" + kScope + R"(,"in_house_allocation_required":true})", R"({"settings":{"a":1}})",
         [=](auto& s) { return s.saveInHouseAllocationPolicy(t, l, true).dump(); }, R"({"a":1})", kUpdate},
        {"saveInHouseLookupPreferences", "POST", "/auth/preferences", "/auth/preferences",
         R"({"key":"reading_room.in_house_lookup.org-1","value":{"mode":"rfid"}})", R"({"ok":true})",
         [=](auto& s) {
             s.saveInHouseLookupPreferences(t, "staff@x", Json{{"mode", "rfid"}});
             return std::string("saved");
         },
         "saved", kSave},
        {"saveRoom (update)", "PUT", "/reading-rooms/rooms/7", "/reading-rooms/rooms/7",
         "{" + kScope + R"(,"id":7,"name":"A"})", R"({"room":{"id":7}})",
         [=](auto& s) {
             return s.saveRoom(t, l, Json{{"id", 7}, {"name", "A"}}).dump();
         },
         R"({"id":7})", kUpdate},
        // A null id creates; the entry is still sent as given.
        {"saveRoom (create)", "POST", "/reading-rooms/rooms", "/reading-rooms/rooms",
         "{" + kScope + R"(,"id":null,"name":"A"})", R"({"room":{"id":7}})",
         [=](auto& s) {
             return s.saveRoom(t, l, Json{{"id", nullptr}, {"name", "A"}}).dump();
         },
         R"({"id":7})", kSave},
        {"saveSeat", "PUT", "/reading-rooms/seats/st%201", "/reading-rooms/seats/st%201",
         "{" + kScope + R"(,"id":"st 1"})", R"({"seat":{"id":"st 1"}})",
         [=](auto& s) {
             return s.saveSeat(t, l, Json{{"id", "st 1"}}).dump();
         },
         R"({"id":"st 1"})", kUpdate},
        {"saveSettings", "PUT", "/reading-rooms/settings", "/reading-rooms/settings",
         // A scope key in the values replaces the scope's value, in the scope's place.
         R"({"tenant_id":"org-1","library_id":"lib-2","max_hours":4})", R"({"settings":{"max_hours":4}})",
         [=](auto& s) {
             return s.saveSettings(t, l, Json{{"library_id", "lib-2"}, {"max_hours", 4}}).dump();
         },
         R"({"max_hours":4})", kUpdate},
        {"saveTable", "POST", "/reading-rooms/tables", "/reading-rooms/tables", "{" + kScope + R"(,"room_id":"r1"})",
         R"({"table":{"id":"tb1"}})",
         [=](auto& s) {
             return s.saveTable(t, l, Json{{"room_id", "r1"}}).dump();
         },
         R"({"id":"tb1"})", kSave},
        {"searchInHouseItems", "GET", "/reading-rooms/in-house-items",
         "/reading-rooms/in-house-items?" + kScopeQuery + "&search=war+and+peace&limit=20", "",
         R"({"items":[{"id":"i1","cover_url":"null","coverUrl":"  war.jpg "},{"id":"i2","imageUrl":" "},7]})",
         [=](auto& s) { return dumpAll(s.searchInHouseItems(t, l, "war and peace")); },
         R"({"id":"i1","cover_url":"war.jpg","coverUrl":"  war.jpg "};{"id":"i2","imageUrl":" ","cover_url":""};)",
         kLoad},
        {"searchMembers", "GET", "/reading-rooms/members",
         "/reading-rooms/members?" + kScopeQuery + "&search=ana&limit=20", "", kItems,
         [=](auto& s) { return dumpAll(s.searchMembers(t, l, "ana", 40)); }, R"({"id":"a"};{"id":"b"};)", kLoad},
        {"settings", "GET", "/reading-rooms/settings", "/reading-rooms/settings?" + kScopeQuery, "",
         R"({"settings":{"max_hours":4}})", [=](auto& s) { return s.settings(t, l).dump(); }, R"({"max_hours":4})",
         kLoad},
    };
}

TEST_F(CloudReadingRoomServiceTest, EachOperationSendsItsRequestAndReadsTheAnswer) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path,
                        op.answer.empty() ? FakeHttpResponse::text(200, "") : FakeHttpResponse::json(200, op.answer));
        EXPECT_EQ(op.call(service), op.returned);
        const auto request = cloud.lastRequest();
        EXPECT_EQ(request.method, op.method);
        EXPECT_EQ(request.target, op.target);
        EXPECT_EQ(sentBody(cloud), op.body);
    }
}

TEST_F(CloudReadingRoomServiceTest, FailuresCarryTheServersMessage) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path,
                        FakeHttpResponse::json(409, R"({"message":"Seat is taken.","error_code":"SEAT_TAKEN"})"));
        const auto error = failureOf([&] { op.call(service); });
        EXPECT_STREQ(error.what(), "Seat is taken.");
        EXPECT_EQ(error.errorCode(), "SEAT_TAKEN");
        EXPECT_EQ(error.statusCode(), 409);
    }
}

TEST_F(CloudReadingRoomServiceTest, AnEmptySuccessFailsWithTheRequestKindsSentenceButDeleteSucceeds) {
    for (const auto& op : operations()) {
        SCOPED_TRACE(op.name);
        cloud.server.on(op.method, op.path, FakeHttpResponse::text(200, ""));
        if (op.method == "DELETE") {
            EXPECT_EQ(op.call(service), "deleted");
            continue;
        }
        EXPECT_STREQ(failureOf([&] { op.call(service); }).what(), op.fallback.c_str());
    }
}

TEST_F(CloudReadingRoomServiceTest, MissingAnswerMembers) {
    struct Case {
        const char* name;
        std::string method;
        std::string path;
        std::function<void(CloudReadingRoomService&)> call;
        const char* fallback;
    };
    const Case failing[] = {
        {"loan", "POST", "/reading-rooms/in-house-loans", [](auto& s) { s.assignInHouseLoan("t", "l", "s", "i"); },
         kSave},
        {"session", "POST", "/reading-rooms/sessions/s1/check-out", [](auto& s) { s.checkOut("t", "l", "s1"); }, kSave},
        {"room", "PUT", "/reading-rooms/rooms/7",
         [](auto& s) {
             s.saveRoom("t", "l", Json{{"id", 7}});
         },
         kUpdate},
        {"settings of a save", "PUT", "/reading-rooms/settings",
         [](auto& s) { s.saveSettings("t", "l", Json::object()); }, kUpdate},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.name);
        cloud.server.on(c.method, c.path, FakeHttpResponse::json(200, R"({"ok":true})"));
        EXPECT_STREQ(failureOf([&] { c.call(service); }).what(), c.fallback);
    }

    cloud.server.on("GET", "/reading-rooms/settings", FakeHttpResponse::json(200, R"({"ok":true})"));
    EXPECT_EQ(service.settings("t", "l"), Json::object());
    cloud.server.on("GET", "/reading-rooms/rooms", FakeHttpResponse::json(200, R"({"ok":true})"));
    EXPECT_TRUE(service.rooms("t", "l").empty());
    for (const char* value : {R"({"value":[1]})", R"({"value":"text"})", "{}"}) {
        SCOPED_TRACE(value);
        cloud.server.on("GET", "/auth/preferences", FakeHttpResponse::json(200, value));
        EXPECT_FALSE(service.getInHouseLookupPreferences("t", "u").has_value());
    }
}

TEST_F(CloudReadingRoomServiceTest, ReservationPagesAndEmptyFilters) {
    cloud.server.on("GET", "/reading-rooms/reservations", FakeHttpResponse::json(200, R"({"items":[]})"));
    for (const auto& [offset, page] :
         std::vector<std::pair<int, const char*>>{{0, "1"}, {24, "1"}, {25, "2"}, {60, "3"}}) {
        SCOPED_TRACE(offset);
        ReservationListQuery query;
        query.limit = 25;
        query.offset = offset;
        query.status = "";
        service.reservations("t", "l", query);
        EXPECT_EQ(cloud.lastRequest().target,
                  std::string("/reading-rooms/reservations?tenant_id=t&library_id=l&per_page=25&page=") + page);
    }
    const auto before = cloud.server.requestCount();
    ReservationListQuery zero;
    zero.limit = 0;
    EXPECT_THROW(service.reservations("t", "l", zero), std::invalid_argument);
    EXPECT_EQ(cloud.server.requestCount(), before);
}

TEST_F(CloudReadingRoomServiceTest, ASavedRecordIdStaysOnePathSegment) {
    const std::string encoded = "/reading-rooms/rooms/..%2Fsettings%3Fx%3D1";
    cloud.server.on("PUT", encoded, FakeHttpResponse::json(200, R"({"room":{"id":"x"}})"));
    service.saveRoom("t", "l", Json{{"id", "../settings?x=1"}});
    EXPECT_EQ(cloud.lastRequest().target, encoded);
}

TEST_F(CloudReadingRoomServiceTest, SavesLogWhetherTheyCreateOrUpdate) {
    cloud.server.on("PUT", "/reading-rooms/rooms/7", FakeHttpResponse::json(200, R"({"room":{"id":7}})"));
    cloud.server.on("POST", "/reading-rooms/tables", FakeHttpResponse::json(200, R"({"table":{"id":1}})"));
    const shelvora::testing::SupportLogRecording recording;
    service.saveRoom("t", "l", Json{{"id", 7}, {"name", "A"}});
    service.saveTable("t", "l", Json{{"name", "B"}});
    const std::string log = recording.text();
    EXPECT_NE(log.find("CloudReadingRoomService: ACTION updateRoom"), std::string::npos) << log;
    EXPECT_NE(log.find("CloudReadingRoomService: ACTION createTable"), std::string::npos) << log;
}

TEST_F(CloudReadingRoomServiceTest, TheDeskKeepsItsTimedRefresh) { EXPECT_FALSE(service.pushesChanges()); }

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

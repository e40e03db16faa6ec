#include "core/services/implementations/cloud/cloud_reading_room_service.h"

#include <cctype>
#include <stdexcept>
#include <utility>

#include "core/api/http_client.h"
#include "core/services/implementations/cloud/cloud_library_scope.h"
#include "core/services/implementations/cloud/cloud_map_answer.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/api/secure_api_client.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using cloud::CloudPath;

constexpr const char* kReadingRoomSource = "CloudReadingRoomService";
constexpr const char* kReadingRoomLoad = "Unable to load Reading Room data.";
constexpr const char* kReadingRoomSave = "Unable to save Reading Room data.";
constexpr const char* kReadingRoomUpdate = "Unable to update Reading Room data.";
constexpr const char* kReadingRoomDeleteClosure = "Unable to delete the room closure.";
constexpr const char* kReadingRoomPreferencePrefix = "reading_room.in_house_lookup.";
// Searches always ask the server for this many rows.
constexpr int kReadingRoomSearchLimit = 20;

// The scope followed by every entry of `values`; a scope key in `values` replaces the scope's value.
Json scopedValues(const std::string& tenantId, const std::string& libraryId, const Json& values) {
    Json body = cloud::libraryScopeBody(tenantId, libraryId);
    if (values.is_object()) {
        for (auto it = values.begin(); it != values.end(); ++it) body[it.key()] = it.value();
    }
    return body;
}

// The answer's object member `key`; an answer without it fails the operation.
Json roomObjectMember(const Json& answer, const char* key, const char* fallback) {
    return cloud::requireObjectMember<CloudReadingRoomException>(answer, key, fallback);
}

std::vector<Json> items(const Json& answer) {
    std::vector<Json> out;
    const auto it = answer.find("items");
    if (it == answer.end() || !it->is_array()) return out;
    for (const auto& item : *it) {
        if (item.is_object()) out.push_back(item);
    }
    return out;
}

// The item with "cover_url" set to its first usable cover reference, or "".
Json normalizeInHouseItem(Json item) {
    std::string cover;
    for (const char* key : {"cover_url", "imageUrl", "coverUrl", "coverImageUrl", "cover_image_url"}) {
        const auto it = item.find(key);
        if (it == item.end() || it->is_null()) continue;
        const std::string text = cloud::trimmed(it->is_string() ? it->get<std::string>() : it->dump());
        if (!text.empty() && text != "null") {
            cover = text;
            break;
        }
    }
    item["cover_url"] = cover;
    return item;
}

std::string preferenceKey(const std::string& tenantId) { return kReadingRoomPreferencePrefix + tenantId; }

// A record id as one path segment: text as it is, anything else in its JSON form.
std::string idText(const Json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

}  // namespace

CloudReadingRoomService::CloudReadingRoomService(std::shared_ptr<SecureApiClient> cloudApi)
    : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudReadingRoomService needs the client");
}

// The cloud sends no change notices: the desk keeps its timed refresh.
bool CloudReadingRoomService::pushesChanges() const { return false; }

Json CloudReadingRoomService::_get(const std::string& path) {
    return cloud::requireData<CloudReadingRoomException>(_cloudApi->get<Json>(path, cloud::wholeAnswer),
                                                         kReadingRoomLoad);
}

Json CloudReadingRoomService::_post(const std::string& path, Json body) {
    return cloud::requireData<CloudReadingRoomException>(
        _cloudApi->post<Json>(path, {.body = std::move(body)}, cloud::wholeAnswer), kReadingRoomSave);
}

Json CloudReadingRoomService::_put(const std::string& path, const Json& body) {
    return cloud::requireData<CloudReadingRoomException>(_cloudApi->put<Json>(path, body, cloud::wholeAnswer),
                                                         kReadingRoomUpdate);
}

Json CloudReadingRoomService::_save(const char* kind, const std::string& collection, const std::string& tenantId,
                                    const std::string& libraryId, const Json& values) {
    const Json body = scopedValues(tenantId, libraryId, values);
    const std::string name(kind);
    std::string capitalized = name;
    capitalized[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitalized[0])));
    const auto id = values.is_object() ? values.find("id") : values.end();
    if (!values.is_object() || id == values.end() || id->is_null()) {
        SupportLogger::action(kReadingRoomSource, "create" + capitalized);
        return roomObjectMember(_post(collection, body), kind, kReadingRoomSave);
    }
    SupportLogger::action(kReadingRoomSource, "update" + capitalized);
    return roomObjectMember(_put(CloudPath(collection).segment(idText(*id)).str(), body), kind, kReadingRoomUpdate);
}

std::vector<Json> CloudReadingRoomService::activeSessions(const std::string& tenantId, const std::string& libraryId) {
    return items(_get(cloud::libraryScopeQuery(tenantId, libraryId).appendTo("/reading-rooms/sessions")));
}

Json CloudReadingRoomService::assignInHouseLoan(const std::string& tenantId, const std::string& libraryId,
                                                const std::string& sessionId, const std::string& identifier) {
    Json body = cloud::libraryScopeBody(tenantId, libraryId);
    body["session_id"] = sessionId;
    body["identifier"] = identifier;
    SupportLogger::action(kReadingRoomSource, "assignInHouseLoan");
    return roomObjectMember(_post("/reading-rooms/in-house-loans", std::move(body)), "loan", kReadingRoomSave);
}

Json CloudReadingRoomService::availability(const std::string& tenantId, const std::string& libraryId,
                                           const std::string& roomId, const std::string& date, int durationMinutes) {
    return _get(cloud::libraryScopeQuery(tenantId, libraryId)
                    .add("date", date)
                    .number("duration_minutes", durationMinutes)
                    .appendTo(CloudPath("/reading-rooms/rooms").segment(roomId).literal("/availability").str()));
}

Json CloudReadingRoomService::cancel(const std::string& tenantId, const std::string& libraryId,
                                     const std::string& reservationId, const std::string& reason) {
    Json body = cloud::libraryScopeBody(tenantId, libraryId);
    body["reason"] = reason;
    SupportLogger::action(kReadingRoomSource, "cancelReservation");
    const auto path = CloudPath("/reading-rooms/reservations").segment(reservationId).literal("/cancel").str();
    return roomObjectMember(_post(path, std::move(body)), "reservation", kReadingRoomSave);
}

Json CloudReadingRoomService::checkIn(const std::string& tenantId, const std::string& libraryId,
                                      const std::string& reservationId) {
    Json body = cloud::libraryScopeBody(tenantId, libraryId);
    body["ensure_visitor_visit"] = true;
    SupportLogger::action(kReadingRoomSource, "checkIn");
    return _post(CloudPath("/reading-rooms/reservations").segment(reservationId).literal("/check-in").str(),
                 std::move(body));
}

Json CloudReadingRoomService::checkInMember(const std::string& tenantId, const std::string& libraryId,
                                            const std::string& memberId, const std::string& roomId,
                                            const std::string& tableId, const std::optional<std::string>& seatId) {
    Json body = cloud::libraryScopeBody(tenantId, libraryId);
    body["ensure_visitor_visit"] = true;
    body["member_id"] = memberId;
    body["room_id"] = roomId;
    body["table_id"] = tableId;
    body["seat_id"] = seatId ? Json(*seatId) : Json(nullptr);
    SupportLogger::action(kReadingRoomSource, "checkInMember");
    return roomObjectMember(_post("/reading-rooms/sessions/check-in", std::move(body)), "session", kReadingRoomSave);
}

Json CloudReadingRoomService::checkOut(const std::string& tenantId, const std::string& libraryId,
                                       const std::string& sessionId) {
    SupportLogger::action(kReadingRoomSource, "checkOut");
    const auto path = CloudPath("/reading-rooms/sessions").segment(sessionId).literal("/check-out").str();
    return roomObjectMember(_post(path, cloud::libraryScopeBody(tenantId, libraryId)), "session", kReadingRoomSave);
}

std::vector<Json> CloudReadingRoomService::closures(const std::string& tenantId, const std::string& libraryId) {
    return items(_get(cloud::libraryScopeQuery(tenantId, libraryId).appendTo("/reading-rooms/closures")));
}

Json CloudReadingRoomService::createReservation(const std::string& tenantId, const std::string& libraryId,
                                                const Json& values) {
    SupportLogger::action(kReadingRoomSource, "createReservation");
    return roomObjectMember(_post("/reading-rooms/reservations", scopedValues(tenantId, libraryId, values)),
                            "reservation", kReadingRoomSave);
}

Json CloudReadingRoomService::dashboard(const std::string& tenantId, const std::string& libraryId) {
    return _get(cloud::libraryScopeQuery(tenantId, libraryId).appendTo("/reading-rooms/dashboard"));
}

void CloudReadingRoomService::deleteClosure(const std::string& tenantId, const std::string& libraryId,
                                            const std::string& closureId) {
    SupportLogger::action(kReadingRoomSource, "deleteClosure");
    const auto result = _cloudApi->del(cloud::libraryScopeQuery(tenantId, libraryId)
                                           .appendTo(CloudPath("/reading-rooms/closures").segment(closureId).str()));
    if (!result.success) {
        throw CloudReadingRoomException(cloud::failureMessage(result, kReadingRoomDeleteClosure), result.errorCode,
                                        result.statusCode);
    }
}

std::optional<Json> CloudReadingRoomService::getInHouseLookupPreferences(const std::string& tenantId,
                                                                         const std::string& /*userKey*/) {
    // The server keeps preferences for the signed-in user.
    const auto answer =
        _get(cloud::LibraryReadQuery().add("key", preferenceKey(tenantId)).appendTo("/auth/preferences"));
    const auto value = answer.find("value");
    if (value == answer.end() || !value->is_object()) return std::nullopt;
    return *value;
}

std::vector<Json> CloudReadingRoomService::inHouseLoans(const std::string& tenantId, const std::string& libraryId) {
    return items(_get(cloud::libraryScopeQuery(tenantId, libraryId).appendTo("/reading-rooms/in-house-loans")));
}

Json CloudReadingRoomService::inHouseWorkspace(const std::string& tenantId, const std::string& libraryId) {
    return _get(cloud::libraryScopeQuery(tenantId, libraryId).appendTo("/reading-rooms/in-house-workspace"));
}

Json CloudReadingRoomService::reservations(const std::string& tenantId, const std::string& libraryId,
                                           const ReservationListQuery& query) {
    if (query.limit < 1) throw std::invalid_argument("The reservation list needs a page size of at least 1.");
    const long long page = static_cast<long long>(query.offset) / query.limit + 1;
    return _get(cloud::libraryScopeQuery(tenantId, libraryId)
                    .add("status", query.status)
                    .add("period", query.period)
                    .add("room_id", query.roomId)
                    .add("member", query.memberQuery)
                    .number("per_page", query.limit)
                    .number("page", page)
                    .appendTo("/reading-rooms/reservations"));
}

Json CloudReadingRoomService::returnInHouseLoan(const std::string& tenantId, const std::string& libraryId,
                                                const std::string& loanId) {
    SupportLogger::action(kReadingRoomSource, "returnInHouseLoan");
    const auto path = CloudPath("/reading-rooms/in-house-loans").segment(loanId).literal("/return").str();
    return roomObjectMember(_post(path, cloud::libraryScopeBody(tenantId, libraryId)), "loan", kReadingRoomSave);
}

std::vector<Json> CloudReadingRoomService::rooms(const std::string& tenantId, const std::string& libraryId) {
    return items(_get(cloud::libraryScopeQuery(tenantId, libraryId).appendTo("/reading-rooms/rooms")));
}

Json CloudReadingRoomService::saveClosure(const std::string& tenantId, const std::string& libraryId,
                                          const Json& values) {
    SupportLogger::action(kReadingRoomSource, "saveClosure");
    return roomObjectMember(_post("/reading-rooms/closures", scopedValues(tenantId, libraryId, values)), "closure",
                            kReadingRoomSave);
}

Json CloudReadingRoomService::saveInHouseAllocationPolicy(const std::string& tenantId, const std::string& libraryId,
                                                          bool allocationRequired) {
    Json body = cloud::libraryScopeBody(tenantId, libraryId);
    body["in_house_allocation_required"] = allocationRequired;
    SupportLogger::action(kReadingRoomSource, "saveInHouseAllocationPolicy");
    return roomObjectMember(_put("/reading-rooms/in-house-settings", body), "settings", kReadingRoomUpdate);
}

void CloudReadingRoomService::saveInHouseLookupPreferences(const std::string& tenantId, const std::string& /*userKey*/,
                                                           const Json& preferences) {
    Json body = Json::object();
    body["key"] = preferenceKey(tenantId);
    body["value"] = preferences;
    _post("/auth/preferences", std::move(body));
}

Json CloudReadingRoomService::saveRoom(const std::string& tenantId, const std::string& libraryId, const Json& values) {
    return _save("room", "/reading-rooms/rooms", tenantId, libraryId, values);
}

Json CloudReadingRoomService::saveSeat(const std::string& tenantId, const std::string& libraryId, const Json& values) {
    return _save("seat", "/reading-rooms/seats", tenantId, libraryId, values);
}

Json CloudReadingRoomService::saveSettings(const std::string& tenantId, const std::string& libraryId,
                                           const Json& values) {
    SupportLogger::action(kReadingRoomSource, "saveSettings");
    return roomObjectMember(_put("/reading-rooms/settings", scopedValues(tenantId, libraryId, values)), "settings",
                            kReadingRoomUpdate);
}

Json CloudReadingRoomService::saveTable(const std::string& tenantId, const std::string& libraryId, const Json& values) {
    return _save("table", "/reading-rooms/tables", tenantId, libraryId, values);
}

std::vector<Json> CloudReadingRoomService::searchInHouseItems(const std::string& tenantId, const std::string& libraryId,
                                                              const std::string& query) {
    auto found = items(_get(cloud::libraryScopeQuery(tenantId, libraryId)
                                .add("search", query)
                                .number("limit", kReadingRoomSearchLimit)
                                .appendTo("/reading-rooms/in-house-items")));
    for (auto& item : found) item = normalizeInHouseItem(std::move(item));
    return found;
}

std::vector<Json> CloudReadingRoomService::searchMembers(const std::string& tenantId, const std::string& libraryId,
                                                         const std::string& query, std::optional<int> /*limit*/) {
    return items(_get(cloud::libraryScopeQuery(tenantId, libraryId)
                          .add("search", query)
                          .number("limit", kReadingRoomSearchLimit)
                          .appendTo("/reading-rooms/members")));
}

Json CloudReadingRoomService::settings(const std::string& tenantId, const std::string& libraryId) {
    const auto answer = _get(cloud::libraryScopeQuery(tenantId, libraryId).appendTo("/reading-rooms/settings"));
    const auto it = answer.find("settings");
    return it != answer.end() && it->is_object() ? *it : Json::object();
}

}  // namespace shelvora

#include "core/services/implementations/sqlite/sqlite_reading_room_service.h"

#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/reading_room/reading_room_eligibility.h"
#include "core/database/sqlite/modules/reading_room/reading_room_records.h"
#include "core/database/sqlite/modules/reading_room/reading_room_settings.h"
#include "core/database/sqlite/modules/reading_room/reading_room_values.h"
#include "core/database/sqlite/modules/reading_room_module.h"
#include "core/database/sqlite/modules/user_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = ReadingRoomService::Json;
using reading_room::SettingColumn;
using reading_room::SettingKind;

constexpr const char* kRoleRefused = "The current staff role cannot perform this action.";
constexpr const char* kSettingsPermission = "reading_rooms.settings.manage";
constexpr const char* kPricingPermission = "reading_rooms.pricing.manage";
constexpr const char* kCheckInPermission = "reading_rooms.check_in_out";

void logAction(const char* text) { SupportLogger::action(SqliteReadingRoomService::kLogSource, text); }

// The check-in view lists this many members, whatever it asks for.
constexpr std::size_t kMembersFound = 20;

// A value as text ("" for none).
std::string answerText(const Json& value) {
    if (value.is_null()) return "";
    return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string memberFieldText(const Json& row, const char* key) {
    const auto it = row.find(key);
    return it == row.end() ? "" : answerText(*it);
}

bool isPricingSetting(std::string_view key) {
    return key == "paid_usage_enabled" || key == "default_hourly_rate" || key == "payment_required_before_confirmation";
}

bool isDuration(std::string_view key) {
    return key == "slot_minutes" || key == "minimum_minutes" || key == "maximum_minutes";
}

// The value a setting holds after a save of `values`: the given one, else the stored one, except
// the durations, which a save without them sets to their defaults.
Json valueAfterSave(const SettingColumn& column, const Json& values, const Json& current) {
    const std::string key(column.key);
    const auto given = values.find(key);
    if (given != values.end() && !given->is_null()) return *given;
    if (isDuration(key)) return static_cast<long long>(column.fallback);
    return current.contains(key) ? current[key] : Json();
}

bool sameSetting(const SettingColumn& column, const Json& left, const Json& right) {
    switch (column.kind) {
        case SettingKind::Flag:
            return reading_room::readFlag(left, column.fallback != 0) ==
                   reading_room::readFlag(right, column.fallback != 0);
        case SettingKind::Rate:
            return reading_room::readMinorAmount(left) == reading_room::readMinorAmount(right);
        case SettingKind::Count: {
            const auto whole = [](const Json& value) -> std::optional<long long> {
                if (value.is_number() && std::isfinite(value.get<double>())) {
                    return static_cast<long long>(std::trunc(value.get<double>()));
                }
                return std::nullopt;
            };
            const auto a = whole(left);
            const auto b = whole(right);
            return a && b ? *a == *b : left == right;
        }
    }
    return false;
}

// A rate as a real number: a number, or text that is one; nothing for no rate or other text.
std::optional<double> rateNumber(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    const std::string text = trim(value.get<std::string>());
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

// The settings of a save as the store takes them: the record's own fields of a read are dropped.
Json settingsToSave(const Json& values) {
    Json copy = Json::object();
    if (!values.is_object()) return values;
    for (const auto& [key, value] : values.items()) {
        if (!reading_room::isSettingsRecordField(key)) copy[key] = value;
    }
    return copy;
}

std::string lookupPreferenceKey(const std::string& tenantId) { return "reading_room.in_house_lookup." + tenantId; }

}  // namespace

SqliteReadingRoomService::SqliteReadingRoomService(SqliteDatabase& database) : _database(database) {}

void SqliteReadingRoomService::require(const char* key) const {
    if (!_database.currentActorHolds(key)) throw StateError(kRoleRefused);
}

void SqliteReadingRoomService::requirePricingIfChanged(const std::string& tenantId, const std::string& libraryId,
                                                       const char* kind, const Json& values) {
    std::optional<double> stored;
    if (const auto id = reading_room::givenId(values)) {
        // Only the one record's stored rate is read, not the library's whole layout.
        const std::string_view which(kind);
        const std::string_view table =
            which == "room" ? "reading_rooms" : which == "table" ? "reading_room_tables" : "reading_room_seats";
        _database.requireCurrentActorLibraryAccess({libraryId});
        const auto record = _database.withConnection(
            [&](sqlite::Connection& db) { return reading_room::scopedRecord(db, table, *id, tenantId, libraryId); });
        if (record) stored = rateNumber(record->value("hourly_rate", Json()));
    }
    const auto given = values.find("hourly_rate");
    const std::optional<double> next = given == values.end() ? std::nullopt : rateNumber(*given);
    if (stored != next) require(kPricingPermission);
}

Json SqliteReadingRoomService::settings(const std::string& tenantId, const std::string& libraryId) {
    const bool allowed = _database.currentActorHolds("reading_rooms.view") ||
                         _database.currentActorHolds("reading_rooms.check_in_out") ||
                         _database.currentActorHolds(kSettingsPermission) ||
                         _database.currentActorHolds(kPricingPermission);
    if (!allowed) require("reading_rooms.view");
    return _database.readingRooms().getReadingRoomSettingsData(tenantId, libraryId);
}

Json SqliteReadingRoomService::saveSettings(const std::string& tenantId, const std::string& libraryId,
                                            const Json& values) {
    const Json current = _database.readingRooms().getReadingRoomSettingsData(tenantId, libraryId);
    Json copy = settingsToSave(values);
    if (!copy.is_object()) copy = Json::object();
    if (!copy.contains("in_house_allocation_required") || copy["in_house_allocation_required"].is_null()) {
        copy["in_house_allocation_required"] = current.value("in_house_allocation_required", Json(0));
    }
    bool settingsChange = false;
    bool pricingChange = false;
    for (const auto& column : reading_room::settingColumns()) {
        const std::string key(column.key);
        if (sameSetting(column, current[key], valueAfterSave(column, copy, current))) continue;
        (isPricingSetting(key) ? pricingChange : settingsChange) = true;
    }
    if (settingsChange) require(kSettingsPermission);
    if (pricingChange) require(kPricingPermission);
    if (!settingsChange && !pricingChange) return current;
    logAction("saveSettings");
    return _database.readingRooms().saveReadingRoomSettingsData(tenantId, libraryId, copy);
}

Json SqliteReadingRoomService::saveInHouseAllocationPolicy(const std::string& tenantId, const std::string& libraryId,
                                                           bool allocationRequired) {
    require(kSettingsPermission);
    const Json current = _database.readingRooms().getReadingRoomSettingsData(tenantId, libraryId);
    if (reading_room::readFlag(current["in_house_allocation_required"], false) == allocationRequired) return current;
    logAction("saveInHouseAllocationPolicy");
    Json values = Json::object();
    for (const auto& column : reading_room::settingColumns()) {
        const std::string key(column.key);
        values[key] = current[key];
    }
    values["in_house_allocation_required"] = allocationRequired;
    return _database.readingRooms().saveReadingRoomSettingsData(tenantId, libraryId, values);
}

std::vector<Json> SqliteReadingRoomService::rooms(const std::string& tenantId, const std::string& libraryId) {
    require("reading_rooms.view");
    return _database.readingRooms().getReadingRoomRows(tenantId, libraryId);
}

Json SqliteReadingRoomService::saveRoom(const std::string& tenantId, const std::string& libraryId,
                                        const Json& values) {
    require("reading_rooms.rooms.manage");
    requirePricingIfChanged(tenantId, libraryId, "room", values);
    logAction(reading_room::givenId(values) ? "updateRoom" : "createRoom");
    return _database.readingRooms().saveReadingRoomData(tenantId, libraryId, values);
}

Json SqliteReadingRoomService::saveTable(const std::string& tenantId, const std::string& libraryId,
                                         const Json& values) {
    require("reading_rooms.seats.manage");
    requirePricingIfChanged(tenantId, libraryId, "table", values);
    logAction(reading_room::givenId(values) ? "updateTable" : "createTable");
    return _database.readingRooms().saveReadingRoomTableData(tenantId, libraryId, values);
}

Json SqliteReadingRoomService::saveSeat(const std::string& tenantId, const std::string& libraryId,
                                        const Json& values) {
    require("reading_rooms.seats.manage");
    requirePricingIfChanged(tenantId, libraryId, "seat", values);
    logAction(reading_room::givenId(values) ? "updateSeat" : "createSeat");
    return _database.readingRooms().saveReadingRoomSeatData(tenantId, libraryId, values);
}

std::vector<Json> SqliteReadingRoomService::closures(const std::string& tenantId, const std::string& libraryId) {
    require(kSettingsPermission);
    return _database.readingRooms().getReadingRoomClosureRows(tenantId, libraryId);
}

Json SqliteReadingRoomService::saveClosure(const std::string& tenantId, const std::string& libraryId,
                                           const Json& values) {
    require(kSettingsPermission);
    logAction("saveClosure");
    return _database.readingRooms().saveReadingRoomClosureData(tenantId, libraryId, values);
}

void SqliteReadingRoomService::deleteClosure(const std::string& tenantId, const std::string& libraryId,
                                             const std::string& closureId) {
    require(kSettingsPermission);
    logAction("deleteClosure");
    _database.readingRooms().deleteReadingRoomClosureData(tenantId, libraryId, closureId);
}

Json SqliteReadingRoomService::availability(const std::string& tenantId, const std::string& libraryId,
                                            const std::string& roomId, const std::string& date, int durationMinutes) {
    require("reading_rooms.reservations.manage");
    return _database.readingRooms().getReadingRoomAvailabilityData(tenantId, libraryId, roomId, durationMinutes,
                                                                   date);
}

std::optional<Json> SqliteReadingRoomService::getInHouseLookupPreferences(const std::string& tenantId,
                                                                          const std::string& userKey) {
    auto stored = _database.users().getUserPreference(userKey, lookupPreferenceKey(tenantId));
    if (!stored || !stored->is_object()) return std::nullopt;
    return stored;
}

void SqliteReadingRoomService::saveInHouseLookupPreferences(const std::string& tenantId, const std::string& userKey,
                                                            const Json& preferences) {
    _database.users().saveUserPreference(userKey, lookupPreferenceKey(tenantId), preferences);
}

Json SqliteReadingRoomService::createReservation(const std::string& tenantId, const std::string& libraryId,
                                                 const Json& values) {
    require("reading_rooms.reservations.manage");
    // A rate typed at the desk instead of the position's is a pricing decision.
    if (const auto rate = values.find("hourly_rate"); rate != values.end() && !rate->is_null()) {
        require(kPricingPermission);
    }
    logAction("createReservation");
    return _database.readingRooms().createReadingRoomReservationData(tenantId, libraryId, values);
}

Json SqliteReadingRoomService::cancel(const std::string& tenantId, const std::string& libraryId,
                                      const std::string& reservationId, const std::string& reason) {
    require("reading_rooms.reservations.manage");
    logAction("cancelReservation");
    return _database.readingRooms().cancelReadingRoomReservationData(tenantId, libraryId, reservationId, reason);
}

Json SqliteReadingRoomService::reservations(const std::string& tenantId, const std::string& libraryId,
                                            const ReservationListQuery& query) {
    require("reading_rooms.reservations.manage");
    ReservationRowsQuery rows;
    rows.limit = query.limit;
    rows.offset = query.offset;
    rows.memberSearch = query.memberQuery.value_or("");
    rows.period = query.period.value_or("");
    rows.roomId = query.roomId.value_or("");
    rows.status = query.status.value_or("");
    return _database.readingRooms().getReadingRoomReservationRows(tenantId, libraryId, rows);
}

Json SqliteReadingRoomService::checkIn(const std::string& tenantId, const std::string& libraryId,
                                       const std::string& reservationId) {
    require(kCheckInPermission);
    logAction("checkIn");
    return _database.readingRooms().checkInReadingRoomData(tenantId, libraryId, reservationId, true);
}

Json SqliteReadingRoomService::checkInMember(const std::string& tenantId, const std::string& libraryId,
                                             const std::string& memberId, const std::string& roomId,
                                             const std::string& tableId, const std::optional<std::string>& seatId) {
    require(kCheckInPermission);
    logAction("checkInMember");
    return _database.readingRooms().checkInReadingRoomMemberData(tenantId, libraryId,
                                                                 {{"ensure_visitor_visit", true},
                                                                  {"member_id", memberId},
                                                                  {"room_id", roomId},
                                                                  {"table_id", tableId},
                                                                  {"seat_id", seatId.value_or("")}});
}

Json SqliteReadingRoomService::checkOut(const std::string& tenantId, const std::string& libraryId,
                                        const std::string& sessionId) {
    require(kCheckInPermission);
    logAction("checkOut");
    return _database.readingRooms().checkOutReadingRoomData(tenantId, libraryId, sessionId);
}

Json SqliteReadingRoomService::dashboard(const std::string& tenantId, const std::string& libraryId) {
    require("reading_rooms.view");
    return _database.readingRooms().getReadingRoomDashboardData(tenantId, libraryId);
}

std::vector<Json> SqliteReadingRoomService::activeSessions(const std::string& tenantId, const std::string& libraryId) {
    require(kCheckInPermission);
    return _database.readingRooms().getActiveReadingRoomSessionRows(tenantId, libraryId);
}

Json SqliteReadingRoomService::inHouseWorkspace(const std::string& tenantId, const std::string& libraryId) {
    require(kCheckInPermission);
    return _database.readingRooms().getReadingRoomInHouseWorkspaceData(tenantId, libraryId);
}

std::vector<Json> SqliteReadingRoomService::inHouseLoans(const std::string& tenantId, const std::string& libraryId) {
    require(kCheckInPermission);
    return _database.readingRooms().getReadingRoomInHouseLoanRows(tenantId, libraryId);
}

Json SqliteReadingRoomService::assignInHouseLoan(const std::string& tenantId, const std::string& libraryId,
                                                 const std::string& sessionId, const std::string& identifier) {
    require(kCheckInPermission);
    logAction("assignInHouseLoan");
    return _database.readingRooms().assignReadingRoomInHouseLoanData(tenantId, libraryId, sessionId, identifier);
}

Json SqliteReadingRoomService::returnInHouseLoan(const std::string& tenantId, const std::string& libraryId,
                                                 const std::string& loanId) {
    require(kCheckInPermission);
    logAction("returnInHouseLoan");
    return _database.readingRooms().returnReadingRoomInHouseLoanData(tenantId, libraryId, loanId);
}

std::vector<Json> SqliteReadingRoomService::searchMembers(const std::string& tenantId, const std::string& libraryId,
                                                          const std::string& query, std::optional<int>) {
    require(kCheckInPermission);
    logAction("searchMembers");
    const std::string text = trim(query);
    if (text.empty()) return {};
    // Card numbers first, then the member search's own fields; each member once, at most 20.
    std::vector<Json> found;
    std::set<std::string> seen;
    const auto collect = [&](const std::string& field) {
        members::MemberListFilters filters;
        filters.libraryId = libraryId;
        filters.search = text;
        filters.searchField = field;
        filters.searchMatch = "contains";
        filters.status = "active";
        members::MemberListPage page;
        page.limit = kMembersFound;
        for (auto& row : _database.members().getMemberRows(tenantId, filters, page)) {
            const std::string id = memberFieldText(row, "id");
            if (id.empty() || !seen.insert(id).second || found.size() >= kMembersFound) continue;
            found.push_back(std::move(row));
        }
    };
    collect("library_card_number");
    if (found.size() < kMembersFound) collect("");
    std::vector<std::string> ids;
    for (const auto& row : found) ids.push_back(memberFieldText(row, "id"));
    const Json contexts = _database.readingRooms().getReadingRoomMemberContexts(tenantId, libraryId, ids);
    const Json settings = _database.readingRooms().getReadingRoomSettingsData(tenantId, libraryId);
    const bool walkInAllowed = !reading_room::readFlag(settings.value("paid_usage_enabled", Json()), false);
    std::vector<Json> answer;
    for (const auto& row : found) {
        const std::string id = memberFieldText(row, "id");
        const std::string fullName = memberFieldText(row, "full_name");
        Json member{{"id", id},
                    {"full_name", fullName.empty() ? row.value("name", Json()) : Json(fullName)},
                    {"library_card_number", row.value("library_card_number", Json())},
                    {"profile_image", row.value("user_profile_image", row.value("profile_image", Json()))},
                    {"walk_in_allowed", walkInAllowed}};
        if (contexts.contains(id)) {
            for (const auto& [key, value] : contexts[id].items()) member[key] = value;
        }
        answer.push_back(std::move(member));
    }
    return answer;
}

std::vector<Json> SqliteReadingRoomService::searchInHouseItems(const std::string& tenantId,
                                                               const std::string& libraryId,
                                                               const std::string& query) {
    require(kCheckInPermission);
    const auto copies =
        _database.collectionItems().circulation().lookupCirculationCopies(tenantId, query, "in_house", libraryId, 20);
    std::map<std::string, Json> loansByCopy;
    for (auto& loan : _database.readingRooms().getReadingRoomInHouseLoanRows(tenantId, libraryId)) {
        const std::string copyId = memberFieldText(loan, "copy_id");
        loansByCopy[copyId] = std::move(loan);
    }
    std::vector<Json> answer;
    for (const auto& copy : copies) {
        const auto first = [&](std::initializer_list<const char*> keys) {
            for (const char* key : keys) {
                if (const auto it = copy.find(key); it != copy.end() && !it->is_null()) return *it;
            }
            return Json();
        };
        const std::string copyId = answerText(first({"copyId", "copy_id"}));
        const Json title = first({"title", "primary_title"});
        const auto loan = loansByCopy.find(copyId);
        const bool assigned = loan != loansByCopy.end();
        const Json status = first({"status"});
        const bool eligible =
            !assigned && reading_room::lendableInHouse(answerText(first({"lendingRestriction", "lending_restriction"})),
                                                       answerText(status));
        answer.push_back(Json{
            {"copy_id", copyId},
            {"item_title", title.is_null() || (title.is_string() && title.get<std::string>().empty()) ? Json("-") : title},
            {"author", first({"author"})},
            {"publisher", first({"publisher"})},
            {"barcode", first({"barcode"})},
            {"accession_number", first({"accessionNumber", "accession_number"})},
            {"qr_code", first({"qrCode", "qr_code"})},
            {"rfid_uid", first({"rfidUid", "rfid_uid"})},
            {"shelf_location", first({"shelfLocation", "shelf_location"})},
            {"call_number", first({"callNumber", "call_number"})},
            {"cover_url", first({"imageUrl", "cover_url"})},
            {"status", assigned ? Json("assigned") : status.is_null() ? Json("available") : status},
            {"issued_to", assigned ? Json{{"name", loan->second.value("member_name", Json())},
                                          {"member_id", loan->second.value("member_visible_id", Json())}}
                                   : Json()},
            {"eligible", eligible},
            {"blocked_reason", assigned ? Json("already_assigned") : eligible ? Json() : Json("not_reference_only")}});
    }
    return answer;
}

}  // namespace shelvora

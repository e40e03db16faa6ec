#include "core/database/sqlite/modules/library_locations/inventory_values.h"

#include <array>

#include "core/database/sqlite/modules/library_locations/location_values.h"
#include "core/utils/text.h"

namespace shelvora::library_locations {
namespace {

long long storedCount(const Json& row, const char* key) {
    return integerOf(row.contains(key) ? row[key] : Json(), 0);
}

bool filledText(const Json& row, const char* key) { return !trim(rowText(row, key)).empty(); }

}  // namespace

std::string lowerText(const std::string& text) { return toLowerAscii(text); }

std::vector<std::string> inventoryLocations(const Json& session) {
    std::vector<std::string> codes;
    const auto list = session.find("location_codes");
    if (list != session.end() && list->is_string()) {
        const Json decoded = Json::parse(list->get<std::string>(), nullptr, false);
        if (decoded.is_array()) {
            for (const auto& code : decoded) codes.push_back(code.is_string() ? code.get<std::string>() : code.dump());
            return codes;
        }
    }
    codes.push_back(rowText(session, "location_code"));
    return codes;
}

std::optional<std::string> bestInventoryIdentifier(const Json& copy) {
    for (const char* key : {"accession_number", "barcode", "qr_code", "rfid_uid"}) {
        const std::string value = trim(rowText(copy, key));
        if (!value.empty()) return value;
    }
    return std::nullopt;
}

Json serializeInventorySession(const Json& row) {
    const auto codes = inventoryLocations(row);
    const std::string name = rowText(row, "name");
    const std::string status = rowText(row, "status");
    return Json{{"id", rowText(row, "id")},
                {"tenantId", rowText(row, "tenant_id")},
                {"libraryId", rowText(row, "library_id")},
                {"locationId", rowTextOrNull(row, "location_id")},
                {"locationCode", rowTextOrNull(row, "location_code")},
                {"locationCodes", codes},
                {"inCirculationCount", storedCount(row, "in_circulation_count")},
                {"name", name},
                {"status", row.contains("status") && !row["status"].is_null() ? status : std::string("active")},
                {"expectedCount", storedCount(row, "expected_count")},
                {"scannedCount", storedCount(row, "scanned_count")},
                {"foundCount", storedCount(row, "found_count")},
                {"missingCount", storedCount(row, "missing_count")},
                {"misplacedCount", storedCount(row, "misplaced_count")},
                {"unknownCount", storedCount(row, "unknown_count")},
                {"startedAt", rowTextOrNull(row, "started_at")},
                {"completedAt", rowTextOrNull(row, "completed_at")}};
}

Json serializeInventoryItem(const Json& row) {
    std::string title;
    for (const char* key : {"title_snapshot", "title", "primary_title"}) {
        if (filledText(row, key)) {
            title = rowText(row, key);
            break;
        }
    }
    const Json expected = row.contains("expected_in_session") ? row["expected_in_session"] : Json();
    const Json circulation = row.contains("in_circulation") ? row["in_circulation"] : Json();
    return Json{{"id", rowText(row, "id")},
                {"sessionId", rowText(row, "session_id")},
                {"copyId", rowTextOrNull(row, "copy_id")},
                {"identifier", rowText(row, "identifier")},
                {"title", title},
                {"expectedLocation", rowTextOrNull(row, "expected_location")},
                {"observedLocation", rowTextOrNull(row, "observed_location")},
                {"currentLocation", rowTextOrNull(row, "current_location")},
                {"copyStatus", rowTextOrNull(row, "copy_status")},
                {"result", row.contains("result") && !row["result"].is_null() ? rowText(row, "result")
                                                                              : std::string("pending")},
                {"expectedInSession", !(integerOf(expected, 1) == 0 && !expected.is_null())},
                {"inCirculation", integerOf(circulation, 0) == 1},
                {"verificationMethod", rowTextOrNull(row, "verification_method")},
                {"verifiedAt", rowTextOrNull(row, "verified_at")},
                {"resolution", rowTextOrNull(row, "resolution")},
                {"note", rowTextOrNull(row, "note")},
                {"scannedAt", rowTextOrNull(row, "scanned_at")},
                {"resolvedAt", rowTextOrNull(row, "resolved_at")}};
}

void refreshLocalInventoryCounts(sqlite::Connection& db, const std::string& sessionId, const std::string& now) {
    const auto counts = db.queryOne(
        "SELECT COALESCE(SUM(scanned_at IS NOT NULL AND scanned_at <> ''), 0) AS scanned, "
        "COALESCE(SUM(in_circulation = 1), 0) AS circulating, "
        "COALESCE(SUM(result = 'found'), 0) AS found, COALESCE(SUM(result = 'missing'), 0) AS missing, "
        "COALESCE(SUM(result = 'misplaced'), 0) AS misplaced, COALESCE(SUM(result = 'unknown'), 0) AS unknown, "
        "COALESCE(SUM(expected_in_session = 1), 0) AS expected "
        "FROM inventory_session_items WHERE session_id = ?",
        {sessionId});
    const Json c = counts ? *counts : Json::object();
    db.execute(
        "UPDATE inventory_sessions SET scanned_count = ?, in_circulation_count = ?, found_count = ?, "
        "missing_count = ?, misplaced_count = ?, unknown_count = ?, "
        "expected_count = CASE WHEN location_codes IS NOT NULL THEN ? ELSE expected_count END, updated_at = ? "
        "WHERE id = ?",
        {storedCount(c, "scanned"), storedCount(c, "circulating"), storedCount(c, "found"), storedCount(c, "missing"),
         storedCount(c, "misplaced"), storedCount(c, "unknown"), storedCount(c, "expected"), now, sessionId});
}

namespace {

// What one item adds to each counter, in the order of the counter columns below.
std::array<long long, 7> itemCounts(const Json& row) {
    const std::string result = rowText(row, "result");
    const bool scanned = row.contains("scanned_at") && row["scanned_at"].is_string() &&
                         !row["scanned_at"].get<std::string>().empty();
    return {scanned ? 1 : 0,
            storedCount(row, "in_circulation") == 1 ? 1 : 0,
            result == "found" ? 1 : 0,
            result == "missing" ? 1 : 0,
            result == "misplaced" ? 1 : 0,
            result == "unknown" ? 1 : 0,
            storedCount(row, "expected_in_session") == 1 ? 1 : 0};
}

}  // namespace

void addInventoryCountChange(sqlite::Connection& db, const std::string& sessionId, const std::optional<Json>& before,
                             const Json& after, const std::string& now) {
    auto change = itemCounts(after);
    if (before) {
        const auto previous = itemCounts(*before);
        for (std::size_t i = 0; i < change.size(); ++i) change[i] -= previous[i];
    }
    db.execute(
        "UPDATE inventory_sessions SET scanned_count = scanned_count + ?, "
        "in_circulation_count = in_circulation_count + ?, found_count = found_count + ?, "
        "missing_count = missing_count + ?, misplaced_count = misplaced_count + ?, unknown_count = unknown_count + ?, "
        "expected_count = CASE WHEN location_codes IS NOT NULL THEN expected_count + ? ELSE expected_count END, "
        "updated_at = ? WHERE id = ?",
        {change[0], change[1], change[2], change[3], change[4], change[5], change[6], now, sessionId});
}

std::optional<Json> inventorySessionRow(sqlite::Connection& db, const std::string& tenantId,
                                        const std::string& libraryId, const std::string& sessionId,
                                        bool activeOnly) {
    return db.queryOne(std::string("SELECT * FROM inventory_sessions WHERE id = ? AND tenant_id = ? AND library_id = ?") +
                           (activeOnly ? " AND status = 'active'" : ""),
                       {sessionId, tenantId, libraryId});
}

std::optional<Json> inventoryItemRow(sqlite::Connection& db, const std::string& sessionId, const std::string& itemId) {
    return db.queryOne(
        "SELECT i.*, cat.primary_title AS primary_title FROM inventory_session_items i "
        "LEFT JOIN copies c ON c.id = i.copy_id LEFT JOIN library_catalogs lc ON lc.id = c.library_catalog_id "
        "LEFT JOIN catalogs cat ON cat.id = lc.catalog_id WHERE i.session_id = ? AND i.id = ?",
        {sessionId, itemId});
}

}  // namespace shelvora::library_locations

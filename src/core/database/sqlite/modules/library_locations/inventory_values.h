#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

// The maps of the stock check store and the rules its operations share.
namespace shelvora::library_locations {

using Json = nlohmann::ordered_json;

// The session's scope: its location list, else its one location (empty text when both are
// missing).
std::vector<std::string> inventoryLocations(const Json& session);

// The first non-blank of accession number, barcode, QR code and RFID, trimmed; none when all are
// blank.
std::optional<std::string> bestInventoryIdentifier(const Json& copy);

Json serializeInventorySession(const Json& row);
Json serializeInventoryItem(const Json& row);

// Recomputes the session's counters from its items in one aggregate query (the expected count
// only for sessions with a location list) and writes them with `now`.
void refreshLocalInventoryCounts(sqlite::Connection& db, const std::string& sessionId, const std::string& now);

// Adds one item's change to the session's counters: its row before the write (none for a new
// item) and after it. The counters stay what refreshLocalInventoryCounts would give, without
// reading the rest of the check.
void addInventoryCountChange(sqlite::Connection& db, const std::string& sessionId, const std::optional<Json>& before,
                             const Json& after, const std::string& now);

// The stored session row, scoped to its organization and library; only active ones when asked.
std::optional<Json> inventorySessionRow(sqlite::Connection& db, const std::string& tenantId,
                                        const std::string& libraryId, const std::string& sessionId,
                                        bool activeOnly);

// An item row with the catalogue title and, when asked, the copy's present shelf and status.
std::optional<Json> inventoryItemRow(sqlite::Connection& db, const std::string& sessionId, const std::string& itemId);

// Lower-cased ASCII text, as the engine's LOWER compares.
std::string lowerText(const std::string& text);

}  // namespace shelvora::library_locations

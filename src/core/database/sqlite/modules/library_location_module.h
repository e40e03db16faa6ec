#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

class SqliteDatabase;

// The shelf locations of a library and their stock checks in local mode (db.libraryLocations()).
// A copy stands on a location when both belong to the same organization and library and the
// copy's shelf text, trimmed and lower-cased, equals the location's code trimmed and lower-cased.
// Every operation checks the actor's access to the library; reads need "collections.view", every
// write "collections.update". Each write is one transaction with its audit entry and raises the
// change counter. Failures are StateErrors carrying the sentence the screens show.
class LibraryLocationModule {
public:
    using Json = nlohmann::ordered_json;

    explicit LibraryLocationModule(SqliteDatabase& database);

    // --- Locations ----------------------------------------------------------------------------

    // {"locations", "total", "page", "per_page", "last_page"}; per page clamped to 1..100, the page
    // to the pages there are; the search matches code or name literally (% and _ included).
    Json getLibraryLocationPage(const std::string& tenantId, const std::string& libraryId, long long page,
                                long long perPage, const std::string& search);
    // Every location of the library, ordered by code.
    std::vector<Json> getLibraryLocationRows(const std::string& tenantId, const std::string& libraryId,
                                             const std::string& search);
    // "tenant_id", "library_id", "code", "name", "description", "image_path".
    Json createLibraryLocationRow(const Json& values);
    // "code", "name", "description" and optionally "image_path". A changed code relabels the
    // copies that carried the old one (deleted ones included).
    Json updateLibraryLocationRow(const std::string& id, const Json& values);
    // Refused while active copies carry the code.
    void deleteLibraryLocationRow(const std::string& id);

    // --- Stock checks -------------------------------------------------------------------------

    // "tenant_id", "library_id", "name", "all_locations", "location_codes", "location_code".
    Json createInventorySessionRow(const Json& values);
    // {"duplicate", "item"}; method "scan" or "manual".
    Json scanInventorySessionItem(const std::string& tenantId, const std::string& libraryId,
                                  const std::string& sessionId, const std::string& identifier,
                                  const std::string& method, const std::string& observedLocation);
    // action: "mark_missing", "mark_found", "move_here", "accept_location" or "ignore".
    Json resolveInventorySessionItem(const std::string& tenantId, const std::string& libraryId,
                                     const std::string& sessionId, const std::string& itemId,
                                     const std::string& action, const std::string& note);
    Json completeInventorySessionRow(const std::string& tenantId, const std::string& libraryId,
                                     const std::string& sessionId);
    // {"session", "summary", "items", "pagination"}.
    Json getInventorySessionDetail(const std::string& tenantId, const std::string& libraryId,
                                   const std::string& sessionId, const std::string& locationCode, long long page,
                                   long long perPage, const std::string& result, const std::string& search);
    // {"sessions", "pagination"}, 25 a page; status "all", "active" or "completed".
    Json getInventorySessionPage(const std::string& tenantId, const std::string& libraryId, long long page,
                                 const std::string& status);

private:
    SqliteDatabase& _database;
};

}  // namespace shelvora

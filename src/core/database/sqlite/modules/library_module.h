#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/clock.h"

namespace shelvora {

class SqliteDatabase;

// The local organization and its libraries (branches): the organization rows (tenants), the
// libraries, the single organization profile (library_info) and the library profile
// questionnaire (tenants.library_dna_json).
//
// Every organization has one main library (is_main = 1, created as "local-main-library" named
// "Main Library"): it is never deleted, an update keeps its name, and it is named "Main Library"
// again whenever its name is blank or equals the organization's name. Library names are unique
// within an organization, ignoring letter case and surrounding blanks.
//
// A library map is the libraries row (after an update, the stored row with the changes over
// it) with "description" as text or null, "is_main" as 1 or 0, and the usage counts
// "total_collection", "total_member", "total_staff" with "can_delete" (not the main library and
// all three 0).
//
// The module widens its three tables (creates them when missing, adds missing columns) before it
// uses them. Refusals throw StateError with a sentence the screens show; engine errors pass
// unchanged. Writes are audited on their own transaction.
//
// Access: the organization profile, organization rows and questionnaire need "organization.view"
// or "organization.update" (the profile also serves the start-up load and first-run setup);
// libraries need "library.view", "library.create", "library.update" or "library.delete", and an
// update or delete needs the library within the actor's reach. Lists hold only the libraries the
// actor may reach. The organization is always the session's: a payload's tenant_id is not taken,
// and naming another organization is refused.
class LibraryModule {
public:
    static constexpr std::string_view kMainLibraryId = "local-main-library";
    static constexpr std::string_view kMainLibraryName = "Main Library";

    LibraryModule(SqliteDatabase& database, std::shared_ptr<const Clock> clock);

    // Stores the profile (keys that are not library_info columns are dropped) in the first row,
    // creating it when there is none, and brings the organization row and the main library in
    // line with it, all in one transaction.
    void saveLibraryInfo(const nlohmann::ordered_json& profile);
    // The first library_info row, or none.
    std::optional<nlohmann::ordered_json> getLibraryInfo();
    // Every tenants row, every column.
    std::vector<nlohmann::ordered_json> getTenantRows();

    // The organization's libraries by creation time, then name. With a user key (users id, uuid or
    // e-mail), only the libraries that user may reach: all for a system administrator or an
    // admin, owner or system_admin role, its library_access grants otherwise, none for an unknown
    // user. An empty key lists all.
    std::vector<nlohmann::ordered_json> getLibraryRows(const std::optional<std::string>& tenantId,
                                                       const std::optional<std::string>& currentUserId = std::nullopt);

    // Payload keys: id (create only), tenant_id, name, description, is_main (create only), address,
    // phone, email, website, timezone, latitude, longitude, public_status_message, image_path,
    // weekly_hours, temporary_closures. Throws StateError "A library with this name already
    // exists.".
    nlohmann::ordered_json createLibraryRow(const nlohmann::ordered_json& payload);
    // Only the keys given change (a null image_path clears the picture); the main library keeps
    // its name. Throws StateError "Library not found." or "A library with this name already
    // exists.".
    nlohmann::ordered_json updateLibraryRow(std::string_view libraryId, const nlohmann::ordered_json& payload);
    // Nothing for an unknown id. Throws StateError "Library cannot be deleted." for the main
    // library or one with collection records, members or staff.
    void deleteLibraryRow(std::string_view libraryId);

    // An organization type as the organization profile keeps it: its id and its label.
    struct OrganizationTypeName {
        std::string id;
        std::string label;
    };
    // Stores the questionnaire (an opaque JSON object), creating the organization row "Your
    // Organization" when missing; audited in the name of the current actor. A given type becomes
    // the organization profile's type in the same transaction when the profile has none yet.
    void saveLibraryDna(std::string_view tenantId, const nlohmann::ordered_json& questionnaire,
                        const std::optional<OrganizationTypeName>& organizationType = std::nullopt);
    // The stored questionnaire object, or none. Throws FormatError when the stored text is not JSON.
    std::optional<nlohmann::ordered_json> getLibraryDna(std::string_view tenantId);

private:
    std::string now() const;

    void ensureTenantColumns(sqlite::Connection& db);
    void ensureLibraryColumns(sqlite::Connection& db);
    std::set<std::string> ensureLibraryInfoColumns(sqlite::Connection& db);

    // Answers the organization the profile belongs to.
    std::string syncDefaultLibrary(sqlite::Connection& db, const nlohmann::ordered_json& profile);
    void adoptOrganizationType(sqlite::Connection& db, const OrganizationTypeName& type);
    void normalizeMainLibraryNames(sqlite::Connection& db, const std::string& tenantId);
    nlohmann::ordered_json withLibraryCounts(sqlite::Connection& db, nlohmann::ordered_json row);
    void assertUniqueLibraryName(sqlite::Connection& db, std::string_view name, std::string_view tenantId,
                                 const std::optional<std::string>& excludeId);
    std::optional<std::vector<std::string>> libraryIdsForActor(sqlite::Connection& db, const std::string& tenantId,
                                                               const std::optional<std::string>& userKey);
    // The library with that id when it belongs to the organization.
    static std::optional<nlohmann::ordered_json> libraryInOrganization(sqlite::Connection& db, const std::string& id,
                                                                       const std::string& tenantId);
    std::optional<nlohmann::ordered_json> readLibraryDna(sqlite::Connection& db, std::string_view tenantId);

    SqliteDatabase& _database;
    std::shared_ptr<const Clock> _clock;
};

}  // namespace shelvora

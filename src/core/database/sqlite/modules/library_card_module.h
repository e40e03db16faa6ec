#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// The card store (library_card_module, db.libraryCards()) is split under modules/library_cards/:
// the storage step (card_storage: the card migrations' steps again, once per store, for older
// files), the scope of every call (card_scope: the session's organization, staff member, owner
// keys and full access; the member scope by library, id sets bound as one JSON array), card lists
// with the card-number repair (card_lists), templates and settings (card_templates), preview
// samples (card_preview_samples: one pass over the members for every member field) and the staff
// members' printer profiles with the ruler measurement (card_printer_profiles). Each operation
// checks its "library_cards.*" key; SqliteLibraryCardService logs the list and profile calls with
// ids shortened by diagnosticId.

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {

class SqliteDatabase;

// The library card data of local mode (db.libraryCards()): card lists of members with their
// links, card templates, the organization's card settings, preview samples and the staff
// members' card printer calibration profiles. Every operation works in the session's
// organization (another one named is refused) for the session's staff member, and checks the
// actor's permission key: "library_cards.view" for reads and sample refreshes,
// "library_cards.create" for new lists and templates, "library_cards.update" for stored
// templates, archiving and the default, "library_cards.settings" for the settings and
// "library_cards.generate" for the actor's own printer profiles. Lists are their creator's own
// unless the actor has full access. Refusals and failures are StateErrors with the sentence the
// screens show.
class LibraryCardModule {
public:
    using Json = nlohmann::ordered_json;

    explicit LibraryCardModule(SqliteDatabase& database);

    std::vector<Json> getLibraryCardListRows(const std::string& tenantId);
    // {"list", "members", "jobs"}.
    Json getLibraryCardListDetailRow(const std::string& listId);
    // The payload's "tenant_id", "name", "description" and "member_ids"; the creator is the
    // session's staff member.
    Json createLibraryCardListRow(const Json& payload);
    void deleteLibraryCardListRow(const std::string& listId);

    std::vector<Json> getLibraryCardTemplateRows(const std::string& tenantId);
    Json saveLibraryCardTemplateRow(const Json& payload, const std::optional<std::string>& templateId,
                                    const std::string& tenantId);
    Json archiveLibraryCardTemplateRow(const std::string& templateId);
    Json setDefaultLibraryCardTemplateRow(const std::string& templateId, const std::string& tenantId);
    Json getLibraryCardSettingsRow(const std::string& tenantId);
    Json saveLibraryCardSettingsRow(const Json& values, const std::string& tenantId);

    Json refreshLibraryCardPreviewSampleRows(const std::vector<std::string>& fieldKeys, const std::string& tenantId);

    std::vector<Json> getLibraryCardPrinterCalibrationProfiles(const std::string& tenantId);
    Json saveLibraryCardPrinterCalibrationProfile(const Json& profile, const std::string& tenantId);
    void deleteLibraryCardPrinterCalibrationProfile(const std::string& profileId);

    // Which of the members the actor may reach through their libraries (see card_scope.h).
    std::set<std::string> accessibleMemberIds(sqlite::Connection& db, const std::vector<std::string>& memberIds) const;

    // Makes the card tables a file from an older build lacks; once per store (the first
    // operation does it too). A failed run is tried again by the next call.
    void ensureStorage(sqlite::Connection& db);

private:
    template <typename Fn>
    auto read(std::string_view permission, std::string_view tenant, const std::vector<std::string_view>& tables, Fn&& fn);
    template <typename Fn>
    auto write(std::string_view permission, std::string_view tenant, const std::vector<std::string_view>& tables, Fn&& fn);

    SqliteDatabase& _database;
    std::mutex _storageMutex;
    bool _storageReady = false;
};

}  // namespace shelvora

#include "core/database/sqlite/modules/library_card_module.h"

#include "core/database/sqlite/modules/library_cards/card_lists.h"
#include "core/database/sqlite/modules/library_cards/card_preview_samples.h"
#include "core/database/sqlite/modules/library_cards/card_printer_profiles.h"
#include "core/database/sqlite/modules/library_cards/card_scope.h"
#include "core/database/sqlite/modules/library_cards/card_storage.h"
#include "core/database/sqlite/modules/library_cards/card_templates.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora {

namespace {

using library_cards::CardScope;

const std::vector<std::string_view> kCardListTables = {"library_card_lists"};
const std::vector<std::string_view> kCardListCreateTables = {"members", "library_card_lists"};
const std::vector<std::string_view> kCardTemplateTables = {"library_card_templates"};
const std::vector<std::string_view> kCardTemplateWriteTables = {"library_card_templates", "library_card_settings",
                                                            "library_card_lists", "members"};
const std::vector<std::string_view> kCardSettingsTables = {"library_card_settings", "library_card_templates",
                                                       "library_card_lists"};
const std::vector<std::string_view> kCardSampleTables = {"members"};
const std::vector<std::string_view> kCardProfileTables = {"library_card_printer_calibration_profiles"};
const std::vector<std::string_view> kCardProfileSaveTables = {"library_card_printer_calibration_profiles",
                                                          "library_card_settings", "library_card_lists", "members"};

// No permission key of its own: the step checks it (a template save needs create or update).
constexpr std::string_view kCardPermissionCheckedInside;

}  // namespace

LibraryCardModule::LibraryCardModule(SqliteDatabase& database) : _database(database) {}

void LibraryCardModule::ensureStorage(sqlite::Connection& db) {
    std::lock_guard lock(_storageMutex);
    if (_storageReady) return;
    library_cards::ensureCardStorage(db, _database.clock());
    _storageReady = true;
}

template <typename Fn>
auto LibraryCardModule::read(std::string_view permission, std::string_view tenant,
                             const std::vector<std::string_view>& tables, Fn&& fn) {
    if (!permission.empty()) _database.requireCurrentActorPermission(permission);
    return _database.withConnection([&](sqlite::Connection& db) {
        ensureStorage(db);
        const CardScope scope = library_cards::openCardScope(_database, db, tenant, tables);
        return fn(scope);
    });
}

template <typename Fn>
auto LibraryCardModule::write(std::string_view permission, std::string_view tenant,
                              const std::vector<std::string_view>& tables, Fn&& fn) {
    if (!permission.empty()) _database.requireCurrentActorPermission(permission);
    _database.withConnection([&](sqlite::Connection& db) { ensureStorage(db); });
    std::optional<decltype(fn(std::declval<const CardScope&>()))> result;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const CardScope scope = library_cards::openCardScope(_database, db, tenant, tables);
        result.emplace(fn(scope));
    });
    _database.markAsDirty();
    return std::move(*result);
}

std::vector<LibraryCardModule::Json> LibraryCardModule::getLibraryCardListRows(const std::string& tenantId) {
    return read(library_cards::kViewPermission, tenantId, kCardListTables, [](const CardScope& scope) { return library_cards::listRows(scope); });
}

LibraryCardModule::Json LibraryCardModule::getLibraryCardListDetailRow(const std::string& listId) {
    _database.requireCurrentActorPermission(library_cards::kViewPermission);
    bool changed = false;
    Json detail;
    _database.withConnection([&](sqlite::Connection& db) { ensureStorage(db); });
    // The detail may mend stray links and the stored count, so it runs as one transaction.
    _database.executeTransaction([&](sqlite::Connection& db) {
        const CardScope scope = library_cards::openCardScope(_database, db, "", kCardListTables);
        detail = library_cards::listDetail(scope, listId, changed);
    });
    if (changed) _database.markAsDirty();
    return detail;
}

LibraryCardModule::Json LibraryCardModule::createLibraryCardListRow(const Json& payload) {
    const Json given = payload.is_object() ? payload : Json::object();
    return write(library_cards::kCreatePermission, library_cards::trimmedMember(given, "tenant_id"), kCardListCreateTables,
                 [&](const CardScope& scope) { return library_cards::createList(scope, given); });
}

void LibraryCardModule::deleteLibraryCardListRow(const std::string& listId) {
    // Deleting is the creator's own change to their list; full access deletes any.
    write(kCardPermissionCheckedInside, "", kCardListTables, [&](const CardScope& scope) {
        if (!_database.currentActorHolds(library_cards::kCreatePermission)) _database.requireCurrentActorPermission(library_cards::kUpdatePermission);
        library_cards::deleteList(scope, listId);
        return true;
    });
}

std::vector<LibraryCardModule::Json> LibraryCardModule::getLibraryCardTemplateRows(const std::string& tenantId) {
    return read(library_cards::kViewPermission, tenantId, kCardTemplateTables, [](const CardScope& scope) { return library_cards::templateRows(scope); });
}

LibraryCardModule::Json LibraryCardModule::saveLibraryCardTemplateRow(const Json& payload,
                                                                      const std::optional<std::string>& templateId,
                                                                      const std::string& tenantId) {
    return write(kCardPermissionCheckedInside, tenantId, kCardTemplateWriteTables,
                 [&](const CardScope& scope) { return library_cards::saveTemplate(scope, payload, templateId); });
}

LibraryCardModule::Json LibraryCardModule::archiveLibraryCardTemplateRow(const std::string& templateId) {
    return write(library_cards::kUpdatePermission, "", kCardTemplateTables,
                 [&](const CardScope& scope) { return library_cards::archiveTemplate(scope, templateId); });
}

LibraryCardModule::Json LibraryCardModule::setDefaultLibraryCardTemplateRow(const std::string& templateId,
                                                                            const std::string& tenantId) {
    return write(library_cards::kUpdatePermission, tenantId, kCardTemplateWriteTables,
                 [&](const CardScope& scope) { return library_cards::setDefaultTemplate(scope, templateId); });
}

LibraryCardModule::Json LibraryCardModule::getLibraryCardSettingsRow(const std::string& tenantId) {
    // The first read stores the defaults.
    _database.requireCurrentActorPermission(library_cards::kViewPermission);
    _database.withConnection([&](sqlite::Connection& db) { ensureStorage(db); });
    Json values;
    _database.executeTransaction([&](sqlite::Connection& db) {
        values = library_cards::settings(library_cards::openCardScope(_database, db, tenantId, kCardSettingsTables));
    });
    return values;
}

LibraryCardModule::Json LibraryCardModule::saveLibraryCardSettingsRow(const Json& values, const std::string& tenantId) {
    return write(library_cards::kSettingsPermission, tenantId, kCardSettingsTables,
                 [&](const CardScope& scope) { return library_cards::saveSettings(scope, values); });
}

LibraryCardModule::Json LibraryCardModule::refreshLibraryCardPreviewSampleRows(const std::vector<std::string>& fieldKeys,
                                                                               const std::string& tenantId) {
    _database.requireCurrentActorPermission(library_cards::kViewPermission);
    library_cards::CardPreviewSampling sampling(fieldKeys);
    // The store is held for one slice at a time, never for the whole pass over the members.
    while (_database.withConnection([&](sqlite::Connection& db) {
        ensureStorage(db);
        return sampling.readSlice(library_cards::openCardScope(_database, db, tenantId, kCardSampleTables));
    })) {
    }
    return write(library_cards::kViewPermission, tenantId, kCardSampleTables,
                 [&](const CardScope& scope) { return sampling.finish(scope); });
}

std::vector<LibraryCardModule::Json> LibraryCardModule::getLibraryCardPrinterCalibrationProfiles(
    const std::string& tenantId) {
    return read(library_cards::kGeneratePermission, tenantId, kCardProfileTables, [](const CardScope& scope) { return library_cards::profileRows(scope); });
}

LibraryCardModule::Json LibraryCardModule::saveLibraryCardPrinterCalibrationProfile(const Json& profile,
                                                                                    const std::string& tenantId) {
    return write(library_cards::kGeneratePermission, tenantId, kCardProfileSaveTables,
                 [&](const CardScope& scope) { return library_cards::saveProfile(scope, profile); });
}

void LibraryCardModule::deleteLibraryCardPrinterCalibrationProfile(const std::string& profileId) {
    write(library_cards::kGeneratePermission, "", kCardProfileTables, [&](const CardScope& scope) {
        library_cards::deleteProfile(scope, profileId);
        return true;
    });
}

std::set<std::string> LibraryCardModule::accessibleMemberIds(sqlite::Connection& db,
                                                             const std::vector<std::string>& memberIds) const {
    return library_cards::accessibleMemberIds(_database, db, memberIds);
}

}  // namespace shelvora

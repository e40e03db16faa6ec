#include "core/services/implementations/sqlite/sqlite_registration_public_page_services.h"

#include "core/database/sqlite/modules/library_module.h"
#include "core/database/sqlite/modules/member_type_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/models/pending_registration.h"

namespace shelvora {

SqlitePendingRegistrationService::SqlitePendingRegistrationService(SqliteDatabase& database) : _database(database) {}

nlohmann::ordered_json SqlitePendingRegistrationService::localSettings() {
    return normalizePendingRegistrationSettings(
        nlohmann::ordered_json{{"allow_public_registration", false}, {"public_message", ""}});
}

PendingRegistrationListResult SqlitePendingRegistrationService::getPendingRegistrations(const std::string&,
                                                                                        const std::string& tenantId) {
    PendingRegistrationListResult result;
    result.settings = localSettings();
    for (const auto& row : _database.memberTypes().getMemberTypeRows(tenantId)) {
        result.memberTypes.push_back(MemberType::fromJson(row));
    }
    // The local store keeps no membership plans yet: the list stays empty.
    for (const auto& row : _database.libraries().getLibraryRows(tenantId)) {
        result.libraries.push_back(Library::fromJson(row));
    }
    return result;
}

void SqlitePendingRegistrationService::approve(const std::string&, const nlohmann::ordered_json&) {}

void SqlitePendingRegistrationService::reject(const std::string&, const std::string&) {}

nlohmann::ordered_json SqlitePendingRegistrationService::getSettings(const std::string&) { return localSettings(); }

nlohmann::ordered_json SqlitePendingRegistrationService::saveSettings(const nlohmann::ordered_json&,
                                                                      const std::string&) {
    return localSettings();
}

nlohmann::ordered_json SqlitePublicPageService::load(const std::string&) { throw refusalError(RefusalCode::public_page_cloud_only); }

nlohmann::ordered_json SqlitePublicPageService::saveDraft(const std::string&, const nlohmann::ordered_json&) {
    throw refusalError(RefusalCode::public_page_cloud_only);
}

nlohmann::ordered_json SqlitePublicPageService::publish(const std::string&, const nlohmann::ordered_json&) {
    throw refusalError(RefusalCode::public_page_cloud_only);
}

}  // namespace shelvora

#include "core/services/implementations/sqlite/sqlite_library_card_service.h"

#include "core/database/sqlite/modules/library_card_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/diagnostic_id.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = LibraryCardService::Json;
constexpr const char* kCardLogSource = SqliteLibraryCardService::kLogSource;

std::string flagText(bool value) { return value ? "true" : "false"; }

// Runs one logged operation: the action line before, the success line after, or the error line
// with the same detail, after which the failure goes on unchanged.
template <typename Fn, typename Success>
auto loggedCardCall(const char* operation, const std::string& detail, Fn&& call, Success&& success) {
    SupportLogger::action(kCardLogSource, operation, detail);
    try {
        auto result = call();
        SupportLogger::log(std::string(kCardLogSource) + ": " + operation + " SUCCESS | " + success(result));
        return result;
    } catch (const std::exception& error) {
        SupportLogger::error(kCardLogSource, operation, error.what(), detail);
        throw;
    }
}

}  // namespace

SqliteLibraryCardService::SqliteLibraryCardService(SqliteDatabase& database) : _database(database) {}

Json SqliteLibraryCardService::archiveTemplate(const std::string& templateId) {
    return _database.libraryCards().archiveLibraryCardTemplateRow(templateId);
}

Json SqliteLibraryCardService::createCardList(const std::string& tenantId, const std::string& name,
                                              const std::string& description, const std::vector<std::string>& memberIds,
                                              const std::string& /*createdBy: the session's staff member*/) {
    Json payload = Json::object();
    payload["tenant_id"] = tenantId;
    payload["name"] = name;
    payload["description"] = description;
    payload["member_ids"] = memberIds;
    return _database.libraryCards().createLibraryCardListRow(payload);
}

void SqliteLibraryCardService::deleteCardList(const std::string& listId, bool, const std::string&) {
    _database.libraryCards().deleteLibraryCardListRow(listId);
}

void SqliteLibraryCardService::deletePrinterCalibrationProfile(const std::string& profileId) {
    loggedCardCall(
        "deletePrinterCalibrationProfile", "profile=" + diagnosticId(profileId),
        [&] {
            _database.libraryCards().deleteLibraryCardPrinterCalibrationProfile(profileId);
            return true;
        },
        [&](const bool&) { return "profile=" + profileId; });
}

Json SqliteLibraryCardService::getCardListDetail(const std::string& listId, bool canManageAll,
                                                 const std::string& userId) {
    return loggedCardCall(
        "getCardListDetail", "list=" + listId + " user=" + diagnosticId(userId) + " canManageAll=" + flagText(canManageAll),
        [&] { return _database.libraryCards().getLibraryCardListDetailRow(listId); },
        [&](const Json& detail) {
            const auto members = detail.find("members");
            const std::size_t count = members != detail.end() && members->is_array() ? members->size() : 0;
            return "list=" + listId + " members=" + std::to_string(count);
        });
}

std::vector<Json> SqliteLibraryCardService::getCardLists(const std::string& tenantId, bool canManageAll,
                                                         const std::string& userId) {
    return loggedCardCall(
        "getCardLists", "tenant=" + tenantId + " user=" + diagnosticId(userId) + " canManageAll=" + flagText(canManageAll),
        [&] { return _database.libraryCards().getLibraryCardListRows(tenantId); },
        [](const std::vector<Json>& lists) { return "count=" + std::to_string(lists.size()); });
}

std::vector<Json> SqliteLibraryCardService::getPrinterCalibrationProfiles(const std::string& tenantId,
                                                                          const std::string& userId) {
    return loggedCardCall(
        "getPrinterCalibrationProfiles", "tenant=" + tenantId + " user=" + diagnosticId(userId),
        [&] { return _database.libraryCards().getLibraryCardPrinterCalibrationProfiles(tenantId); },
        [](const std::vector<Json>& profiles) { return "count=" + std::to_string(profiles.size()); });
}

Json SqliteLibraryCardService::getSettings(const std::string& tenantId) {
    return _database.libraryCards().getLibraryCardSettingsRow(tenantId);
}

std::vector<Json> SqliteLibraryCardService::getTemplates(const std::string& tenantId) {
    return _database.libraryCards().getLibraryCardTemplateRows(tenantId);
}

Json SqliteLibraryCardService::refreshPreviewSampleData(const std::vector<std::string>& fields,
                                                        const std::string& tenantId) {
    return _database.libraryCards().refreshLibraryCardPreviewSampleRows(fields, tenantId);
}

Json SqliteLibraryCardService::savePrinterCalibrationProfile(const Json& profile, const std::string& tenantId,
                                                             const std::string& userId) {
    const std::string user = trim(userId);
    if (user.empty()) throw StateError("Unable to save printer calibration without a user.");
    const std::string detail = "tenant=" + tenantId + " user=" + diagnosticId(user);
    const Json givenId = profile.is_object() ? profile.value("id", Json()) : Json();
    SupportLogger::action(kCardLogSource, "savePrinterCalibrationProfile",
                          detail + " profile=" + diagnosticId(givenId.is_string() ? givenId.get<std::string>() : ""));
    try {
        Json saved = _database.libraryCards().saveLibraryCardPrinterCalibrationProfile(profile, tenantId);
        SupportLogger::log(std::string(kCardLogSource) + ": savePrinterCalibrationProfile SUCCESS | profile=" +
                           saved.value("id", std::string()));
        return saved;
    } catch (const std::exception& error) {
        SupportLogger::error(kCardLogSource, "savePrinterCalibrationProfile", error.what(), detail);
        throw;
    }
}

Json SqliteLibraryCardService::saveSettings(const Json& settings, const std::string& tenantId) {
    return _database.libraryCards().saveLibraryCardSettingsRow(settings, tenantId);
}

Json SqliteLibraryCardService::saveTemplate(const Json& cardTemplate, const std::optional<std::string>& templateId,
                                            const std::string& tenantId) {
    return _database.libraryCards().saveLibraryCardTemplateRow(cardTemplate, templateId, tenantId);
}

Json SqliteLibraryCardService::setDefaultTemplate(const std::string& templateId, const std::string& tenantId) {
    return _database.libraryCards().setDefaultLibraryCardTemplateRow(templateId, tenantId);
}

}  // namespace shelvora

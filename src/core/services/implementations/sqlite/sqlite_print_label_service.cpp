#include "core/services/implementations/sqlite/sqlite_print_label_service.h"

#include "core/database/sqlite/modules/print_label_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/diagnostic_id.h"
#include "core/services/implementations/sqlite/print_label_starter_templates.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

using Json = PrintLabelService::Json;

constexpr const char* kLabelLogSource = SqlitePrintLabelService::kLogSource;

// Writes the failure to the support log and passes it on unchanged.
template <typename Call>
auto loggedLabelCall(const char* action, const std::string& detail, Call&& call) -> decltype(call()) {
    try {
        return call();
    } catch (const std::exception& error) {
        SupportLogger::error(kLabelLogSource, action, error.what(), detail);
        throw;
    }
}

void success(const std::string& text) { SupportLogger::log(std::string(kLabelLogSource) + ": " + text); }

// The detail's list part, or the whole answer when it has none.
Json listPart(const Json& detail) {
    const auto it = detail.find("list");
    return it != detail.end() && it->is_object() ? *it : detail;
}

std::string textOfId(const Json& value) {
    if (!value.is_object()) return "";
    const auto it = value.find("id");
    if (it == value.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

SqlitePrintLabelService::SqlitePrintLabelService(SqliteDatabase& database) : _database(database) {}

Json SqlitePrintLabelService::getWorkspace(const std::string& tenantId) {
    SupportLogger::action(kLabelLogSource, "getWorkspace", "tenant=" + tenantId);
    auto& store = _database.printLabels();
    Json workspace = Json::object();
    workspace["starter_templates"] = printLabelStarterTemplates();
    workspace["templates"] = store.getPrintLabelTemplateRows(tenantId);
    workspace["label_lists"] = getLabelLists(tenantId);
    workspace["settings"] = store.getPrintLabelSettingsRow(tenantId);
    workspace["printer_calibration_profiles"] = store.getPrintLabelPrinterCalibrationProfiles(tenantId);
    workspace["assets"] = Json::array();
    return workspace;
}

std::vector<Json> SqlitePrintLabelService::getLabelLists(const std::string& tenantId) {
    const std::string detail = "tenant=" + tenantId;
    SupportLogger::action(kLabelLogSource, "getLabelLists", detail);
    return loggedLabelCall("getLabelLists", detail, [&] {
        auto lists = _database.printLabels().getPrintLabelListRows(tenantId);
        success("getLabelLists SUCCESS | count=" + std::to_string(lists.size()));
        return lists;
    });
}

Json SqlitePrintLabelService::getLabelListDetail(const std::string& listId) {
    const std::string list = diagnosticId(listId);
    const std::string detail = "list=" + list;
    SupportLogger::action(kLabelLogSource, "getLabelListDetail", detail);
    return loggedLabelCall("getLabelListDetail", detail, [&] {
        Json answer = _database.printLabels().getPrintLabelListDetailRow(listId);
        success("getLabelListDetail SUCCESS | list=" + list + " items=" + std::to_string(answer["items"].size()));
        return answer;
    });
}

Json SqlitePrintLabelService::createLabelList(const std::string& tenantId, const std::string& name,
                                              const std::string& description, const std::string& sourceType,
                                              const std::vector<std::string>& copyIds) {
    Json payload = Json::object();
    payload["tenant_id"] = tenantId;
    payload["name"] = name;
    payload["description"] = description;
    payload["source_type"] = sourceType;
    payload["copy_ids"] = copyIds;
    return listPart(_database.printLabels().createPrintLabelListRow(payload));
}

Json SqlitePrintLabelService::updateLabelList(const std::string& listId, const std::string& name,
                                              const std::optional<std::string>& description) {
    return listPart(_database.printLabels().updatePrintLabelListRow(listId, name, description));
}

void SqlitePrintLabelService::deleteLabelList(const std::string& listId) {
    _database.printLabels().deletePrintLabelListRow(listId);
}

long long SqlitePrintLabelService::deleteLabelLists(const std::vector<std::string>& listIds,
                                                    const std::string& tenantId) {
    const auto ids = distinctTrimmed(listIds);
    const std::string detail = "tenant=" + tenantId + " count=" + std::to_string(ids.size());
    SupportLogger::action(kLabelLogSource, "deleteLabelLists", detail);
    return loggedLabelCall("deleteLabelLists", detail, [&] {
        const long long deleted = _database.printLabels().deletePrintLabelListRows(ids, tenantId);
        success("deleteLabelLists SUCCESS | requested=" + std::to_string(ids.size()) +
                " deleted=" + std::to_string(deleted));
        return deleted;
    });
}

Json SqlitePrintLabelService::generateLabelList(const std::string& listId, const std::string& templateId,
                                                const std::string& outputType) {
    Json options = Json::object();
    options["template_id"] = templateId;
    options["output_type"] = outputType;
    return _database.printLabels().generatePrintLabelListRow(listId, options);
}

Json SqlitePrintLabelService::createGenerationJob(const std::string& tenantId, const std::string& templateId,
                                                  const std::string& listId, const std::string& outputType,
                                                  const std::string& /*sourceMode*/) {
    // A job always takes its copies from the label list, whatever the caller names.
    Json payload = Json::object();
    payload["tenant_id"] = tenantId;
    payload["template_id"] = templateId;
    payload["list_id"] = listId;
    payload["source_mode"] = "list";
    payload["copy_ids"] = Json::array();
    payload["filters"] = Json::object();
    payload["output_type"] = outputType;
    return _database.printLabels().createPrintLabelGenerationJobRow(payload);
}

Json SqlitePrintLabelService::processGenerationJob(const std::string& jobId, int limit) {
    return _database.printLabels().processPrintLabelGenerationJobRow(jobId, limit);
}

Json SqlitePrintLabelService::saveTemplate(const Json& labelTemplate, const std::optional<std::string>& templateId,
                                           const std::string& tenantId) {
    return _database.printLabels().savePrintLabelTemplateRow(labelTemplate, tenantId, templateId);
}

Json SqlitePrintLabelService::duplicateTemplate(const std::string& templateId) {
    return _database.printLabels().duplicatePrintLabelTemplateRow(templateId);
}

Json SqlitePrintLabelService::archiveTemplate(const std::string& templateId) {
    return _database.printLabels().archivePrintLabelTemplateRow(templateId);
}

Json SqlitePrintLabelService::restoreTemplate(const std::string& templateId) {
    return _database.printLabels().restorePrintLabelTemplateRow(templateId);
}

Json SqlitePrintLabelService::setDefaultTemplate(const std::string& templateId, const std::string& tenantId) {
    return _database.printLabels().setDefaultPrintLabelTemplateRow(templateId, tenantId);
}

Json SqlitePrintLabelService::saveSettings(const Json& settings, const std::string& tenantId) {
    return _database.printLabels().savePrintLabelSettingsRow(settings, tenantId);
}

Json SqlitePrintLabelService::refreshPreviewSampleData(const std::string& tenantId) {
    return _database.printLabels().refreshPrintLabelPreviewSampleRows(tenantId);
}

std::vector<Json> SqlitePrintLabelService::getPrinterCalibrationProfiles(const std::string& tenantId,
                                                                        const std::string& userId) {
    const std::string detail = "tenant=" + tenantId + " user=" + diagnosticId(userId);
    SupportLogger::action(kLabelLogSource, "getPrinterCalibrationProfiles", detail);
    return loggedLabelCall("getPrinterCalibrationProfiles", detail, [&] {
        auto profiles = _database.printLabels().getPrintLabelPrinterCalibrationProfiles(tenantId, userId);
        success("getPrinterCalibrationProfiles SUCCESS | count=" + std::to_string(profiles.size()));
        return profiles;
    });
}

Json SqlitePrintLabelService::savePrinterCalibrationProfile(const Json& profile, const std::string& tenantId,
                                                            const std::string& userId) {
    const std::string userKey = trim(userId);
    if (userKey.empty()) throw StateError("Unable to save printer calibration without a user.");
    const std::string errorDetail = "tenant=" + tenantId + " user=" + diagnosticId(userKey);
    SupportLogger::action(kLabelLogSource, "savePrinterCalibrationProfile",
                          errorDetail + " profile=" + diagnosticId(textOfId(profile)));
    return loggedLabelCall("savePrinterCalibrationProfile", errorDetail, [&] {
        Json saved = _database.printLabels().savePrintLabelPrinterCalibrationProfile(profile, tenantId, userKey);
        success("savePrinterCalibrationProfile SUCCESS | profile=" + textOfId(saved));
        return saved;
    });
}

void SqlitePrintLabelService::deletePrinterCalibrationProfile(const std::string& profileId) {
    const std::string detail = "profile=" + diagnosticId(profileId);
    SupportLogger::action(kLabelLogSource, "deletePrinterCalibrationProfile", detail);
    loggedLabelCall("deletePrinterCalibrationProfile", detail, [&] {
        _database.printLabels().deletePrintLabelPrinterCalibrationProfile(profileId);
        success("deletePrinterCalibrationProfile SUCCESS | profile=" + profileId);
    });
}

}  // namespace shelvora

#include "core/database/sqlite/modules/print_label_module.h"

#include <type_traits>

#include "core/database/sqlite/modules/print_labels/print_label_access.h"
#include "core/database/sqlite/modules/print_labels/print_label_jobs.h"
#include "core/database/sqlite/modules/print_labels/print_label_lists.h"
#include "core/database/sqlite/modules/print_labels/print_label_printer_profiles.h"
#include "core/database/sqlite/modules/print_labels/print_label_templates.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

namespace shelvora {

using namespace print_labels;
using sqlite::Connection;

namespace {

constexpr std::size_t kNameCap = 255;
constexpr std::size_t kDescriptionCap = 2000;

void requireNameCaps(const PrintLabelModule::Json& payload) {
    StoreAccess::requireTextCaps(payload, {{"name", "Name", kNameCap}, {"description", "Description", kDescriptionCap}});
}

std::optional<std::string> named(const std::string& tenantId) { return tenantId; }

}  // namespace

PrintLabelModule::PrintLabelModule(SqliteDatabase& database) : _database(database) {}

template <typename Fn>
auto PrintLabelModule::read(Fn&& fn) {
    return _database.withConnection([&](Connection& db) {
        _storage.ensure(db);
        return fn(db);
    });
}

print_labels::LabelListReader PrintLabelModule::heldReads() {
    return [this](const std::function<void(Connection&)>& step) { read([&](Connection& db) { step(db); }); };
}

template <typename Fn>
auto PrintLabelModule::write(Fn&& fn) {
    _database.withConnection([&](Connection& db) { _storage.ensure(db); });
    using Result = std::invoke_result_t<Fn&, Connection&>;
    if constexpr (std::is_void_v<Result>) {
        _database.executeTransaction([&](Connection& db) { fn(db); });
    } else {
        std::optional<Result> result;
        _database.executeTransaction([&](Connection& db) { result.emplace(fn(db)); });
        return std::move(*result);
    }
}

// --- Templates and settings --------------------------------------------------------------------

std::vector<PrintLabelModule::Json> PrintLabelModule::getPrintLabelTemplateRows(const std::string& tenantId) {
    requirePermission(_database, kViewPermission);
    return read([&](Connection& db) { return templateRows(db, organization(_database, db, named(tenantId))); });
}

PrintLabelModule::Json PrintLabelModule::savePrintLabelTemplateRow(const Json& labelTemplate,
                                                                   const std::string& tenantId,
                                                                   const std::optional<std::string>& templateId) {
    StoreAccess::requireTextCaps(labelTemplate, {{"name", "Name", kNameCap}});
    Json saved = write([&](Connection& db) {
        const std::string tenant = organization(_database, db, named(tenantId));
        requirePermission(_database, savesNewTemplate(db, templateId, tenant) ? kCreatePermission : kUpdatePermission);
        return saveTemplateRow(_database, db, labelTemplate, tenant, templateId);
    });
    _database.markAsDirty();
    return saved;
}

PrintLabelModule::Json PrintLabelModule::duplicatePrintLabelTemplateRow(const std::string& templateId) {
    requirePermission(_database, kCreatePermission);
    Json copy = write([&](Connection& db) {
        return duplicateTemplateRow(_database, db, templateId, organization(_database, db));
    });
    _database.markAsDirty();
    return copy;
}

PrintLabelModule::Json PrintLabelModule::archivePrintLabelTemplateRow(const std::string& templateId) {
    requirePermission(_database, kUpdatePermission);
    Json archived = write([&](Connection& db) {
        return archiveTemplateRow(_database, db, templateId, organization(_database, db));
    });
    _database.markAsDirty();
    return archived;
}

PrintLabelModule::Json PrintLabelModule::restorePrintLabelTemplateRow(const std::string& templateId) {
    requirePermission(_database, kUpdatePermission);
    Json restored = write([&](Connection& db) {
        return restoreTemplateRow(_database, db, templateId, organization(_database, db));
    });
    _database.markAsDirty();
    return restored;
}

PrintLabelModule::Json PrintLabelModule::setDefaultPrintLabelTemplateRow(const std::string& templateId,
                                                                         const std::string& tenantId) {
    requirePermission(_database, kUpdatePermission);
    Json chosen = write([&](Connection& db) {
        return setDefaultTemplateRow(_database, db, templateId, organization(_database, db, named(tenantId)));
    });
    _database.markAsDirty();
    return chosen;
}

PrintLabelModule::Json PrintLabelModule::getPrintLabelSettingsRow(const std::string& tenantId) {
    requirePermission(_database, kViewPermission);
    return read([&](Connection& db) { return settingsRow(db, organization(_database, db, named(tenantId))); });
}

PrintLabelModule::Json PrintLabelModule::savePrintLabelSettingsRow(const Json& settings, const std::string& tenantId) {
    requirePermission(_database, kSettingsPermission);
    Json stored = write([&](Connection& db) {
        return saveSettingsRow(_database, db, settings, organization(_database, db, named(tenantId)));
    });
    _database.markAsDirty();
    return stored;
}

// --- Lists, jobs and preview samples -----------------------------------------------------------

std::vector<PrintLabelModule::Json> PrintLabelModule::getPrintLabelListRows(const std::string& tenantId) {
    requirePermission(_database, kViewPermission);
    return read([&](Connection& db) { return listRows(db, organization(_database, db, named(tenantId))); });
}

PrintLabelModule::Json PrintLabelModule::getPrintLabelListDetailRow(const std::string& listId) {
    requirePermission(_database, kViewPermission);
    const std::string tenant = read([&](Connection& db) { return organization(_database, db); });
    return listDetail(heldReads(), listId, tenant);
}

PrintLabelModule::Json PrintLabelModule::createPrintLabelListRow(const Json& payload) {
    requirePermission(_database, kGeneratePermission);
    requireNameCaps(payload);
    std::string tenant;
    const std::string listId = write([&](Connection& db) {
        const Json* requested = payloadMember(payload, "tenant_id", "tenantId");
        tenant = organization(_database, db, requested ? std::optional<std::string>(textOf(requested, "")) : std::nullopt);
        return createList(_database, db, payload, tenant);
    });
    _database.markAsDirty();
    return listDetail(heldReads(), listId, tenant);
}

PrintLabelModule::Json PrintLabelModule::updatePrintLabelListRow(const std::string& listId, const std::string& name,
                                                                 const std::optional<std::string>& description) {
    requirePermission(_database, kGeneratePermission);
    Json caps = Json::object();
    caps["name"] = name;
    if (description) caps["description"] = *description;
    requireNameCaps(caps);
    std::string tenant;
    write([&](Connection& db) {
        tenant = organization(_database, db);
        updateList(_database, db, listId, name, description, tenant);
    });
    _database.markAsDirty();
    return listDetail(heldReads(), listId, tenant);
}

void PrintLabelModule::deletePrintLabelListRow(const std::string& listId) {
    requirePermission(_database, kGeneratePermission);
    write([&](Connection& db) { deleteList(_database, db, listId, organization(_database, db)); });
    _database.markAsDirty();
}

long long PrintLabelModule::deletePrintLabelListRows(const std::vector<std::string>& listIds,
                                                     const std::string& tenantId) {
    requirePermission(_database, kGeneratePermission);
    const auto ids = distinctTrimmed(listIds);
    if (ids.empty()) return 0;
    const long long deleted = write([&](Connection& db) {
        return deleteLists(_database, db, ids, organization(_database, db, named(tenantId)));
    });
    if (deleted > 0) _database.markAsDirty();
    return deleted;
}

PrintLabelModule::Json PrintLabelModule::generatePrintLabelListRow(const std::string& listId, const Json& options) {
    requirePermission(_database, kGeneratePermission);
    Json answer = write([&](Connection& db) {
        return generateList(_database, db, listId, options, organization(_database, db));
    });
    _database.markAsDirty();
    return answer;
}

PrintLabelModule::Json PrintLabelModule::createPrintLabelGenerationJobRow(const Json& payload) {
    requirePermission(_database, kGeneratePermission);
    Json job = write([&](Connection& db) {
        const Json* requested = payloadMember(payload, "tenant_id", "tenantId");
        const std::string tenant =
            organization(_database, db, requested ? std::optional<std::string>(textOf(requested, "")) : std::nullopt);
        return createJob(_database, db, payload, tenant);
    });
    _database.markAsDirty();
    return job;
}

PrintLabelModule::Json PrintLabelModule::processPrintLabelGenerationJobRow(const std::string& jobId, long long limit) {
    requirePermission(_database, kGeneratePermission);
    Json job = write([&](Connection& db) { return processJob(_database, db, jobId, limit, organization(_database, db)); });
    _database.markAsDirty();
    return job;
}

PrintLabelModule::Json PrintLabelModule::refreshPrintLabelPreviewSampleRows(const std::string& tenantId) {
    requirePermission(_database, kViewPermission);
    return previewSamples(tenantId);
}

// --- Printer calibration profiles --------------------------------------------------------------

std::vector<PrintLabelModule::Json> PrintLabelModule::getPrintLabelPrinterCalibrationProfiles(
    const std::string& tenantId, const std::string& userId) {
    requirePermission(_database, kViewPermission);
    const std::string userKey = trim(userId);
    return read([&](Connection& db) {
        const std::string tenant = organization(_database, db, named(tenantId));
        if (!userKey.empty()) requireOwnUserKey(_database, db, userKey);
        return profileRows(db, tenant, userKey);
    });
}

PrintLabelModule::Json PrintLabelModule::savePrintLabelPrinterCalibrationProfile(const Json& profile,
                                                                                 const std::string& tenantId,
                                                                                 const std::string& userId) {
    const std::string userKey = trim(userId);
    if (userKey.empty()) throw StateError(kProfileWithoutUser);
    requirePermission(_database, kViewPermission);
    StoreAccess::requireTextCaps(profile, {{"name", "Name", kNameCap}});
    Json saved = write([&](Connection& db) {
        const std::string tenant = organization(_database, db, named(tenantId));
        requireOwnUserKey(_database, db, userKey);
        return saveProfile(_database, db, profile, tenant, userKey);
    });
    _database.markAsDirty();
    return saved;
}

void PrintLabelModule::deletePrintLabelPrinterCalibrationProfile(const std::string& profileId) {
    requirePermission(_database, kViewPermission);
    write([&](Connection& db) {
        deleteProfile(_database, db, profileId, organization(_database, db), sessionUserKeys(_database, db));
    });
    _database.markAsDirty();
}

}  // namespace shelvora

#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Label store (print_label_module, db.printLabels()), split under modules/print_labels/: the
// shared conventions (print_label_values: ids from one process-wide monotonic microsecond source,
// stored times, flag and JSON coercions), the storage step once per store (print_label_storage,
// over the table statements the migration shares), access (print_label_access: the session's
// organization and permission key, the session user's own keys), and one file each for templates
// and settings, lists (the detail is one joined query with the catalogue fields templates bind,
// from ScopedCatalogSql), generation jobs (one transaction per batch, the write conditioned on the
// count read) and printer profiles. SqlitePrintLabelService adds the six starter templates
// (print_label_starter_templates) and the support-log lines (diagnosticId).

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/print_labels/print_label_lists.h"
#include "core/database/sqlite/modules/print_labels/print_label_storage.h"

namespace shelvora {

class SqliteDatabase;

// The local label store: saved label templates and the label settings, label lists of catalogue
// copies, generation jobs, preview samples and label printer calibration profiles.
//
// Every operation works inside the session's organization (an organization a caller names must
// be the session's; by-id operations find nothing elsewhere) and checks the session's permission:
// reads, preview samples and the caller's own printer profiles "print_labels.view"; lists, jobs
// and generation "print_labels.generate"; a new template or a duplicate "print_labels.create";
// saving a stored template, archiving, restoring and the default "print_labels.update"; the
// settings "print_labels.settings". Refusals and the store's own failures throw StateError with
// the sentence the screens show; engine errors pass unchanged. Every write marks the store dirty
// once, after its transaction.
class PrintLabelModule {
public:
    using Json = nlohmann::ordered_json;

    explicit PrintLabelModule(SqliteDatabase& database);

    // Templates and settings.
    std::vector<Json> getPrintLabelTemplateRows(const std::string& tenantId);
    // No id, a "starter-" id or an id without a row makes a new template; a stored id replaces it.
    Json savePrintLabelTemplateRow(const Json& labelTemplate, const std::string& tenantId,
                                   const std::optional<std::string>& templateId = std::nullopt);
    // "Template not found." for an id outside the organization.
    Json duplicatePrintLabelTemplateRow(const std::string& templateId);
    Json archivePrintLabelTemplateRow(const std::string& templateId);
    Json restorePrintLabelTemplateRow(const std::string& templateId);
    Json setDefaultPrintLabelTemplateRow(const std::string& templateId, const std::string& tenantId);
    Json getPrintLabelSettingsRow(const std::string& tenantId);
    // The whole settings object: keys it lacks fall back to the defaults.
    Json savePrintLabelSettingsRow(const Json& settings, const std::string& tenantId);

    // Lists, jobs and preview samples.
    std::vector<Json> getPrintLabelListRows(const std::string& tenantId);
    Json getPrintLabelListDetailRow(const std::string& listId);
    // payload: tenant_id, name, description, source_type, copy_ids (or their camelCase forms).
    Json createPrintLabelListRow(const Json& payload);
    Json updatePrintLabelListRow(const std::string& listId, const std::string& name,
                                 const std::optional<std::string>& description);
    void deletePrintLabelListRow(const std::string& listId);
    long long deletePrintLabelListRows(const std::vector<std::string>& listIds, const std::string& tenantId);
    Json generatePrintLabelListRow(const std::string& listId, const Json& options);
    Json createPrintLabelGenerationJobRow(const Json& payload);
    Json processPrintLabelGenerationJobRow(const std::string& jobId, long long limit);
    Json refreshPrintLabelPreviewSampleRows(const std::string& tenantId);

    // Printer calibration profiles. A blank user key lists every user's profiles; a given one
    // must be the session's own.
    std::vector<Json> getPrintLabelPrinterCalibrationProfiles(const std::string& tenantId,
                                                              const std::string& userId = "");
    Json savePrintLabelPrinterCalibrationProfile(const Json& profile, const std::string& tenantId,
                                                 const std::string& userId);
    // Only a profile of the session's own user keys (id, uuid, e-mail).
    void deletePrintLabelPrinterCalibrationProfile(const std::string& profileId);

private:
    // Runs the storage step, then the read under the store's lock.
    template <typename Fn>
    auto read(Fn&& fn);
    // Runs the storage step, then the write in one transaction; marks the store dirty after it
    // when `changed` says so.
    template <typename Fn>
    auto write(Fn&& fn);
    // Reads steps one hold each, for answers read in batches.
    print_labels::LabelListReader heldReads();

    SqliteDatabase& _database;
    print_labels::PrintLabelStorage _storage;
};

}  // namespace shelvora

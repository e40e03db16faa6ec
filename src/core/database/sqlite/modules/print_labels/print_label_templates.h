#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/print_labels/print_label_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// Saved label templates and the organization's label settings, as steps on the caller's
// connection inside the caller's organization. The permission checks, the lock and the change
// counter are the module's.
namespace shelvora::print_labels {

// default_template_id "starter-barcode-label", default_output "pdf", an empty
// default_page_layout_template_id and an A4 page of 3 x 8 labels.
Json defaultSettings();

// The template object of a row: its stored JSON with the row's id, tenant_id, name, label_type,
// status, is_default and updated_at put over it. Stored JSON that does not decode fails.
Json serializeTemplateRow(const sqlite::Row& row);

std::optional<sqlite::Row> templateRow(sqlite::Connection& db, const std::string& id, const std::string& tenantId);
// Every template of the organization, any status, most recently changed first.
std::vector<Json> templateRows(sqlite::Connection& db, const std::string& tenantId);
// Whether a save under `templateId` writes a new row (no id, a "starter-" id or an unknown one).
bool savesNewTemplate(sqlite::Connection& db, const std::optional<std::string>& templateId, const std::string& tenantId);
// Inserts or replaces the row; a known id of another organization is "Template not found.".
Json saveTemplateRow(const SqliteDatabase& database, sqlite::Connection& db, const Json& labelTemplate,
                     const std::string& tenantId, const std::optional<std::string>& templateId);
// "Barcode Label Copy", else "Barcode Label Copy 2", 3 ... among every template of the organization.
std::string uniqueTemplateName(sqlite::Connection& db, const std::string& tenantId, const std::string& wanted);
Json duplicateTemplateRow(const SqliteDatabase& database, sqlite::Connection& db, const std::string& id,
                          const std::string& tenantId);
// Archived with its default flag cleared; the settings keep naming it.
Json archiveTemplateRow(const SqliteDatabase& database, sqlite::Connection& db, const std::string& id,
                        const std::string& tenantId);
Json restoreTemplateRow(const SqliteDatabase& database, sqlite::Connection& db, const std::string& id,
                        const std::string& tenantId);
// Clears every flag of the organization, flags the row (none for a starter id) and names the id
// in the settings; for the caller's transaction. Answers the row, or {id, tenant_id, is_default}.
Json setDefaultTemplateRow(const SqliteDatabase& database, sqlite::Connection& db, const std::string& id,
                           const std::string& tenantId);

// The stored settings over the defaults (the defaults alone without a row).
Json settingsRow(sqlite::Connection& db, const std::string& tenantId);
// The given object over the defaults replaces the stored settings; answers what was stored.
Json saveSettingsRow(const SqliteDatabase& database, sqlite::Connection& db, const Json& settings,
                     const std::string& tenantId);

}  // namespace shelvora::print_labels

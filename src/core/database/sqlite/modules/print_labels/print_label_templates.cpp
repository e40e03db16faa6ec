#include "core/database/sqlite/modules/print_labels/print_label_templates.h"

#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/text.h"

namespace shelvora::print_labels {

namespace {

constexpr const char* kTemplateColumns = "id, tenant_id, name, label_type, status, is_default, template_json, updated_at";

Json decodeStored(const Json& value) {
    if (value.is_null()) return Json::object();
    return Json::parse(value.is_string() ? value.get<std::string>() : value.dump());
}

sqlite::Row requireTemplateRow(sqlite::Connection& db, const std::string& id, const std::string& tenantId) {
    auto row = templateRow(db, id, tenantId);
    if (!row) throw refusalError(RefusalCode::template_not_found);
    return *row;
}

void writeSettings(sqlite::Connection& db, const Json& settings, const std::string& tenantId,
                   const std::string& now) {
    db.execute(
        "INSERT OR REPLACE INTO print_label_settings (id, tenant_id, settings_json, updated_at) VALUES (?, ?, ?, ?)",
        {std::string(kSettingsIdPrefix) + tenantId, tenantId, settings.dump(), now});
}

Json mergedOverDefaults(const Json& values) {
    Json merged = defaultSettings();
    if (values.is_object()) {
        for (auto it = values.begin(); it != values.end(); ++it) merged[it.key()] = it.value();
    }
    return merged;
}

}  // namespace

Json defaultSettings() {
    Json layout = Json::object();
    layout["paper"] = "A4";
    layout["columns"] = 3;
    layout["rows"] = 8;
    layout["margin_top"] = 10;
    layout["margin_left"] = 10;
    layout["column_gap"] = 3;
    layout["row_gap"] = 3;
    Json settings = Json::object();
    settings["default_template_id"] = "starter-barcode-label";
    settings["default_output"] = "pdf";
    settings["default_page_layout_template_id"] = "";
    settings["page_layout"] = std::move(layout);
    return settings;
}

Json serializeTemplateRow(const sqlite::Row& row) {
    Json result = decodeStored(row.value("template_json", Json()));
    if (!result.is_object()) result = Json::object();
    result["id"] = row.value("id", Json());
    result["tenant_id"] = row.value("tenant_id", Json());
    result["name"] = row.value("name", Json());
    result["label_type"] = textOr(row, "label_type", "barcode");
    result["status"] = textOr(row, "status", "active");
    result["is_default"] = intToFlag(row.value("is_default", Json()));
    result["updated_at"] = row.value("updated_at", Json());
    return result;
}

std::optional<sqlite::Row> templateRow(sqlite::Connection& db, const std::string& id, const std::string& tenantId) {
    return db.queryOne(std::string("SELECT ") + kTemplateColumns +
                           " FROM print_label_templates WHERE id = ? AND tenant_id = ? LIMIT 1",
                       {id, tenantId});
}

std::vector<Json> templateRows(sqlite::Connection& db, const std::string& tenantId) {
    std::vector<Json> templates;
    for (const auto& row : db.query(std::string("SELECT ") + kTemplateColumns +
                                        " FROM print_label_templates WHERE tenant_id = ? ORDER BY updated_at DESC",
                                    {tenantId})) {
        templates.push_back(serializeTemplateRow(row));
    }
    return templates;
}

bool savesNewTemplate(sqlite::Connection& db, const std::optional<std::string>& templateId,
                      const std::string& tenantId) {
    const std::string id = templateId ? trim(*templateId) : std::string();
    if (id.empty() || startsWith(id, "starter-")) return true;
    return !templateRow(db, id, tenantId).has_value();
}

Json saveTemplateRow(const SqliteDatabase& database, sqlite::Connection& db, const Json& labelTemplate,
                     const std::string& tenantId, const std::optional<std::string>& templateId) {
    std::string id = templateId ? trim(*templateId) : std::string();
    // A starter template has no row: saving it makes a template of the organization's own.
    if (id.empty() || startsWith(id, "starter-")) id = newId(database, kTemplateIdPrefix);
    const auto owner = db.queryValue("SELECT tenant_id FROM print_label_templates WHERE id = ? LIMIT 1", {id});
    if (owner && owner->toJson() != Json(tenantId)) throw refusalError(RefusalCode::template_not_found);

    const Json source = labelTemplate.is_object() ? labelTemplate : Json::object();
    sqlite::Row row = Json::object();
    row["id"] = id;
    row["tenant_id"] = tenantId;
    row["name"] = textOr(source, "name", "Label Template");
    row["label_type"] = textOr(source, "label_type", "barcode");
    row["status"] = textOr(source, "status", "active");
    row["is_default"] = flagToInt(source.value("is_default", Json()));
    row["template_json"] = source.dump();
    row["updated_at"] = nowStamp(database);
    db.execute(
        "INSERT OR REPLACE INTO print_label_templates (id, tenant_id, name, label_type, status, is_default, "
        "template_json, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {id, tenantId, row["name"].get<std::string>(), row["label_type"].get<std::string>(),
         row["status"].get<std::string>(), row["is_default"].get<int>(), row["template_json"].get<std::string>(),
         row["updated_at"].get<std::string>()});
    return serializeTemplateRow(row);
}

std::string uniqueTemplateName(sqlite::Connection& db, const std::string& tenantId, const std::string& wanted) {
    const std::string base = trim(wanted);
    std::string candidate = base.empty() ? std::string("Label Template Copy") : base;
    const auto taken = [&](const std::string& name) {
        return db.queryValue("SELECT 1 FROM print_label_templates WHERE tenant_id = ? AND name = ? LIMIT 1",
                             {tenantId, name})
            .has_value();
    };
    for (long long counter = 2; taken(candidate); ++counter) candidate = base + " " + std::to_string(counter);
    return candidate;
}

Json duplicateTemplateRow(const SqliteDatabase& database, sqlite::Connection& db, const std::string& id,
                          const std::string& tenantId) {
    const sqlite::Row row = requireTemplateRow(db, id, tenantId);
    Json copy = serializeTemplateRow(row);
    copy.erase("id");
    copy["name"] = uniqueTemplateName(db, tenantId, textOr(row, "name", "") + " Copy");
    copy["protected"] = false;
    copy["is_default"] = false;
    copy["status"] = "active";
    return saveTemplateRow(database, db, copy, tenantId, std::nullopt);
}

Json archiveTemplateRow(const SqliteDatabase& database, sqlite::Connection& db, const std::string& id,
                        const std::string& tenantId) {
    sqlite::Row row = requireTemplateRow(db, id, tenantId);
    const std::string now = nowStamp(database);
    db.execute(
        "UPDATE print_label_templates SET status = 'archived', is_default = 0, updated_at = ? "
        "WHERE id = ? AND tenant_id = ?",
        {now, id, tenantId});
    row["status"] = "archived";
    row["is_default"] = 0;
    row["updated_at"] = now;
    return serializeTemplateRow(row);
}

Json restoreTemplateRow(const SqliteDatabase& database, sqlite::Connection& db, const std::string& id,
                        const std::string& tenantId) {
    sqlite::Row row = requireTemplateRow(db, id, tenantId);
    const std::string now = nowStamp(database);
    db.execute("UPDATE print_label_templates SET status = 'active', updated_at = ? WHERE id = ? AND tenant_id = ?",
               {now, id, tenantId});
    row["status"] = "active";
    row["updated_at"] = now;
    return serializeTemplateRow(row);
}

Json setDefaultTemplateRow(const SqliteDatabase& database, sqlite::Connection& db, const std::string& id,
                           const std::string& tenantId) {
    const std::string now = nowStamp(database);
    db.execute("UPDATE print_label_templates SET is_default = 0, updated_at = ? WHERE tenant_id = ?", {now, tenantId});
    db.execute("UPDATE print_label_templates SET is_default = 1, updated_at = ? WHERE id = ? AND tenant_id = ?",
               {now, id, tenantId});
    const auto stored =
        db.queryValue("SELECT settings_json FROM print_label_settings WHERE tenant_id = ? LIMIT 1", {tenantId});
    Json settings = mergedOverDefaults(stored ? decodeJsonMap(stored->toJson()) : Json::object());
    settings["default_template_id"] = id;
    writeSettings(db, settings, tenantId, now);
    if (const auto row = templateRow(db, id, tenantId)) return serializeTemplateRow(*row);
    Json minimal = Json::object();
    minimal["id"] = id;
    minimal["tenant_id"] = tenantId;
    minimal["is_default"] = true;
    return minimal;
}

Json settingsRow(sqlite::Connection& db, const std::string& tenantId) {
    const auto stored =
        db.queryOne("SELECT settings_json FROM print_label_settings WHERE tenant_id = ? LIMIT 1", {tenantId});
    if (!stored) return defaultSettings();
    const Json decoded = decodeStored(stored->value("settings_json", Json()));
    return mergedOverDefaults(decoded);
}

Json saveSettingsRow(const SqliteDatabase& database, sqlite::Connection& db, const Json& settings,
                     const std::string& tenantId) {
    Json merged = mergedOverDefaults(settings);
    writeSettings(db, merged, tenantId, nowStamp(database));
    return merged;
}

}  // namespace shelvora::print_labels

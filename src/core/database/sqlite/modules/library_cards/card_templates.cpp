#include "core/database/sqlite/modules/library_cards/card_templates.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/database/sqlite/modules/module_row_values.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"

namespace shelvora::library_cards {
namespace {

constexpr std::array<std::string_view, 7> kCardStarterIds = {
    "horizontal-id-card", "vertical-id-card", "badge-visitor-card", "temporary-card",
    "membership-card",    "barcode-only-533x158", "barcode-only-400x200"};
constexpr std::array<std::string_view, 3> kCardReservedTags = {"starter", "system_default", "default_library"};

Json cardSettingsDefaults() {
    Json defaults = Json::object();
    defaults["default_dpi"] = 300;
    defaults["export_quality"] = "high";
    defaults["image_compression"] = 82;
    defaults["default_card_size"] = "cr80";
    defaults["default_sheet_layout"] = "8_per_page";
    defaults["barcode_format"] = "code128";
    defaults["qr_error_correction"] = "medium";
    defaults["versioned_filenames"] = true;
    defaults["default_template_id"] = "horizontal-id-card";
    return defaults;
}

std::optional<Json> storedCardTemplate(const CardScope& scope, const std::string& id) {
    if (id.empty()) return std::nullopt;
    return scope.db.queryOne("SELECT * FROM library_card_templates WHERE id = ? AND tenant_id = ?", {id, scope.tenant});
}

bool exposedCardTemplate(const Json& row) {
    if (row.value("is_protected", false)) return false;
    const Json& tpl = row["template_json"];
    const Json metadata = tpl.is_object() ? tpl.value("metadata", Json::object()) : Json::object();
    if (!metadata.is_object()) return true;
    if (metadata.value("protected", Json()) == Json(true)) return false;
    return metadata.value("scope", Json()) != Json("default_library");
}

Json userDefinedCardTags(const Json& value) {
    Json tags = Json::array();
    if (!value.is_array()) return tags;
    for (const auto& item : value) {
        const std::string tag = trim(textOf(item).value_or(""));
        if (tag.empty()) continue;
        const std::string lower = toLowerAscii(tag);
        if (std::find(kCardReservedTags.begin(), kCardReservedTags.end(), lower) != kCardReservedTags.end()) continue;
        tags.push_back(tag);
    }
    return tags;
}

bool cardTemplateNameTaken(const CardScope& scope, const std::string& name, const std::string& exceptId) {
    return scope.db
        .queryOne("SELECT 1 FROM library_card_templates WHERE tenant_id = ? AND name = ? COLLATE NOCASE AND id <> ? LIMIT 1",
                  {scope.tenant, name, exceptId})
        .has_value();
}

std::string uniqueCardTemplateName(const CardScope& scope, const std::string& wanted) {
    const std::string base = trim(wanted).empty() ? std::string("Card Template Copy") : trim(wanted);
    if (!cardTemplateNameTaken(scope, base, "")) return base;
    for (int n = 2;; ++n) {
        std::string candidate = base + " " + std::to_string(n);
        if (!cardTemplateNameTaken(scope, candidate, "")) return candidate;
    }
}

// The payload's key, else the fallback, as JSON text; an empty object when neither is there.
std::string cardJsonOf(const Json& payload, std::string_view key, const Json& fallback) {
    const auto found = payload.find(key);
    if (found != payload.end() && !found->is_null()) return found->dump();
    return fallback.is_null() ? std::string("{}") : fallback.dump();
}

std::optional<std::string> storedCardSettingsCreatedAt(const CardScope& scope) {
    const auto row = scope.db.queryOne("SELECT created_at FROM library_card_settings WHERE tenant_id = ?", {scope.tenant});
    return row ? memberText(*row, "created_at") : std::nullopt;
}

}  // namespace

bool isStarterTemplateId(const std::string& id) {
    return std::find(kCardStarterIds.begin(), kCardStarterIds.end(), id) != kCardStarterIds.end();
}

Json templateRow(const Json& stored) {
    Json row = stored;
    const bool isProtected = ModuleRowValues::isStoredOne(stored.value("is_protected", Json()));
    row["is_default"] = ModuleRowValues::isStoredOne(stored.value("is_default", Json()));
    row["is_protected"] = isProtected;
    row["is_starter"] = isProtected;
    const Json raw = stored.value("template_json", Json());
    Json decoded = raw.is_string() ? Json::parse(raw.get<std::string>(), nullptr, false) : Json();
    if (!decoded.is_object()) decoded = Json::object();
    row["canvas"] = memberValue(decoded, "canvas");
    const Json sides = memberValue(decoded, "sides");
    row["front_design"] = memberValue(sides, "front");
    row["back_design"] = memberValue(sides, "back");
    row["template_json"] = std::move(decoded);
    return row;
}

std::vector<Json> templateRows(const CardScope& scope) {
    std::vector<Json> templates;
    for (const auto& stored : scope.db.query(
             "SELECT * FROM library_card_templates WHERE tenant_id = ? AND (status IS NULL OR status <> 'archived') "
             "ORDER BY is_default DESC, updated_at DESC, name COLLATE NOCASE",
             {scope.tenant})) {
        Json row = templateRow(stored);
        if (exposedCardTemplate(row)) templates.push_back(std::move(row));
    }
    return templates;
}

Json saveTemplate(const CardScope& scope, const Json& payload, const std::optional<std::string>& templateId) {
    if (!payload.is_object()) throw refusalError(RefusalCode::card_template_name_required);
    std::string id = trim(templateId.value_or(""));
    if (id.empty()) id = trimmedMember(payload, "id");
    if (id.empty() || isStarterTemplateId(id)) id = SecurityService::generateUuidV7();
    const auto stored = storedCardTemplate(scope, id);
    if (!stored) {
        // An id held by another organization's template is not this organization's to write.
        if (scope.db.queryOne("SELECT 1 FROM library_card_templates WHERE id = ?", {id})) {
            throw refusalError(RefusalCode::template_not_found);
        }
    }
    scope.database.requireCurrentActorPermission(stored ? kUpdatePermission : kCreatePermission);

    const Json given = memberValue(payload, "template_json");
    Json tpl = given.is_object() ? given : payload;
    Json tagSource = memberValue(payload, "tags");
    if (tagSource.is_null()) tagSource = memberValue(memberValue(tpl, "metadata"), "tags");
    const Json tags = userDefinedCardTags(tagSource);
    Json metadata = memberValue(tpl, "metadata");
    if (!metadata.is_object()) metadata = Json::object();
    metadata["protected"] = false;
    metadata["scope"] = "user_defined";
    metadata["tags"] = tags;
    tpl["metadata"] = metadata;

    std::string name = trim(memberText(tpl, "name").value_or(""));
    if (name.empty()) name = trimmedMember(payload, "name");
    if (name.empty()) throw refusalError(RefusalCode::card_template_name_required);
    StoreAccess::requireTextCaps(Json{{"name", name}}, {{"name", "Template name", 255}});
    if (cardTemplateNameTaken(scope, name, id)) {
        if (stored) throw refusalError(RefusalCode::card_template_name_taken);
        name = uniqueCardTemplateName(scope, name);
    }
    tpl["name"] = name;

    const auto textOr = [&payload](std::string_view key, const char* fallback) {
        return memberText(payload, key).value_or(fallback);
    };
    const Json templateDescription = memberValue(tpl, "description");
    const auto description = textOf(templateDescription.is_null() ? memberValue(payload, "description") : templateDescription);
    const bool isDefault = ModuleRowValues::isStoredOne(memberValue(payload, "is_default")) ||
                           memberValue(payload, "is_default") == Json(true) || metadata.value("default", Json()) == Json(true);
    const bool isFavorite =
        ModuleRowValues::isStoredOne(memberValue(payload, "is_favorite")) || memberValue(payload, "is_favorite") == Json(true);
    const Json sides = memberValue(tpl, "sides");
    long long version = 1;
    if (auto v = integerFrom(memberValue(payload, "version"))) {
        version = *v;
    } else if (auto schema = integerFrom(memberValue(tpl, "schema_version"))) {
        version = *schema;
    }
    const sqlite::Params values{scope.tenant,
                                name,
                                textOr("category", "general"),
                                textOr("template_type", "horizontal"),
                                textOr("orientation", "landscape"),
                                description,
                                textOr("status", "active"),
                                isDefault ? 1 : 0,
                                isFavorite ? 1 : 0,
                                tags.dump(),
                                tpl.dump(),
                                cardJsonOf(payload, "canvas", memberValue(tpl, "canvas")),
                                cardJsonOf(payload, "front_design", memberValue(sides, "front")),
                                cardJsonOf(payload, "back_design", memberValue(sides, "back")),
                                cardJsonOf(payload, "print_settings", Json()),
                                memberText(payload, "thumbnail_path"),
                                version,
                                scope.now,
                                id};
    if (stored) {
        scope.db.execute(
            "UPDATE library_card_templates SET tenant_id = ?, name = ?, category = ?, template_type = ?, orientation = ?, "
            "description = ?, status = ?, is_default = ?, is_protected = 0, is_favorite = ?, tags = ?, template_json = ?, "
            "canvas = ?, front_design = ?, back_design = ?, print_settings = ?, thumbnail_path = ?, version = ?, "
            "updated_at = ? WHERE id = ?",
            values);
    } else {
        scope.db.execute(
            "INSERT INTO library_card_templates (tenant_id, name, category, template_type, orientation, description, "
            "status, is_default, is_protected, is_favorite, tags, template_json, canvas, front_design, back_design, "
            "print_settings, thumbnail_path, version, updated_at, id, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            [&] {
                auto withCreated = values;
                withCreated.emplace_back(scope.now);
                return withCreated;
            }());
    }
    return templateRow(*storedCardTemplate(scope, id));
}

Json archiveTemplate(const CardScope& scope, const std::string& templateId) {
    scope.database.requireCurrentActorPermission(kUpdatePermission);
    auto stored = storedCardTemplate(scope, trim(templateId));
    if (!stored) throw refusalError(RefusalCode::template_not_found);
    if (ModuleRowValues::isStoredOne(stored->value("is_protected", Json()))) {
        throw refusalError(RefusalCode::card_default_template_locked);
    }
    scope.db.execute("UPDATE library_card_templates SET status = 'archived', is_default = 0, updated_at = ? WHERE id = ?",
                     {scope.now, memberText(*stored, "id").value_or("")});
    (*stored)["status"] = "archived";
    return templateRow(*stored);
}

Json setDefaultTemplate(const CardScope& scope, const std::string& templateId) {
    scope.database.requireCurrentActorPermission(kUpdatePermission);
    const std::string id = trim(templateId);
    const auto stored = storedCardTemplate(scope, id);
    scope.db.execute("UPDATE library_card_templates SET is_default = 0 WHERE tenant_id = ? AND is_default <> 0",
                     {scope.tenant});
    if (stored) {
        scope.db.execute("UPDATE library_card_templates SET is_default = 1, updated_at = ? WHERE id = ?", {scope.now, id});
    }
    Json values = cardSettingsDefaults();
    if (const auto row = scope.db.queryOne("SELECT settings FROM library_card_settings WHERE tenant_id = ?", {scope.tenant})) {
        values.update(decodeJsonMap(row->value("settings", Json())));
    }
    values["default_template_id"] = id;
    writeSettings(scope, values);
    if (!stored) return Json{{"id", id}, {"is_default", true}, {"is_protected", true}, {"is_starter", true}};
    return templateRow(*storedCardTemplate(scope, id));
}

Json settings(const CardScope& scope) {
    const auto row = scope.db.queryOne("SELECT settings FROM library_card_settings WHERE tenant_id = ?", {scope.tenant});
    Json stored = row ? decodeJsonMap(row->value("settings", Json())) : Json::object();
    if (trimmedMember(stored, "default_template_id").empty()) {
        const auto chosen = scope.db.queryOne(
            "SELECT id FROM library_card_templates WHERE tenant_id = ? AND status = 'active' AND is_default = 1 "
            "AND TRIM(COALESCE(id, '')) <> '' LIMIT 1",
            {scope.tenant});
        if (chosen) stored["default_template_id"] = trimmedMember(*chosen, "id");
    }
    if (!row) {
        scope.db.execute(
            "INSERT OR IGNORE INTO library_card_settings (id, tenant_id, settings, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?)",
            {scope.tenant, scope.tenant, cardSettingsDefaults().dump(), scope.now, scope.now});
    }
    Json merged = cardSettingsDefaults();
    merged.update(stored);
    return merged;
}

Json saveSettings(const CardScope& scope, const Json& values) {
    scope.database.requireCurrentActorPermission(kSettingsPermission);
    Json merged = settings(scope);
    if (values.is_object()) merged.update(values);
    writeSettings(scope, merged);
    return merged;
}

void writeSettings(const CardScope& scope, const Json& values, const std::optional<std::string>& createdAt) {
    const std::string created = createdAt.value_or(storedCardSettingsCreatedAt(scope).value_or(scope.now));
    scope.db.execute(
        "INSERT OR REPLACE INTO library_card_settings (id, tenant_id, settings, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?)",
        {scope.tenant, scope.tenant, values.dump(), created, scope.now});
}

}  // namespace shelvora::library_cards

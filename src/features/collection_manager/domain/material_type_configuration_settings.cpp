#include "features/collection_manager/domain/material_type_configuration_settings.h"

#include <nlohmann/json.hpp>

#include "core/localization/app_localizations.h"
#include "core/localization/catalogue_entry_texts.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/material_category_presets.h"
#include "features/collection_manager/domain/material_config_defaults.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora::material_config {
namespace {

using Json = nlohmann::ordered_json;
using material_json::member;

std::string settingText(const Json& value) { return material_json::textForm(value).value_or(""); }

}  // namespace

std::string sanitizeCategoryCode(std::string_view text) {
    std::string code;
    for (const char c : toUpperAscii(trim(text))) {
        if (code.size() == 4) break;
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) code += c;
    }
    return code;
}

Json normalizeCategoryRow(const Json& value, int index) {
    const std::string position = std::to_string(index + 1);
    Json row = Json::object();
    if (value.is_object()) {
        const std::string code = sanitizeCategoryCode(settingText(member(value, "code")));
        std::string name = trim(settingText(member(value, "name")));
        if (name.empty()) name = trim(settingText(member(value, "label")));
        if (name.empty()) name = code.empty() ? "Category " + position : code;
        row["code"] = code.empty() ? "CAT" + position : code;
        row["name"] = name;
        row["default"] = member(value, "default") == Json(true);
        return row;
    }
    const std::string text = trim(settingText(value));
    const std::string code = sanitizeCategoryCode(text);
    row["code"] = code.empty() ? "CAT" + position : code;
    row["name"] = text.empty() ? "Category " + position : text;
    row["default"] = false;
    return row;
}

Json normalizeCategoryRows(const Json& values) {
    Json rows = Json::array();
    if (!values.is_array()) return rows;
    int index = 0;
    for (const auto& value : values) rows.push_back(normalizeCategoryRow(value, index++));
    return rows;
}

Json normalizeCategoryConfig(const Json& saved, const std::string& materialKey) {
    const Json defaults = defaultMaterialTypeCategoryConfig(materialKey);
    const Json& defaultValues = member(defaults, "values");
    Json defaultRows = normalizeCategoryRows(defaultValues);
    const Json& savedValues = member(saved, "values");
    Json rows = defaultRows;
    if (savedValues.is_array()) {
        rows = normalizeCategoryRows(shouldUseDefaultCategoryValues(savedValues, defaultValues) ? defaultValues
                                                                                               : savedValues);
    }
    std::string label = trim(settingText(member(saved, "label")));
    Json result = Json::object();
    result["enabled"] = member(saved, "enabled") != Json(false);
    result["label"] = label.empty() ? std::string("Category") : label;
    result["values"] = rows.empty() ? std::move(defaultRows) : std::move(rows);
    return result;
}

std::string localizedCategoryName(const AppLocalizations& localizations, const Json& row) {
    if (member(row, "default") == Json(true)) {
        const std::string code = settingText(member(row, "code"));
        const auto name = code == trimView(code) ? catalogueCategoryName(code, localizations.language()) : std::nullopt;
        if (name) return std::string(*name);
    }
    return settingText(member(row, "name"));
}

Json normalizeCatalogingConfig(const Json& saved) {
    const bool advanced = settingText(member(saved, "method")) == "advanced";
    Json result = Json::object();
    result["method"] = advanced ? "advanced" : "simple";
    result["allowMarcEditing"] = advanced;
    result["showMarcTags"] = advanced;
    result["allowMarcImportExport"] = advanced;
    return result;
}

Json normalizeAdvancedConfig(const Json& given, const std::string& recordFlow, const std::string& nature) {
    Json result = defaultMaterialTypeAdvancedConfig(recordFlow, nature);
    if (given.is_object()) {
        for (auto it = given.begin(); it != given.end(); ++it) result[it.key()] = it.value();
    }
    result["copyTrackingMode"] = settingText(member(given, "copyTrackingMode")) == "countOnly" ? "countOnly" : "detailed";
    result["classificationEnabled"] = member(given, "classificationEnabled") != Json(false);
    return result;
}

}  // namespace shelvora::material_config

#include "features/collection_manager/domain/material_type_editor_state.h"

#include "core/utils/text.h"
#include "features/collection_manager/domain/material_category_presets.h"
#include "features/collection_manager/domain/material_config_defaults.h"
#include "core/domain/collection/material_copy_field_profiles.h"
#include "core/domain/collection/material_data_field_profiles.h"
#include "core/domain/collection/material_json_values.h"
#include "features/collection_manager/domain/material_type_configuration_builder.h"
#include "features/collection_manager/domain/material_type_configuration_compare.h"
#include "features/collection_manager/domain/material_type_configuration_fields.h"
#include "features/collection_manager/domain/material_type_configuration_settings.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
namespace mc = material_config;

const Json& configOf(const SharedJsonObject& value) {
    static const Json kNull;
    return value ? *value : kNull;
}

Json overlaid(Json base, const Json& over) {
    if (over.is_object()) {
        for (auto it = over.begin(); it != over.end(); ++it) base[it.key()] = it.value();
    }
    return base;
}

std::string storedIconKey(const CollectionMaterialTypePreset& type) {
    return type.iconKey ? *type.iconKey : mc::iconKeyForMaterialType(&type);
}

}  // namespace

MaterialTypeEditorState::MaterialTypeEditorState(MaterialTypeEditorRequest request) : _request(std::move(request)) {
    const CollectionMaterialTypePreset* seed =
        _request.type ? &*_request.type : (_request.copyFrom ? &*_request.copyFrom : nullptr);
    _profileKey = seed ? seed->key : std::string();
    if (_request.type) {
        name = _request.type->name;
    } else if (_request.copyFrom) {
        name = _request.copyFrom->name + " Copy";
    }
    description = seed ? seed->description.value_or("") : "";
    format = seed ? seed->format : "Print";
    identifiers = seed ? seed->identifiers : "Accession, Barcode/QR";
    workflow = seed ? seed->workflow : "Catalog record with item copies";
    behavior = seed ? join(seed->behavior, ", ") : "Copies, Labels";
    _nature = seed ? seed->nature : "Physical";
    _recordFlow = seed ? seed->recordFlow() : kNonPeriodicalRecordFlow;
    iconKey = seed ? storedIconKey(*seed) : mc::iconKeyForMaterialType(nullptr);
    fieldGroups = seed ? seed->effectiveFieldGroups() : defaultMaterialTypeFieldGroups(_recordFlow, _nature);
    dataFields = mc::normalizeDataFields(seed ? configOf(seed->dataFields) : Json(), _recordFlow, _nature, _profileKey);
    copyFields = mc::normalizeCopyFields(seed ? configOf(seed->copyFields) : Json(), _recordFlow, _nature, _profileKey);
    categoryConfig = mc::normalizeCategoryConfig(seed ? configOf(seed->categoryConfig) : Json(), _profileKey);
    catalogingConfig = mc::normalizeCatalogingConfig(seed ? configOf(seed->catalogingConfig) : Json());
    // A stored type is shown as the entry form reads it: classification stays on unless it was
    // stored off, also for the natures whose new types start without it.
    advancedConfig = seed ? mc::normalizeAdvancedConfig(configOf(seed->advancedConfig), _recordFlow, _nature)
                          : defaultMaterialTypeAdvancedConfig(_recordFlow, _nature);
    showInCataloging = _request.initialShowInCataloging;
}

bool MaterialTypeEditorState::fieldGroupsAtDefaults() const {
    return mc::sameStringSet(fieldGroups, defaultMaterialTypeFieldGroups(_recordFlow, _nature));
}

void MaterialTypeEditorState::resetForFlowAndNature(bool groupsWereDefault) {
    if (!groupsWereDefault) return;
    fieldGroups = defaultMaterialTypeFieldGroups(_recordFlow, _nature);
    dataFields = defaultMaterialTypeDataFields(_recordFlow, _nature, _profileKey);
    copyFields = defaultMaterialTypeCopyFields(_recordFlow, _nature, _profileKey);
    categoryConfig = defaultMaterialTypeCategoryConfig(_profileKey);
    advancedConfig = defaultMaterialTypeAdvancedConfig(_recordFlow, _nature);
}

void MaterialTypeEditorState::setRecordFlow(const std::string& value) {
    if (value == _recordFlow) return;
    const bool groupsWereDefault = fieldGroupsAtDefaults();
    _recordFlow = value;
    if (value == kPeriodicalRecordFlow) _nature = "Serial";
    resetForFlowAndNature(groupsWereDefault);
}

void MaterialTypeEditorState::setNature(const std::string& value) {
    if (value == _nature) return;
    const bool groupsWereDefault = fieldGroupsAtDefaults();
    _nature = value;
    if (value == "Serial") _recordFlow = kPeriodicalRecordFlow;
    resetForFlowAndNature(groupsWereDefault);
}

Json MaterialTypeEditorState::normalizedDataFields() const {
    return mc::normalizeDataFields(dataFields, _recordFlow, _nature, _profileKey);
}

Json MaterialTypeEditorState::normalizedCopyFields() const {
    return mc::normalizeCopyFields(copyFields, _recordFlow, _nature, _profileKey);
}

Json MaterialTypeEditorState::normalizedAdvancedConfig() const {
    return mc::normalizeAdvancedConfig(advancedConfig, _recordFlow, _nature);
}

bool MaterialTypeEditorState::classificationEnabled() const {
    return normalizedAdvancedConfig()["classificationEnabled"] != Json(false);
}

bool MaterialTypeEditorState::countOnly() const {
    return normalizedAdvancedConfig()["copyTrackingMode"] == Json("countOnly");
}

void MaterialTypeEditorState::setClassificationEnabled(bool enabled) {
    Json next = normalizedAdvancedConfig();
    next["classificationEnabled"] = enabled;
    advancedConfig = std::move(next);
}

void MaterialTypeEditorState::setCopyTrackingMode(const std::string& mode) {
    Json next = normalizedAdvancedConfig();
    next["copyTrackingMode"] = mode == "countOnly" ? "countOnly" : "detailed";
    advancedConfig = std::move(next);
}

int MaterialTypeEditorState::customImageFieldCount() const {
    return mc::customImageFieldCount(dataFields, copyFields);
}

void MaterialTypeEditorState::applyCopyName(const std::string& sourceLabel, const std::string& copyWord) {
    if (_copyNameApplied) return;
    _copyNameApplied = true;
    if (_request.type || !_request.copyFrom) return;
    name = sourceLabel + " " + copyWord;
}

bool MaterialTypeEditorState::isDirty() const {
    if (!_request.type) return !isBlank(name);
    const CollectionMaterialTypePreset& type = *_request.type;
    if (trim(name) != type.name) return true;
    if (trim(description) != type.description.value_or("")) return true;
    if (iconKey != storedIconKey(type)) return true;
    if (trim(format) != type.format) return true;
    if (trim(identifiers) != type.identifiers) return true;
    if (trim(workflow) != type.workflow) return true;
    if (trim(behavior) != join(type.behavior, ", ")) return true;
    if (_nature != type.nature) return true;
    const std::string typeFlow = type.recordFlow();
    if (_recordFlow != typeFlow) return true;
    if (!mc::sameStringSet(fieldGroups, type.effectiveFieldGroups())) return true;
    if (!mc::sameMap(dataFields, mc::normalizeDataFields(configOf(type.dataFields), typeFlow, type.nature, type.key))) {
        return true;
    }
    if (!mc::sameMap(copyFields, mc::normalizeCopyFields(configOf(type.copyFields), typeFlow, type.nature, type.key))) {
        return true;
    }
    if (!mc::sameMap(categoryConfig,
                     overlaid(defaultMaterialTypeCategoryConfig(type.key), configOf(type.categoryConfig)))) {
        return true;
    }
    if (!mc::sameMap(catalogingConfig, mc::normalizeCatalogingConfig(configOf(type.catalogingConfig)))) return true;
    if (!mc::sameMap(normalizedAdvancedConfig(),
                     mc::normalizeAdvancedConfig(configOf(type.advancedConfig), typeFlow, type.nature))) {
        return true;
    }
    return showInCataloging != _request.initialShowInCataloging;
}

bool MaterialTypeEditorState::canSave() const { return !isBlank(name) && isDirty(); }

std::optional<MaterialTypeEditorResult> MaterialTypeEditorState::save() {
    if (isBlank(name)) {
        _error = SaveError::NameRequired;
        return std::nullopt;
    }
    const Json& values = material_json::member(categoryConfig, "values");
    if (material_json::member(categoryConfig, "enabled") != Json(false) && values.is_array()) {
        for (const auto& row : values) {
            if (!row.is_object() || isBlank(material_json::trimmedText(row, "code")) ||
                isBlank(material_json::trimmedText(row, "name"))) {
                _error = SaveError::CategoryRowIncomplete;
                return std::nullopt;
            }
        }
    }
    if (!isDirty()) return std::nullopt;
    MaterialTypeEditorResult result;
    result.name = name;
    result.description = description;
    result.iconKey = iconKey;
    result.nature = _nature;
    result.recordFlow = _recordFlow;
    result.format = format;
    result.identifiers = identifiers;
    result.workflow = workflow;
    result.behavior = behavior;
    result.fieldGroups = fieldGroups;
    result.dataFields = normalizedDataFields();
    result.copyFields = normalizedCopyFields();
    result.categoryConfig = mc::normalizeCategoryConfig(categoryConfig, _profileKey);
    result.catalogingConfig = mc::normalizeCatalogingConfig(catalogingConfig);
    result.advancedConfig = normalizedAdvancedConfig();
    result.showInCataloging = showInCataloging;
    return result;
}

}  // namespace shelvora

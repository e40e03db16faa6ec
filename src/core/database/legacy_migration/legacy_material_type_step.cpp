#include "core/database/legacy_migration/legacy_material_type_step.h"

#include <unordered_set>

#include "core/database/legacy_migration/legacy_material_type_mapping.h"
#include "core/database/legacy_migration/legacy_json_writer.h"

namespace shelvora::legacy_migration {

namespace {

const char* const kMaterialTypesTable = "collection_material_types";
const char* const kLegacyMaterial = "Legacy material";

}  // namespace

LegacyMaterialTypeStep::LegacyMaterialTypeStep(LegacyConversionContext& context, const Json& existingTypes,
                                               const LegacyFieldDefinitions& itemDefinitions)
    : _context(context), _definitions(itemDefinitions) {
    for (const auto& row : legacyMapRows(existingTypes)) {
        std::string key = legacyLookupKey(row.value("material_key", Json()));
        if (key.empty()) key = legacyLookupKey(row.value("key", Json()));
        if (!key.empty()) _existing[key] = row;
    }
}

const std::vector<LegacyFieldDefinition>& LegacyMaterialTypeStep::definitionsOf(const std::string& categoryKey) const {
    static const std::vector<LegacyFieldDefinition> none;
    for (const auto& [category, definitions] : _definitions) {
        if (category == categoryKey) return definitions;
    }
    return none;
}

std::string LegacyMaterialTypeStep::mergeFieldDefinitions(const Json& dataFieldsJson,
                                                          const std::vector<LegacyFieldDefinition>& definitions) {
    Json fields = legacyJsonMap(dataFieldsJson);
    Json custom = fields.contains("custom") ? legacyMapRows(fields["custom"]) : Json::array();
    std::unordered_set<std::string> known;
    for (const auto& entry : custom) {
        const std::string key = legacyLookupKey(entry.value("key", Json()));
        if (!key.empty()) known.insert(key);
    }
    for (const auto& definition : definitions) {
        if (!known.insert(legacyLookupKey(Json(definition.key))).second) continue;
        Json field = Json::object();
        field["key"] = definition.key;
        field["label"] = definition.label;
        field["type"] = "Text";
        field["visible"] = true;
        field["required"] = false;
        field["searchable"] = true;
        field["order"] = definition.order;
        custom.push_back(std::move(field));
    }
    fields["custom"] = std::move(custom);
    return legacyJsonText(fields);
}

void LegacyMaterialTypeStep::ensure(const std::string& name) {
    auto& ctx = _context;
    const std::string nameKey = legacyLookupKey(Json(name));
    if (_categoryKeys.count(nameKey)) return;
    const std::string materialKey = LegacyMaterialTypeMapping::keyFor(name);
    _categoryKeys[nameKey] = materialKey;
    const auto existing = _existing.find(materialKey);
    if (existing == _existing.end()) {
        _categoryTypes[nameKey] = Json{{"material_key", materialKey}};
        return;
    }
    const Json before = existing->second;
    const std::string id = legacyText(before.value("id", Json()));
    const auto& definitions = definitionsOf(nameKey);
    if (!definitions.empty()) {
        Json updated = before;
        updated["id"] = id;
        updated["tenant_id"] = ctx.tenantId;
        updated["data_fields_json"] = mergeFieldDefinitions(before.value("data_fields_json", Json()), definitions);
        updated["updated_at"] = ctx.timestamp;
        // Two categories of one material type give one row carrying the fields of both.
        ctx.bundle.removeRowsWithId(kMaterialTypesTable, id);
        ctx.bundle.addRow(kMaterialTypesTable, updated);
        existing->second = std::move(updated);
    }
    Json type = before;
    type["id"] = id;
    type["material_key"] = materialKey;
    _categoryTypes[nameKey] = std::move(type);
}

std::string LegacyMaterialTypeStep::categorySourceKey(const Json& row, int& unnamedRows) {
    // A category row without its id still needs a key of its own within this run: its place
    // among all the category rows, as runs have always numbered it.
    const std::string place = std::to_string(++unnamedRows);
    const std::string id = legacyText(row.value("catId", Json()));
    return id.empty() ? "row-" + place : id;
}

void LegacyMaterialTypeStep::readItemCategories() {
    auto& ctx = _context;
    LegacyPagedReader rows = ctx.pages("itemSettings", 100);
    while (auto found = rows.next()) {
        const Json& row = *found;
        const std::string sourceKey = categorySourceKey(row, _unnamedRows);
        const std::string name = legacyText(row.value("catName", Json()), kLegacyMaterial);
        ensure(name);
        const Json& type = _categoryTypes[legacyLookupKey(Json(name))];
        // A type with an id is the organization's own: the category is mapped to it, not made.
        const std::string typeId = legacyText(type.value("id", Json()));
        ctx.addMapping("itemSettings", sourceKey, kMaterialTypesTable, typeId, legacyReusedTargetMetadata(!typeId.empty()));
    }
}

void LegacyMaterialTypeStep::readItemValues() {
    auto& ctx = _context;
    if (!ctx.session.hasTable("itemDetails")) return;
    std::vector<std::string> names;
    LegacyDistinctValues values(ctx.database, ctx.session, "itemDetails", {"itemCat", "itemCategory"}, kLegacyMaterial);
    while (auto value = values.next()) names.push_back(*value);
    const auto counted = ctx.session.counts.find("itemDetails");
    if (names.empty() && counted != ctx.session.counts.end() && counted->second > 0) names.push_back(kLegacyMaterial);
    for (const auto& name : names) ensure(name);
}

}  // namespace shelvora::legacy_migration

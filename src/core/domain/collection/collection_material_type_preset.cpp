#include "core/domain/collection/collection_material_type_preset.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/utils/text.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using material_json::member;

std::optional<std::string> nonEmptyTrimmed(const Json& json, const char* key) {
    std::string text = material_json::trimmedText(json, key);
    if (text.empty()) return std::nullopt;
    return text;
}

std::string trimmedOr(const Json& json, const char* key, const char* fallback) {
    return nonEmptyTrimmed(json, key).value_or(fallback);
}

SharedJsonObject objectCopy(const Json& json, const char* key) {
    const Json& value = member(json, key);
    if (!value.is_object()) return nullptr;
    return std::make_shared<const Json>(value);
}

CollectionMaterialTypePreset builtIn(const char* key, const char* name, const char* nature, const char* format,
                                     const char* identifiers, const char* workflow,
                                     std::vector<std::string> behavior, bool showByDefault) {
    CollectionMaterialTypePreset preset;
    preset.key = key;
    preset.name = name;
    preset.nature = nature;
    preset.format = format;
    preset.identifiers = identifiers;
    preset.workflow = workflow;
    preset.behavior = std::move(behavior);
    preset.showByDefault = showByDefault;
    return preset;
}

}  // namespace

CollectionMaterialTypePreset CollectionMaterialTypePreset::fromJson(const Json& json) {
    CollectionMaterialTypePreset preset;
    const auto behavior = material_json::trimmedTextList(member(json, "behavior"));
    preset.behavior = behavior && !behavior->empty() ? *behavior : std::vector<std::string>{"Copies", "Labels"};
    preset.fieldGroups = material_json::trimmedTextList(member(json, "fieldGroups")).value_or(std::vector<std::string>{});
    preset.id = material_json::textForm(member(json, "id"));
    preset.key = material_json::trimmedText(json, "key");
    preset.name = material_json::trimmedText(json, "name");
    preset.description = nonEmptyTrimmed(json, "description");
    preset.iconKey = nonEmptyTrimmed(json, "iconKey");
    preset.nature = trimmedOr(json, "nature", "Physical");
    preset.format = trimmedOr(json, "format", "Print");
    preset.identifiers = trimmedOr(json, "identifiers", "Accession, Barcode/QR");
    preset.workflow = trimmedOr(json, "workflow", "Catalog record with item copies");
    preset.dataFields = objectCopy(json, "dataFields");
    preset.copyFields = objectCopy(json, "copyFields");
    preset.categoryConfig = objectCopy(json, "categoryConfig");
    preset.catalogingConfig = objectCopy(json, "catalogingConfig");
    preset.advancedConfig = objectCopy(json, "advancedConfig");
    preset.storedRecordFlow = nonEmptyTrimmed(json, "recordFlow");
    preset.showByDefault = false;
    preset.userDefined = true;
    preset.protectedPreset = false;
    return preset;
}

Json CollectionMaterialTypePreset::toJson() const {
    Json json = Json::object();
    if (id) json["id"] = *id;
    json["key"] = key;
    json["name"] = name;
    if (description) json["description"] = *description;
    if (iconKey) json["iconKey"] = *iconKey;
    json["nature"] = nature;
    json["format"] = format;
    json["identifiers"] = identifiers;
    json["workflow"] = workflow;
    json["behavior"] = behavior;
    json["fieldGroups"] = effectiveFieldGroups();
    if (dataFields) json["dataFields"] = *dataFields;
    if (copyFields) json["copyFields"] = *copyFields;
    if (categoryConfig) json["categoryConfig"] = *categoryConfig;
    if (catalogingConfig) json["catalogingConfig"] = *catalogingConfig;
    if (advancedConfig) json["advancedConfig"] = *advancedConfig;
    json["showByDefault"] = showByDefault;
    json["recordFlow"] = recordFlow();
    json["userDefined"] = userDefined;
    return json;
}

CollectionMaterialTypePreset CollectionMaterialTypePreset::copyWith(const Changes& changes) const {
    CollectionMaterialTypePreset copy = *this;
    if (changes.id) copy.id = changes.id;
    if (changes.description) copy.description = changes.description;
    if (changes.iconKey) copy.iconKey = changes.iconKey;
    if (changes.identifiers) copy.identifiers = *changes.identifiers;
    if (changes.workflow) copy.workflow = *changes.workflow;
    if (changes.behavior) copy.behavior = *changes.behavior;
    if (changes.fieldGroups) copy.fieldGroups = *changes.fieldGroups;
    if (changes.dataFields) copy.dataFields = changes.dataFields;
    if (changes.copyFields) copy.copyFields = changes.copyFields;
    if (changes.categoryConfig) copy.categoryConfig = changes.categoryConfig;
    if (changes.catalogingConfig) copy.catalogingConfig = changes.catalogingConfig;
    if (changes.advancedConfig) copy.advancedConfig = changes.advancedConfig;
    if (changes.userDefined) copy.userDefined = *changes.userDefined;
    if (changes.protectedPreset) copy.protectedPreset = *changes.protectedPreset;
    return copy;
}

std::string CollectionMaterialTypePreset::recordFlow() const {
    if (storedRecordFlow) return *storedRecordFlow;
    return nature == "Serial" ? kPeriodicalRecordFlow : kNonPeriodicalRecordFlow;
}

bool CollectionMaterialTypePreset::isPeriodical() const {
    return recordFlow() == kPeriodicalRecordFlow || nature == "Serial";
}

std::vector<std::string> CollectionMaterialTypePreset::effectiveFieldGroups() const {
    if (!fieldGroups.empty()) return fieldGroups;
    return defaultMaterialTypeFieldGroups(recordFlow(), nature);
}

std::vector<std::string> defaultMaterialTypeFieldGroups(const std::string& recordFlow, const std::string& nature) {
    std::vector<std::string> groups = {"bibliographic"};
    if (recordFlow == kPeriodicalRecordFlow || nature == "Serial") groups.emplace_back("periodical");
    groups.emplace_back(nature == "Digital" ? "digital" : "physical");
    if (nature == "Archive" || nature == "Special") groups.emplace_back("preservation");
    return groups;
}

const std::vector<CollectionMaterialTypePreset>& builtInCollectionMaterialTypes() {
    static const std::vector<CollectionMaterialTypePreset> types = {
        builtIn("book", "Book", "Physical", "Print", "ISBN, Accession, Barcode/QR",
                "Catalog record with one or more copies", {"Copies", "Circulation", "Labels"}, true),
        builtIn("ebook", "eBook", "Digital", "File / Link", "ISBN, DOI, URL", "Digital access record",
                {"Digital Access", "Metadata"}, true),
        builtIn("audiobook", "Audio Book", "Digital", "Audio file", "ISBN, DOI, URL", "Digital audiobook access record",
                {"Digital Access", "Metadata"}, true),
        builtIn("newspaper", "Newspaper", "Serial", "Print / Digital", "ISSN, Accession",
                "Daily or periodic issue receipt", {"Issues", "Subscriptions"}, true),
        builtIn("magazine", "Magazine", "Serial", "Print / Digital", "ISSN, Accession, Barcode/QR",
                "Issue-based periodical tracking", {"Issues", "Subscriptions", "Labels"}, true),
        builtIn("journal", "Journal", "Serial", "Print / Digital", "ISSN, Accession, Barcode/QR",
                "Serial title with received issues", {"Issues", "Subscriptions", "Labels"}, true),
        builtIn("thesis", "Thesis", "Academic", "Print / Digital", "Accession, Barcode/QR, DOI",
                "Research material record", {"Research", "Labels"}, true),
        builtIn("report", "Report", "Document", "Print / Digital", "Accession, Barcode/QR, DOI",
                "Institutional or annual report", {"Document", "Labels"}, true),
        builtIn("audio", "Audio", "Digital", "Audio file", "Accession", "Digital audio access record",
                {"Digital Access", "Metadata"}, true),
        builtIn("video", "Video", "Digital", "Video file", "Accession", "Digital video access record",
                {"Digital Access", "Metadata"}, true),
        builtIn("dvd", "DVD", "Media", "Disc", "Accession, Barcode/QR", "Disc item circulation",
                {"Copies", "Circulation", "Labels"}, false),
        builtIn("toy", "Toy", "Asset", "Physical", "Accession, Barcode/QR, RFID", "Toy lending and inventory",
                {"Inventory", "Circulation", "Labels"}, true),
        builtIn("equipment", "Equipment", "Asset", "Physical", "Accession, Asset Tag, RFID",
                "Asset lending and inventory", {"Inventory", "Circulation", "RFID"}, true),
        builtIn("dissertation", "Dissertation", "Academic", "Print / Digital", "Accession, DOI",
                "Advanced research material", {"Research", "Restricted"}, false),
        builtIn("conference_proceeding", "Conference Proceeding", "Academic", "Print / Digital",
                "ISBN, DOI, Accession", "Proceeding or paper collection", {"Research", "Labels"}, false),
        builtIn("government_document", "Government Document", "Document", "Print / Digital",
                "Accession, Document ID", "Public or institutional document", {"Document", "Archive"}, false),
        builtIn("rare_book", "Rare Book", "Special", "Print", "ISBN, Accession, Archive ID",
                "Restricted rare material handling", {"Special Handling", "Restricted", "Labels"}, false),
        builtIn("map", "Map", "Special", "Sheet / Digital", "Accession, Barcode/QR", "Special location and handling",
                {"Special Handling", "Labels"}, false),
        builtIn("manuscript", "Manuscript", "Archive", "Physical / Digital", "Accession, Archive ID",
                "Archive-safe record", {"Archive", "Restricted"}, false),
        builtIn("archive_box", "Archive Box", "Archive", "Physical", "Accession, Archive ID, Barcode",
                "Container-level archive tracking", {"Archive", "Inventory", "Labels"}, false),
        builtIn("photograph", "Photograph / Image", "Archive", "Physical / Digital", "Accession, Archive ID",
                "Image collection record", {"Archive", "Digital Access"}, false),
        builtIn("learning_kit", "Learning Kit", "Asset", "Physical", "Accession, Barcode/QR, RFID",
                "Multi-piece kit lending", {"Inventory", "Circulation", "RFID"}, false),
        builtIn("custom", "Custom", "Physical", "Print / Digital", "Accession, Barcode/QR",
                "Flexible custom material workflow", {"Copies", "Labels"}, false),
    };
    return types;
}

bool isBuiltInMaterialTypeKey(const std::string& key) {
    const auto& types = builtInCollectionMaterialTypes();
    return std::any_of(types.begin(), types.end(), [&](const auto& type) { return type.key == key; });
}

std::vector<std::string> defaultCatalogingMaterialTypeKeys() {
    std::vector<std::string> keys;
    for (const auto& type : builtInCollectionMaterialTypes()) {
        if (type.showByDefault) keys.push_back(type.key);
    }
    return keys;
}

std::vector<std::string> collectionMaterialNatureOptions() {
    std::vector<std::string> options = {"All"};
    for (const auto& type : builtInCollectionMaterialTypes()) {
        if (std::find(options.begin(), options.end(), type.nature) == options.end()) options.push_back(type.nature);
    }
    return options;
}

}  // namespace shelvora

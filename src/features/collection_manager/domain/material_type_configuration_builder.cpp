#include "features/collection_manager/domain/material_type_configuration_builder.h"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/utils/text.h"
#include "core/domain/collection/material_json_values.h"
#include "features/collection_manager/domain/material_type_configuration_fields.h"
#include "features/collection_manager/domain/material_type_configuration_settings.h"

namespace shelvora::material_config {
namespace {

std::string orDefault(std::string_view text, const char* fallback) {
    std::string trimmed = trim(text);
    return trimmed.empty() ? std::string(fallback) : trimmed;
}

std::optional<std::string> unlessBlank(std::string_view text) {
    std::string trimmed = trim(text);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

SharedJsonObject shared(nlohmann::ordered_json value) {
    return std::make_shared<const nlohmann::ordered_json>(std::move(value));
}

bool keyIn(std::string_view key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

const std::vector<std::string>& materialTypeIconKeys() {
    static const std::vector<std::string> kKeys{"book",  "document", "periodical", "academic", "media",
                                                "asset", "archive",  "map",        "image",    "equipment"};
    return kKeys;
}

const std::vector<std::string>& materialTypeNatures() {
    static const std::vector<std::string> kNatures{"Physical", "Digital", "Serial",  "Academic", "Document",
                                                   "Media",    "Asset",   "Archive", "Special"};
    return kNatures;
}

std::string slugifyMaterialType(std::string_view name) {
    const std::string slug = material_json::slugKey(name);
    return slug.empty() ? "custom_material_type" : "custom_" + slug;
}

std::string uniqueMaterialTypeKey(const std::string& base, const std::vector<std::string>& availableKeys,
                                  const std::optional<std::string>& currentKey) {
    auto taken = [&](const std::string& key) {
        if (currentKey && key == *currentKey) return false;
        return std::find(availableKeys.begin(), availableKeys.end(), key) != availableKeys.end();
    };
    if (!taken(base)) return base;
    for (int suffix = 2;; ++suffix) {
        std::string candidate = base + "_" + std::to_string(suffix);
        if (!taken(candidate)) return candidate;
    }
}

std::optional<CollectionMaterialTypePreset> buildCustomMaterialType(const MaterialTypeEditorResult& result,
                                                                   const std::vector<std::string>& availableKeys,
                                                                   const std::optional<std::string>& fixedKey,
                                                                   const std::optional<std::string>& id,
                                                                   const std::optional<std::string>& currentKey) {
    const std::string name = trim(result.name);
    if (name.empty()) return std::nullopt;
    std::string key;
    if (fixedKey && !isBlank(*fixedKey)) {
        key = trim(*fixedKey);
    } else if (currentKey && !isBlank(*currentKey)) {
        key = trim(*currentKey);
    } else {
        key = uniqueMaterialTypeKey(slugifyMaterialType(name), availableKeys, currentKey);
    }
    const bool periodical = result.recordFlow == kPeriodicalRecordFlow;
    const std::string recordFlow = periodical ? kPeriodicalRecordFlow : kNonPeriodicalRecordFlow;

    CollectionMaterialTypePreset type;
    type.id = id;
    type.key = key;
    type.name = name;
    type.description = unlessBlank(result.description);
    type.iconKey = unlessBlank(result.iconKey);
    type.nature = periodical ? std::string("Serial") : orDefault(result.nature, "Physical");
    type.format = orDefault(result.format, "Print");
    type.identifiers = orDefault(result.identifiers, "Accession, Barcode/QR");
    type.workflow = orDefault(result.workflow, "Catalog record with item copies");
    for (const auto& part : split(result.behavior, ',')) {
        std::string tag = trim(part);
        if (!tag.empty()) type.behavior.push_back(std::move(tag));
    }
    type.showByDefault = false;
    type.fieldGroups = result.fieldGroups.empty() ? defaultMaterialTypeFieldGroups(recordFlow, result.nature)
                                                  : result.fieldGroups;
    type.dataFields = shared(normalizeDataFields(result.dataFields, recordFlow, result.nature, key));
    type.copyFields = shared(normalizeCopyFields(result.copyFields, recordFlow, result.nature, key));
    type.categoryConfig = shared(normalizeCategoryConfig(result.categoryConfig, key));
    type.catalogingConfig = shared(result.catalogingConfig);
    type.advancedConfig = shared(normalizeAdvancedConfig(result.advancedConfig, recordFlow, result.nature));
    type.storedRecordFlow = recordFlow;
    type.userDefined = true;
    type.protectedPreset = false;
    return type;
}

std::string iconKeyForMaterialType(const CollectionMaterialTypePreset* type) {
    if (!type) return "document";
    if (type->iconKey && !isBlank(*type->iconKey)) return trim(*type->iconKey);
    const std::string& key = type->key;
    const std::string& nature = type->nature;
    if (keyIn(key, {"journal", "magazine", "newspaper"}) || nature == "Serial") return "periodical";
    if (keyIn(key, {"thesis", "dissertation", "conference_proceeding"}) || nature == "Academic") return "academic";
    if (keyIn(key, {"audio", "video", "dvd", "audiobook"}) || nature == "Media") return "media";
    if (keyIn(key, {"equipment", "learning_kit"}) || nature == "Asset") return "asset";
    if (keyIn(key, {"manuscript", "archive_box", "rare_book"}) || nature == "Archive") return "archive";
    if (key == "map") return "map";
    if (key == "photograph") return "image";
    if (key == "book") return "book";
    return "document";
}

MaterialTypeGlyph materialTypeGlyph(std::string_view iconKey) {
    using G = MaterialTypeGlyph;
    if (keyIn(iconKey, {"book", "rare_book"})) return G::Book;
    if (keyIn(iconKey, {"periodical", "journal", "magazine", "newspaper"})) return G::Periodical;
    if (keyIn(iconKey, {"academic", "thesis", "dissertation"})) return G::Academic;
    if (keyIn(iconKey, {"media", "video"})) return G::Media;
    if (keyIn(iconKey, {"asset", "toy", "learning_kit"})) return G::Asset;
    if (keyIn(iconKey, {"archive", "manuscript"})) return G::Archive;
    if (keyIn(iconKey, {"image", "photograph"})) return G::Image;
    if (iconKey == "equipment") return G::Equipment;
    if (iconKey == "map") return G::Map;
    if (keyIn(iconKey, {"audio", "audiobook"})) return G::Audio;
    if (iconKey == "dvd") return G::Disc;
    if (iconKey == "government_document") return G::GovernmentDocument;
    if (iconKey == "archive_box") return G::ArchiveBox;
    return G::Document;
}

}  // namespace shelvora::material_config

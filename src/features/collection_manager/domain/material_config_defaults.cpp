#include "features/collection_manager/domain/material_config_defaults.h"

#include <nlohmann/json.hpp>

#include "core/domain/collection/collection_material_type_preset.h"

namespace shelvora {

nlohmann::ordered_json defaultMaterialTypeAdvancedConfig(const std::string& recordFlow, const std::string& nature) {
    return {{"defaultStatus", "Available"},
            {"autoNumbering", true},
            {"accessionPattern", recordFlow == kPeriodicalRecordFlow ? "SER-{0000}" : "ACC-{0000}"},
            {"barcodePattern", "{accession}"},
            {"retentionPolicy", "Library default"},
            {"copyTrackingMode", "detailed"},
            {"classificationEnabled", !(nature == "Asset" || nature == "Media")}};
}

nlohmann::ordered_json defaultMaterialTypeCatalogingConfig() {
    return {{"method", "simple"}, {"allowMarcEditing", false}, {"showMarcTags", false}, {"allowMarcImportExport", false}};
}

}  // namespace shelvora

#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/database/legacy_migration/legacy_conversion_context.h"
#include "core/database/legacy_migration/legacy_source_readers.h"

namespace shelvora::legacy_migration {

// Ties each legacy item category to a material type key. No material type is ever created: a local
// type that a category maps to gains the category's extra fields (each key once), and a category
// whose type the organization lacks still maps, with no target record.
class LegacyMaterialTypeStep {
public:
    // `existingTypes`: the organization's material types ("id", "material_key" or "key", ...).
    LegacyMaterialTypeStep(LegacyConversionContext& context, const Json& existingTypes,
                           const LegacyFieldDefinitions& itemDefinitions);

    void ensure(const std::string& name);
    // The legacy category table: one mapping per category row.
    void readItemCategories();
    // The categories the items name.
    void readItemValues();

    // Lookup key of a legacy category to its material type key.
    const std::map<std::string, std::string>& categoryKeys() const { return _categoryKeys; }

    // The mapping key of a legacy category row: its "catId", else "row-N" for the Nth category
    // row (counted by `unnamedRows`, read in rowid order).
    static std::string categorySourceKey(const Json& row, int& unnamedRows);

    // The material type's field definitions with the legacy fields whose keys it lacks appended to
    // "custom"; every other key is kept.
    static std::string mergeFieldDefinitions(const Json& dataFieldsJson,
                                             const std::vector<LegacyFieldDefinition>& definitions);

private:
    const std::vector<LegacyFieldDefinition>& definitionsOf(const std::string& categoryKey) const;

    LegacyConversionContext& _context;
    const LegacyFieldDefinitions& _definitions;
    std::map<std::string, Json> _existing;        // material key to the type's row
    std::map<std::string, std::string> _categoryKeys;
    std::map<std::string, Json> _categoryTypes;   // category lookup key to the type's row
    int _unnamedRows = 0;  // category rows read so far
};

}  // namespace shelvora::legacy_migration

#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/session_collection_row.h"

// The columns of the collections table: five fixed ones and one per catalogue field of the
// offered material types, and the text a data column shows for a row.
namespace shelvora {

class AppLocalizations;

struct CollectionTableColumn {
    std::string label;
    std::string key;  // "title", "identifiers", "type", "copies", "actions" or "data:<group>:<field>"
    double width = 170;
    bool sortable = false;
    bool compact = false;
    std::string group;     // data columns only
    std::string fieldKey;  // data columns only
    std::optional<std::string> fieldType;

    bool isData() const { return !group.empty() && !fieldKey.empty(); }
};

// The fixed columns, then the data columns of the types (the first type defining a field decides
// its label and type; identifier, image and link fields get none), in definition order. Labels are
// in the language of `localizations`: a built-in field's own, else the label the type gives it.
std::vector<CollectionTableColumn> collectionTableColumns(const std::vector<CollectionMaterialTypePreset>& types,
                                                          const AppLocalizations& localizations);

// The columns in display order for a saved order ("title" first, "actions" last).
std::vector<CollectionTableColumn> orderedCollectionColumns(const std::vector<CollectionTableColumn>& columns,
                                                            const std::vector<std::string>& savedKeys);

// The value of a data column for a row (edition and volume also read from the other of "basic"
// and "publication"; the basic title falls back to the row's title); null when none.
nlohmann::ordered_json collectionDataFieldValue(const SessionCollectionRow& row, const CollectionTableColumn& column);

// How a data column shows a value: "-" for an empty one, "Yes"/"No", numbers, lists joined by ", ",
// ISBN maps as their ISBN lines, other maps by their name, label, value, path or url.
std::string collectionDataFieldDisplay(const nlohmann::ordered_json& value, const std::optional<std::string>& fieldType);

}  // namespace shelvora

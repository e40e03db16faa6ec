#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// The configured fields of a material type filled from the import file's columns (a column whose
// header, normalised, is the field's key or label), and the downloadable template that lists the
// columns a type takes. Pure functions.
namespace shelvora {

struct CollectionImportFieldIssue {
    std::string code;  // "ambiguous_import_columns" or "required_import_field"
    std::string fieldKey;
    std::string label;
    std::string value;
    bool operator==(const CollectionImportFieldIssue&) const = default;
};

struct CollectionImportFieldMapping {
    nlohmann::ordered_json payload;  // the given payload with the resolved "dataFields" and "copyRows"
    std::vector<CollectionImportFieldIssue> issues;
    nlohmann::ordered_json mappings = nlohmann::ordered_json::array();  // [{"column", "field"}]
};

// One entry-form group and its field definitions, in form order.
using CollectionImportFieldGroups = std::vector<std::pair<std::string, std::vector<nlohmann::ordered_json>>>;

// A value already in the payload wins over a configured column; a field no column fills takes
// its "defaultValue". Required fields left empty and columns claimed by several fields are issues.
CollectionImportFieldMapping mapCollectionImportConfiguredFields(
    const nlohmann::ordered_json& sourceRow, nlohmann::ordered_json payload,
    const std::vector<nlohmann::ordered_json>& copyFieldDefinitions,
    const CollectionImportFieldGroups& dataFieldDefinitionsByGroup);

// The definitions of one material type read once for all its rows: each shown field's key and
// label with their normal forms, its default and whether it is required.
struct CollectionImportFieldPlan {
    struct Field {
        std::string key;
        std::string label;
        std::string identity;  // key and label, which name one resolved value per row
        std::string keyNormal;
        std::string labelNormal;
        bool required = false;
        std::optional<nlohmann::ordered_json> defaultValue;
    };

    CollectionImportFieldPlan(const std::vector<nlohmann::ordered_json>& copyFieldDefinitions,
                              const CollectionImportFieldGroups& dataFieldDefinitionsByGroup);

    std::vector<std::pair<std::string, std::vector<Field>>> groups;  // every group, its hidden fields left out
    std::vector<Field> copyFields;  // hidden fields and the accession number left out
};

// The same with the type's definitions read already.
CollectionImportFieldMapping mapCollectionImportConfiguredFields(const nlohmann::ordered_json& sourceRow,
                                                                 nlohmann::ordered_json payload,
                                                                 const CollectionImportFieldPlan& plan);

class CollectionImportLookup;
struct CollectionImportColumnMapping;
// The same over a row read through its header plan, with the plan's mapping of these fields.
CollectionImportFieldMapping mapCollectionImportRowFields(const CollectionImportLookup& row,
                                                                 nlohmann::ordered_json payload,
                                                                 const CollectionImportColumnMapping& columns);

struct CollectionImportTemplate {
    std::vector<std::string> headers;
    std::vector<std::string> sampleRow;
};

// The visible data fields then the visible copy fields, each key once, with a "Libraries" column
// before the first copy field unless some header already names the libraries. `currentYear` is the
// year of the sample dates.
CollectionImportTemplate buildCollectionImportTemplate(const std::vector<nlohmann::ordered_json>& copyFieldDefinitions,
                                                       const std::vector<nlohmann::ordered_json>& dataFieldDefinitions,
                                                       const std::string& libraryDisplay, int currentYear);

}  // namespace shelvora

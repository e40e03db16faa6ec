#include "features/collection_manager/domain/collection_import_field_mapping.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include "core/utils/text.h"
#include "features/collection_manager/domain/collection_import_columns.h"
#include "features/collection_manager/domain/collection_import_header_plan.h"
#include "features/collection_manager/domain/collection_import_row_payload.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

bool mappingIsEmptyValue(const Json& value) {
    if (value.is_null()) return true;
    if (value.is_string()) return trimUnicodeSpace(value.get_ref<const std::string&>()).empty();
    if (value.is_array()) return value.empty();
    return false;
}

bool mappingSwitchedOff(const Json& definition) { return definition.value("visible", Json()) == false; }
bool mappingRequired(const Json& definition) { return definition.value("required", Json()) == true; }

std::string mappingKeyOf(const Json& definition) { return collectionImportCellText(definition.value("key", Json())); }

std::string mappingLabelOf(const Json& definition) {
    const auto label = definition.find("label");
    return label == definition.end() || label->is_null() ? mappingKeyOf(definition) : collectionImportCellText(*label);
}

std::string mappingFixedHeader(const std::string& key) {
    static const std::map<std::string, std::string, std::less<>> kHeaders = {
        {"isbn", "ISBN"}, {"isbn10", "ISBN-10"}, {"isbn13", "ISBN-13"},
        {"publicationYear", "Publication Year"}, {"publicationDate", "Publication Date"},
        {"place", "Place of Publication"}, {"placeOfPublication", "Place of Publication"},
        {"localClassification", "Local Classification"}, {"ddcNumber", "DDC Number"}, {"lccNumber", "LCC Number"},
        {"udcNumber", "UDC Number"}, {"cutterNumber", "Cutter Number"}, {"callNumber", "Call Number"},
        {"subjectHeading", "Subject Heading"}, {"accessionNumber", "Accession Number"}, {"barcode", "Barcode"},
        {"barcodeQrCode", "Barcode"}, {"rfidUid", "RFID UID"}, {"shelfLocation", "Shelf Location"},
        {"acquisitionDate", "Acquisition Date"}, {"acquisitionSource", "Acquisition Source"},
        {"purchasePrice", "Price Per Copy"}, {"pricePerCopy", "Price Per Copy"},
        {"lendingRestriction", "Lending Restriction"}, {"issueDate", "Issue Date"}, {"volumeNumber", "Volume Number"},
        {"issueNumber", "Issue Number"}, {"coverImage", "Cover Image"}, {"artworkImage", "Cover Image"},
        {"itemImage", "Cover Image"}, {"primaryImage", "Cover Image"}, {"chooseFile", "File Name"},
        {"uploadFile", "File Name"}, {"uploadAudioFile", "File Name"}, {"digitalFile", "File Name"},
        {"fileType", "File Type"}, {"externalUrl", "External URL"},
    };
    const auto found = kHeaders.find(key);
    return found == kHeaders.end() ? "" : found->second;
}

std::optional<std::string> mappingFixedSample(const std::string& key, int year) {
    static const std::map<std::string, std::string, std::less<>> kSamples = {
        {"title", "Example title"}, {"isbn", "9780000000002"}, {"isbn13", "9780000000002"},
        {"subtitle", "Example subtitle"}, {"author", "Example Author"}, {"contributors", "Example Contributor"},
        {"publisher", "Example Publisher"}, {"subject", "Example subject"}, {"keywords", "keyword one; keyword two"},
        {"description", "Example description"}, {"language", "English"}, {"edition", "1st"}, {"volume", "1"},
        {"numberOfPages", "100"}, {"place", "Example city"}, {"placeOfPublication", "Example city"},
        {"localClassification", "Example classification"}, {"ddcNumber", "000"}, {"accessionNumber", "ACC-001"},
        {"barcode", "BC-001"}, {"barcodeQrCode", "BC-001"}, {"shelfLocation", "A1"}, {"acquisitionSource", "Purchase"},
        {"vendor", "Example Vendor"}, {"purchasePrice", "0"}, {"pricePerCopy", "0"}, {"condition", "Good"},
        {"status", "Available"}, {"lendingRestriction", "No Restriction"}, {"coverImage", "example-cover.jpg"},
        {"artworkImage", "example-cover.jpg"}, {"itemImage", "example-cover.jpg"}, {"primaryImage", "example-cover.jpg"},
        {"chooseFile", "example-file.pdf"}, {"uploadFile", "example-file.pdf"}, {"digitalFile", "example-file.pdf"},
        {"uploadAudioFile", "example-audio.mp3"}, {"fileType", "PDF"}, {"externalUrl", "https://example.org/resource"},
    };
    if (key == "publicationYear") return std::to_string(year);
    if (key == "publicationDate" || key == "acquisitionDate" || key == "issueDate") return std::to_string(year) + "-01-01";
    const auto found = kSamples.find(key);
    if (found == kSamples.end()) return std::nullopt;
    return found->second;
}

std::string mappingSampleValue(const Json& definition, const std::string& key, int year) {
    if (auto fixed = mappingFixedSample(key, year)) return *fixed;
    if (const auto fallback = definition.find("defaultValue"); fallback != definition.end() && !fallback->is_null()) {
        return collectionImportCellText(*fallback);
    }
    const Json type = definition.value("type", Json());
    if (type == "Date") return std::to_string(year) + "-01-01";
    if (type == "Number") return "1";
    const Json options = definition.value("options", Json());
    if (options.is_array() && !options.empty()) {
        const Json& first = options.front();
        if (!first.is_object()) return collectionImportCellText(first);
        for (const char* name : {"value", "label"}) {
            if (const auto it = first.find(name); it != first.end() && !it->is_null()) return collectionImportCellText(*it);
        }
        return "";
    }
    return "";
}

}  // namespace

CollectionImportFieldPlan::CollectionImportFieldPlan(const std::vector<Json>& copyFieldDefinitions,
                                                     const CollectionImportFieldGroups& dataFieldDefinitionsByGroup) {
    const auto fieldOf = [](const Json& definition) {
        Field field;
        field.key = mappingKeyOf(definition);
        field.label = mappingLabelOf(definition);
        field.identity = field.key + "|" + field.label;
        field.keyNormal = normalizeCollectionImportColumn(field.key);
        field.labelNormal = normalizeCollectionImportColumn(field.label);
        field.required = mappingRequired(definition);
        if (const auto fallback = definition.find("defaultValue"); fallback != definition.end() && !fallback->is_null()) {
            field.defaultValue = *fallback;
        }
        return field;
    };
    for (const auto& [groupKey, definitions] : dataFieldDefinitionsByGroup) {
        std::vector<Field> fields;
        for (const auto& definition : definitions) {
            if (definition.is_object() && !mappingSwitchedOff(definition)) fields.push_back(fieldOf(definition));
        }
        groups.emplace_back(groupKey, std::move(fields));
    }
    for (const auto& definition : copyFieldDefinitions) {
        if (!definition.is_object() || mappingSwitchedOff(definition) || mappingKeyOf(definition) == "accessionNumber") continue;
        copyFields.push_back(fieldOf(definition));
    }
}

CollectionImportFieldMapping mapCollectionImportConfiguredFields(const Json& sourceRow, Json payload,
                                                                 const std::vector<Json>& copyFieldDefinitions,
                                                                 const CollectionImportFieldGroups& groups) {
    return mapCollectionImportConfiguredFields(sourceRow, std::move(payload),
                                               CollectionImportFieldPlan(copyFieldDefinitions, groups));
}

CollectionImportFieldMapping mapCollectionImportConfiguredFields(const Json& sourceRow, Json payload,
                                                                 const CollectionImportFieldPlan& plan) {
    const CollectionImportLookup row(sourceRow);
    return mapCollectionImportRowFields(row, std::move(payload), row.plan().mappingFor(plan));
}

CollectionImportFieldMapping mapCollectionImportRowFields(const CollectionImportLookup& row, Json payload,
                                                                 const CollectionImportColumnMapping& columns) {
    using Use = CollectionImportColumnMapping::Use;
    CollectionImportFieldMapping result;
    result.payload = payload.is_object() ? std::move(payload) : Json::object();

    // Resolved in place: payloads are large and the caller takes this one over. Both keys exist
    // before either is referenced, since adding a key to an ordered object moves its values.
    if (!result.payload["dataFields"].is_object()) result.payload["dataFields"] = Json::object();
    if (!result.payload["copyRows"].is_array()) result.payload["copyRows"] = Json::array();
    Json& dataFields = result.payload["dataFields"];
    Json& copyRows = result.payload["copyRows"];
    for (auto it = copyRows.begin(); it != copyRows.end();) {
        if (it->is_object()) ++it;
        else it = copyRows.erase(it);
    }

    // A field takes the payload's own value when not empty, else the value its key and label
    // resolved to at their first use: the column's, the definition's default or the payload's
    // value at that first use.
    std::vector<Json> resolved(columns.slotCount);
    const auto apply = [&](const Use& use, Json& target, bool firstCopy, bool lastCopy) {
        const auto& field = *use.field;
        if (firstCopy) result.issues.insert(result.issues.end(), use.issues.begin(), use.issues.end());
        const auto found = target.find(field.key);
        const bool present = found != target.end();
        const bool empty = !present || mappingIsEmptyValue(*found);
        if (use.first && firstCopy && (empty || !use.last)) {
            resolved[use.slot] = use.column               ? row.cell(*use.column)
                                 : field.defaultValue     ? *field.defaultValue
                                 : present                ? *found
                                                          : Json();
        }
        if (!empty) return;
        Json& value = resolved[use.slot];
        if (field.required && mappingIsEmptyValue(value)) {
            result.issues.push_back({"required_import_field", field.key, field.label, ""});
        }
        Json taken = use.last && lastCopy ? std::move(value) : value;
        if (present) *found = std::move(taken);
        else target[field.key] = std::move(taken);
    };

    std::size_t next = 0;
    const auto& uses = columns.dataUses;
    for (const auto& [groupKey, fields] : columns.groups) {
        if (!dataFields[groupKey].is_object()) dataFields[groupKey] = Json::object();
        Json& group = dataFields[groupKey];
        reserveCollectionImportKeys(group, fields);
        for (std::size_t end = next + fields; next < end; ++next) apply(uses[next], group, true, true);
    }
    result.mappings = columns.dataMappings;
    if (!copyRows.empty() && !columns.copyUses.empty()) {
        for (auto& copy : copyRows) reserveCollectionImportKeys(copy, columns.copyUses.size());
        for (const auto& use : columns.copyUses) {
            for (std::size_t c = 0; c < copyRows.size(); ++c) apply(use, copyRows[c], c == 0, c + 1 == copyRows.size());
        }
        for (const auto& mapping : columns.copyMappings) result.mappings.push_back(mapping);
    }
    return result;
}

CollectionImportTemplate buildCollectionImportTemplate(const std::vector<Json>& copyFieldDefinitions,
                                                       const std::vector<Json>& dataFieldDefinitions,
                                                       const std::string& libraryDisplay, int currentYear) {
    CollectionImportTemplate result;
    std::vector<std::string> taken;
    std::optional<std::size_t> firstCopyColumn;
    const auto add = [&](const Json& definition, bool copyField) {
        if (!definition.is_object()) return;
        const std::string key(trimUnicodeSpace(mappingKeyOf(definition)));
        if (key.empty() || mappingSwitchedOff(definition) || std::find(taken.begin(), taken.end(), key) != taken.end()) return;
        taken.push_back(key);
        if (copyField && !firstCopyColumn) firstCopyColumn = result.headers.size();
        std::string header = mappingFixedHeader(key);
        if (header.empty()) {
            const auto label = definition.find("label");
            header = label == definition.end() || label->is_null() ? "" : std::string(trimUnicodeSpace(collectionImportCellText(*label)));
        }
        result.headers.push_back(header.empty() ? key : header);
        result.sampleRow.push_back(mappingSampleValue(definition, key, currentYear));
    };
    for (const auto& definition : dataFieldDefinitions) add(definition, false);
    for (const auto& definition : copyFieldDefinitions) add(definition, true);
    const bool namesLibraries = std::any_of(result.headers.begin(), result.headers.end(), [](const std::string& header) {
        const std::string lower = toLowerUnicode(header);
        return lower == "library" || lower == "libraries";
    });
    if (!namesLibraries) {
        const std::size_t at = firstCopyColumn.value_or(result.headers.size());
        result.headers.insert(result.headers.begin() + static_cast<long>(at), "Libraries");
        result.sampleRow.insert(result.sampleRow.begin() + static_cast<long>(at), libraryDisplay);
    }
    return result;
}

}  // namespace shelvora

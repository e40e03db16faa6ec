#include "features/collection_manager/domain/collection_table_columns.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/collection_column_order.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/entry_field_vocabulary.h"
#include "features/collection_manager/domain/entry_form_schema.h"
#include "features/collection_manager/domain/entry_required_fields.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

std::string collectionColumnText(const Json& map, const char* key) {
    if (!map.is_object() || !map.contains(key) || map[key].is_null()) return {};
    const Json& value = map[key];
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// Identifier, image and link fields have their own cells or none.
bool collectionColumnHiddenField(const std::string& fieldKey) {
    static const std::set<std::string> kHidden{
        "isbn",   "isbn10",       "isbn13",   "coverimage", "artworkimage", "itemimage", "primaryimage",
        "locurl", "libraryofcongressurl", "shelfid", "source", "provider", "url", "externalurl",
        "downloadurl", "link", "coverurl", "imageurl", "previewurl"};
    std::string folded;
    for (const char c : fieldKey) {
        if (std::isalnum(static_cast<unsigned char>(c))) folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return kHidden.count(folded) > 0;
}

std::string collectionIsbnMapDisplay(const Json& map) {
    auto firstOf = [&](const char* a, const char* b) {
        std::string value = trim(collectionColumnText(map, a));
        return value.empty() ? trim(collectionColumnText(map, b)) : value;
    };
    std::vector<std::string> lines;
    if (const auto isbn10 = firstOf("isbn10", "isbn_10"); !isbn10.empty()) lines.push_back("ISBN-10 " + isbn10);
    if (const auto isbn13 = firstOf("isbn13", "isbn_13"); !isbn13.empty()) lines.push_back("ISBN-13 " + isbn13);
    if (!lines.empty()) return join(lines, "\n");
    return firstOf("clean", "input");
}

}  // namespace

std::vector<CollectionTableColumn> collectionTableColumns(const std::vector<CollectionMaterialTypePreset>& types,
                                                          const AppLocalizations& localizations) {
    const CollectionsPageTexts& texts = collectionsPageTexts(localizations);
    std::vector<CollectionTableColumn> columns = {
        {std::string(texts.columnMaterial), "title", 112, true, true},
        {std::string(texts.columnIdentifier), "identifiers", 340, true, false},
        {std::string(texts.columnMaterialType), "type", 240, true, false},
        {std::string(texts.columnCopies), "copies", 160, true, false},
        {std::string(texts.columnActions), "actions", 160, false, false},
    };
    std::set<std::string> seen;
    for (const auto& type : types) {
        for (const auto& section : buildEntrySections(type).sections) {
            for (const auto& field : section.fields) {
                const std::string fieldKey = trim(collectionColumnText(field, "key"));
                if (fieldKey.empty()) continue;
                const std::string key = "data:" + section.key + ":" + fieldKey;
                if (!seen.insert(key).second) continue;
                // A field the type leaves unlabelled gets no column, in any language.
                if (collectionColumnHiddenField(fieldKey) || trim(collectionColumnText(field, "label")).empty()) continue;
                const std::string label = trim(collectionFieldLabel(localizations, field));
                CollectionTableColumn column{label, key, fieldKey == "title" ? 240.0 : 170.0, false, false, section.key, fieldKey};
                if (field.contains("type") && !field["type"].is_null()) column.fieldType = collectionColumnText(field, "type");
                columns.push_back(std::move(column));
            }
        }
    }
    return columns;
}

std::vector<CollectionTableColumn> orderedCollectionColumns(const std::vector<CollectionTableColumn>& columns,
                                                            const std::vector<std::string>& savedKeys) {
    std::map<std::string, CollectionTableColumn> byKey;
    std::vector<std::string> keys;
    for (const auto& column : columns) {
        if (!byKey.count(column.key)) keys.push_back(column.key);
        byKey[column.key] = column;
    }
    std::vector<CollectionTableColumn> ordered;
    for (const auto& key : orderedCollectionColumnKeys(keys, savedKeys)) ordered.push_back(byKey[key]);
    return ordered;
}

Json collectionDataFieldValue(const SessionCollectionRow& row, const CollectionTableColumn& column) {
    if (!column.isData()) return nullptr;
    const Json& fields = row.dataFields;
    auto groupValue = [&](const std::string& group) -> const Json* {
        if (!fields.is_object() || !fields.contains(group) || !fields[group].is_object()) return nullptr;
        const Json& map = fields[group];
        return map.contains(column.fieldKey) ? &map[column.fieldKey] : nullptr;
    };
    if (const Json* value = groupValue(column.group)) return *value;
    const bool sharedField = column.fieldKey == "edition" || column.fieldKey == "volume";
    if (sharedField && (column.group == "basic" || column.group == "publication")) {
        if (const Json* value = groupValue(column.group == "basic" ? "publication" : "basic")) return *value;
    }
    if (column.group == "basic" && column.fieldKey == "title") return row.title;
    return nullptr;
}

std::string collectionDataFieldDisplay(const Json& value, const std::optional<std::string>& fieldType) {
    if (isEmptyEntryValue(value)) return "-";
    if (value.is_boolean()) return value.get<bool>() ? "Yes" : "No";
    if (value.is_number()) return value.dump();
    if (value.is_array()) {
        std::vector<std::string> parts;
        for (const auto& item : value) {
            std::string text = collectionDataFieldDisplay(item, std::nullopt);
            if (text != "-") parts.push_back(std::move(text));
        }
        return parts.empty() ? "-" : join(parts, ", ");
    }
    if (value.is_object()) {
        if (std::string isbn = collectionIsbnMapDisplay(value); !isbn.empty()) return isbn;
        for (const char* key : {"name", "label", "value", "path", "url"}) {
            if (std::string text = trim(collectionColumnText(value, key)); !text.empty()) return text;
        }
        return value.dump();
    }
    std::string text = trim(value.is_string() ? value.get<std::string>() : value.dump());
    if (text.empty()) return "-";
    const std::string type = toLowerAscii(trim(fieldType.value_or("")));
    if (type == "date" || type == "date picker") return DateFormatter::formatDateOnly(text);
    return text;
}

}  // namespace shelvora

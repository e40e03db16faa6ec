#include "features/collection_manager/domain/material_field_normalizers.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "core/utils/text.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "core/domain/collection/material_copy_field_profiles.h"
#include "core/domain/collection/material_data_field_profiles.h"
#include "core/domain/collection/material_field_builder.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using material_json::fieldKey;
using material_json::listHasKey;
using material_json::member;

bool isOneOf(const std::string& key, std::initializer_list<const char*> keys) {
    for (const char* candidate : keys) {
        if (key == candidate) return true;
    }
    return false;
}

bool isSerialKey(const std::string& key) { return isOneOf(key, {"journal", "magazine", "newspaper"}); }
bool isDigitalKey(const std::string& key) { return isOneOf(key, {"ebook", "audiobook", "audio", "video"}); }

// Inserts field directly after the first object element keyed anchor, or at the end.
void insertAfter(Json& list, const std::string& anchor, const Json& field) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->is_object() && fieldKey(*it) == anchor) {
            list.insert(it + 1, field);
            return;
        }
    }
    list.push_back(field);
}

// The first object element keyed key, or null.
Json findField(const Json& list, const std::string& key) {
    if (!list.is_array()) return nullptr;
    for (const auto& element : list) {
        if (element.is_object() && fieldKey(element) == key) return element;
    }
    return nullptr;
}

}  // namespace

bool resolveSavedFieldBoolean(const Json& savedField, const std::string& name, const Json& fallback) {
    const Json& value = material_json::hasKey(savedField, name) ? member(savedField, name) : fallback;
    return value.is_boolean() && value.get<bool>();
}

Json normalizeBuiltInDataFields(const std::string& key, const Json& savedDataFields) {
    const bool dropCategories = isOneOf(key, {"equipment", "toy", "learning_kit"});
    Json result = Json::object();
    if (savedDataFields.is_object()) {
        for (auto it = savedDataFields.begin(); it != savedDataFields.end(); ++it) {
            if (!it->is_array()) {
                result[it.key()] = *it;
                continue;
            }
            Json list = Json::array();
            for (const auto& element : *it) {
                if (dropCategories && element.is_object() && toLowerAscii(fieldKey(element)) == "category") continue;
                list.push_back(element);
            }
            result[it.key()] = list;
        }
    }

    const Json& basicValue = member(result, "basic");
    Json basic = basicValue.is_array() ? basicValue : Json::array();
    if (!listHasKey(basic, "department")) {
        basic.push_back(material_fields::dataField("department", "Department", static_cast<int>(basic.size()) + 1,
                                                   "Text", "S"));
    }
    if (isOneOf(key, {"book", "ebook", "journal", "magazine", "newspaper"}) && !listHasKey(basic, "numberOfPages")) {
        basic.push_back(material_fields::dataField("numberOfPages", "Number of Pages",
                                                   static_cast<int>(basic.size()) + 1, "Number"));
    }
    if (isSerialKey(key)) {
        // The serial identifiers of the current profile, with the orders they have there.
        const Json reference = member(defaultMaterialTypeDataFields(kPeriodicalRecordFlow, "Physical", key), "basic");
        const Json language = findField(reference, "language");
        if (!language.is_null() && !listHasKey(basic, "language")) insertAfter(basic, "title", language);
        for (const auto& [fieldName, anchor] : {std::pair{"rniPrgi", "issn"}, std::pair{"oclc", "rniPrgi"}}) {
            const Json field = findField(reference, fieldName);
            if (!field.is_null() && !listHasKey(basic, fieldName)) insertAfter(basic, anchor, field);
        }
    }
    result["basic"] = basic;
    return result;
}

Json mergeBuiltInCopyFieldOptionOverrides(const Json& builtInCopyFields, const Json& savedCopyFields) {
    if (!savedCopyFields.is_object()) return builtInCopyFields;
    Json savedByKey = Json::object();
    const Json& savedStandard = member(savedCopyFields, "standard");
    if (savedStandard.is_array()) {
        for (const auto& column : savedStandard) {
            if (!column.is_object()) continue;
            const std::string key = fieldKey(column);
            if (!key.empty()) savedByKey[key] = column;
        }
    }

    Json result = builtInCopyFields;
    for (auto it = savedCopyFields.begin(); it != savedCopyFields.end(); ++it) result[it.key()] = *it;

    Json standard = Json::array();
    const Json& builtInStandard = member(builtInCopyFields, "standard");
    if (builtInStandard.is_array()) {
        for (const auto& builtIn : builtInStandard) {
            Json column = builtIn;
            const std::string key = fieldKey(builtIn);
            if (builtIn.is_object() && savedByKey.contains(key)) {
                const Json& saved = savedByKey[key];
                if (saved.contains("options")) column["options"] = saved["options"];
                if (saved.contains("defaultValue")) column["defaultValue"] = saved["defaultValue"];
                column["visible"] = resolveSavedFieldBoolean(builtIn, "lockedVisible", false) ||
                                    resolveSavedFieldBoolean(saved, "visible", member(builtIn, "visible"));
                column["required"] = resolveSavedFieldBoolean(builtIn, "lockedRequired", false) ||
                                     resolveSavedFieldBoolean(saved, "required", member(builtIn, "required"));
                column["searchable"] = resolveSavedFieldBoolean(saved, "searchable", member(builtIn, "searchable"));
            }
            standard.push_back(std::move(column));
        }
    }
    result["standard"] = standard;
    return result;
}

Json normalizeBuiltInCopyFieldOrder(const std::string& key, const Json& savedCopyFields) {
    if (isDigitalKey(key)) {
        return mergeBuiltInCopyFieldOptionOverrides(
            defaultMaterialTypeCopyFields(kNonPeriodicalRecordFlow, "Digital", key), savedCopyFields);
    }
    if (isSerialKey(key)) {
        return mergeBuiltInCopyFieldOptionOverrides(defaultMaterialTypeCopyFields(kPeriodicalRecordFlow, "Serial", key),
                                                    savedCopyFields);
    }
    if (!isOneOf(key, {"book", "rare_book"}) || !savedCopyFields.is_object()) return savedCopyFields;

    std::vector<Json> columns;
    const Json& savedStandard = member(savedCopyFields, "standard");
    if (savedStandard.is_array()) {
        for (const auto& column : savedStandard) {
            if (!column.is_object()) continue;
            Json copy = column;
            const std::string columnKey = fieldKey(column);
            if (columnKey == "accessionNumber") copy["order"] = 1;
            if (columnKey == "shelfLocation") copy["order"] = 2;
            if (columnKey == "barcode") copy["order"] = 3;
            columns.push_back(std::move(copy));
        }
    }
    material_json::sortByOrder(columns);
    if (key == "book" && !listHasKey(Json(columns), "numberOfPages")) {
        columns.push_back(material_fields::copyField("numberOfPages", "Number of Pages",
                                                     static_cast<int>(columns.size()) + 1, "Number"));
    }
    Json result = savedCopyFields;
    result["standard"] = Json(columns);
    return result;
}

}  // namespace shelvora

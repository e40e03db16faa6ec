#include "core/database/sqlite/modules/collection_items/replacement_copy.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/text.h"
#include "core/utils/typed_date.h"

namespace shelvora::collection {

namespace {

// A data URL of an image larger than this is refused (14 MiB of text).
constexpr std::size_t kReplacementDataUrlLimit = 14680064;
constexpr std::size_t kReplacementBuiltInLength = 255;

constexpr std::array<std::string_view, 6> kReplacementLimitedKeys = {"accessionNumber", "barcode", "qrCode",
                                                                     "rfidUid",         "shelfLocation", "status"};
constexpr std::array<std::string_view, 4> kReplacementFileFolders = {"eBooks", "AudioBooks", "Videos", "Documents"};

Json replacementDefinition(const char* key, const char* label, bool required, int order, const char* type) {
    return Json{{"key", key},           {"label", label}, {"visible", true}, {"required", required},
                {"searchable", order != 5}, {"order", order}, {"type", type}};
}

bool replacementFlag(const Json& definition, const char* key, bool value) {
    const Json& flag = member(definition, key);
    return flag.is_boolean() && flag.get<bool>() == value;
}

std::size_t replacementCodePoints(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

// Sign, digits, an optional fraction and exponent: the forms an integer or a decimal is written in.
bool replacementIsNumberText(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    if (i != text.size()) return false;
    return std::isfinite(std::strtod(std::string(text).c_str(), nullptr));
}

bool replacementIsReservedDeviceName(const std::string& base) {
    const std::string upper = toUpperAscii(base);
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
           upper[3] <= '9';
}

// "Local/Collections/<folder>/<name>", the name a letter or digit then up to 254 of [A-Za-z0-9._-].
bool replacementFilePathIsValid(const std::string& value) {
    std::string path = trim(value);
    for (auto& c : path) {
        if (c == '\\') c = '/';
    }
    if (path.find("..") != std::string::npos) return false;
    constexpr std::string_view prefix = "Local/Collections/";
    if (!path.starts_with(prefix)) return false;
    const std::string rest = path.substr(prefix.size());
    const auto slash = rest.find('/');
    if (slash == std::string::npos) return false;
    const std::string folder = rest.substr(0, slash);
    if (std::find(kReplacementFileFolders.begin(), kReplacementFileFolders.end(), folder) ==
        kReplacementFileFolders.end()) {
        return false;
    }
    const std::string name = rest.substr(slash + 1);
    if (name.empty() || name.size() > 255 || !std::isalnum(static_cast<unsigned char>(name[0]))) return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || !(std::isalnum(u) || c == '.' || c == '_' || c == '-')) return false;
    }
    return !replacementIsReservedDeviceName(name.substr(0, name.find('.')));
}

bool replacementDataUrlIsValid(const std::string& url) {
    if (url.size() > kReplacementDataUrlLimit) return false;
    for (const std::string_view kind : {"jpeg", "png", "webp", "gif"}) {
        const std::string prefix = "data:image/" + std::string(kind) + ";base64,";
        if (!url.starts_with(prefix)) continue;
        if (url.size() == prefix.size()) return false;
        for (std::size_t i = prefix.size(); i < url.size(); ++i) {
            const auto c = static_cast<unsigned char>(url[i]);
            if (c >= 0x80 || !(std::isalnum(c) || c == '+' || c == '/' || c == '=')) return false;
        }
        return true;
    }
    return false;
}

std::optional<std::string> replacementPresentText(const Json& map, const char* key) {
    const Json& value = member(map, key);
    if (!value.is_string()) return std::nullopt;
    std::string text = trim(value.get<std::string>());
    if (text.empty()) return std::nullopt;
    return text;
}

// The image rule: a message when the value is refused.
std::optional<StateError> replacementImageRefusal(const Json& value, const std::string& label) {
    if (value.is_string()) return std::nullopt;
    const StateError invalid = refusalError(RefusalCode::replacement_field_image_invalid, {{"label", label}});
    if (!value.is_object()) return invalid;
    if (value.contains("bytes") || value.contains("sourcePath")) {
        return refusalError(RefusalCode::replacement_image_unprepared);
    }
    const auto dataUrl = replacementPresentText(value, "dataUrl");
    auto storedPath = replacementPresentText(value, "storagePath");
    if (!storedPath) storedPath = replacementPresentText(value, "url");
    if (!storedPath) storedPath = replacementPresentText(value, "localPath");
    if (!dataUrl && !storedPath) return invalid;
    if (dataUrl && !replacementDataUrlIsValid(*dataUrl)) return invalid;
    return std::nullopt;
}

std::optional<long long> replacementMaxLength(const Json& definition, const std::string& key) {
    const Json& value = member(definition, "maxLength");
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_string()) {
        const std::string text = trim(value.get<std::string>());
        if (!text.empty() && text.size() < 18 &&
            std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            return std::stoll(text);
        }
    }
    if (std::find(kReplacementLimitedKeys.begin(), kReplacementLimitedKeys.end(), key) !=
        kReplacementLimitedKeys.end()) {
        return static_cast<long long>(kReplacementBuiltInLength);
    }
    return std::nullopt;
}

void checkVisibleReplacementField(const Json& definition, const std::string& key, const Json& value) {
    const Json& labelValue = member(definition, "label");
    const std::string label = labelValue.is_string() ? labelValue.get<std::string>() : key;
    const Json& typeValue = member(definition, "type");
    const std::string type = toLowerAscii(trim(typeValue.is_null() ? std::string("Text") : scalarText(typeValue)));
    const bool blank = replacementValueIsBlank(value);
    const bool fileOrImage = type == "file" || type == "image";

    if (replacementFlag(definition, "required", true) && blank) {
        throw refusalError(RefusalCode::field_required, {{"label", label}});
    }
    if (!fileOrImage && (value.is_object() || value.is_array())) {
        throw refusalError(RefusalCode::replacement_field_value_invalid, {{"label", label}});
    }
    if (blank) return;

    const std::string text = value.is_string() ? trim(value.get<std::string>()) : scalarText(value);
    if (type == "number" && !replacementIsNumberText(text)) {
        throw refusalError(RefusalCode::field_not_number, {{"label", label}});
    }
    if (type == "checkbox" && !value.is_boolean()) {
        throw refusalError(RefusalCode::replacement_field_check_required, {{"label", label}});
    }
    if (type == "date" && !isValidDateOnly(scalarText(value))) {
        throw refusalError(RefusalCode::field_not_date, {{"label", label}});
    }
    // The form's date is typed by a person: a year like 0000 or 9999 is no day anyone meant.
    if (type == "date") typed_date::requireInWindow(label, trim(scalarText(value)));
    if (type == "file") {
        if (value.is_object() && value.contains("sourcePath")) {
            throw refusalError(RefusalCode::replacement_file_unprepared);
        }
        if (!(value.is_string() || value.is_object()) ||
            (value.is_string() && !replacementFilePathIsValid(value.get<std::string>()))) {
            throw refusalError(RefusalCode::replacement_field_file_invalid, {{"label", label}});
        }
    }
    if (type == "image") {
        if (const auto refusal = replacementImageRefusal(value, label)) throw StateError(*refusal);
    }
    if ((type == "text" || type == "long text" || type == "email" || type == "url") && !value.is_string()) {
        throw refusalError(RefusalCode::replacement_field_not_text, {{"label", label}});
    }
    if (const auto limit = replacementMaxLength(definition, key)) {
        const std::string full = value.is_string() ? value.get<std::string>() : scalarText(value);
        if (static_cast<long long>(replacementCodePoints(full)) > *limit) {
            throw refusalError(RefusalCode::replacement_field_too_long,
                               {{"label", label}, {"max", std::to_string(*limit)}});
        }
    }
    if (type == "dropdown" || type == "select") {
        const auto options = replacementDefinitionOptions(definition);
        if (!options.empty() && options.count(toLowerUnicode(text)) == 0) {
            throw refusalError(RefusalCode::replacement_field_option_invalid, {{"label", label}});
        }
    }
}

}  // namespace

Json replacementCopyTemplate(const Json& copyRow) {
    Json row = copyRow.is_object() ? copyRow : Json::object();
    const auto pick = [&](const char* preferred, const char* fallback) {
        const Json& first = member(copyRow, preferred);
        return first.is_null() ? member(copyRow, fallback) : first;
    };
    row["id"] = pick("copy_id", "id");
    row["status"] = pick("copy_status", "status");
    row["created_at"] = pick("copy_created_at", "created_at");
    row["updated_at"] = pick("copy_updated_at", "updated_at");
    Json result = serializeCopyRow(row);
    for (const char* key : {"copyId", "copyUuid", "createdAt", "updatedAt"}) result.erase(key);
    for (const char* key : {"accessionNumber", "barcode", "qrCode", "rfidUid"}) result[key] = "";
    result["status"] = "available";
    return result;
}

Json replacementCopyCandidate(const Json& templateRow, const Json& requested) {
    Json candidate = templateRow.is_object() ? templateRow : Json::object();
    if (requested.is_object()) {
        for (const auto& [key, value] : requested.items()) candidate[key] = value;
    }
    candidate["copyId"] = nullptr;
    candidate["copyUuid"] = nullptr;
    return candidate;
}

const Json& defaultReplacementCopyDefinitions() {
    static const Json definitions{
        {"standard", Json::array({replacementDefinition("accessionNumber", "Accession", true, 0, "Text"),
                                  replacementDefinition("barcode", "Barcode", false, 1, "Text"),
                                  replacementDefinition("qrCode", "QR Code", false, 2, "Text"),
                                  replacementDefinition("rfidUid", "RFID", false, 3, "Text"),
                                  replacementDefinition("shelfLocation", "Location", false, 4, "Text"),
                                  replacementDefinition("status", "Status", true, 5, "Dropdown")})},
        {"custom", Json::array()}};
    return definitions;
}

std::string replacementCopyDefinitionsColumn(sqlite::Connection& executor, const std::string& tenantColumn,
                                             const std::string& materialKeyColumn) {
    // From the schema the engine holds: no statement.
    for (const char* column : {"tenant_id", "material_key", "copy_fields_json"}) {
        if (!executor.columnInLoadedSchema("collection_material_types", column)) return "NULL";
    }
    return "(SELECT mt.copy_fields_json FROM collection_material_types mt WHERE mt.tenant_id = " + tenantColumn +
           " AND mt.material_key = " + materialKeyColumn + " LIMIT 1)";
}

Json replacementCopyDefinitionsOf(const Json& stored) {
    if (stored.is_string()) {
        Json parsed = Json::parse(stored.get<std::string>(), nullptr, false);
        if (parsed.is_object() && !parsed.empty()) return parsed;
    }
    return defaultReplacementCopyDefinitions();
}

Json replacementCopyDefinitionsByMaterial(sqlite::Connection& executor, const std::string& tenantId,
                                          const std::vector<std::string>& materialKeys) {
    std::vector<std::string> keys;
    for (const auto& raw : materialKeys) {
        const std::string key = trim(raw);
        if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    Json result = Json::object();
    if (keys.empty()) return result;
    try {
        std::string placeholders;
        sqlite::Params params{tenantId};
        for (const auto& key : keys) {
            placeholders += placeholders.empty() ? "?" : ", ?";
            params.emplace_back(key);
        }
        const auto rows = executor.query("SELECT material_key, copy_fields_json FROM collection_material_types "
                                         "WHERE tenant_id = ? AND material_key IN (" + placeholders + ")",
                                         params);
        for (const auto& row : rows) {
            const Json& text = member(row, "copy_fields_json");
            if (!text.is_string()) continue;
            const Json parsed = Json::parse(text.get<std::string>(), nullptr, false);
            if (parsed.is_object() && !parsed.empty()) result[memberText(row, "material_key")] = parsed;
        }
    } catch (const std::exception&) {
        return Json::object();
    }
    return result;
}

void validateReplacementCopyForReturn(sqlite::Connection& executor, const std::string& materialKey,
                                      const Json& templateRow, const std::string& tenantId, const Json& candidate) {
    const Json stored = replacementCopyDefinitionsByMaterial(executor, tenantId, {materialKey});
    const Json& definitions = stored.contains(trim(materialKey)) ? stored[trim(materialKey)]
                                                                  : defaultReplacementCopyDefinitions();
    for (const char* list : {"standard", "custom"}) {
        const Json& entries = member(definitions, list);
        if (!entries.is_array()) continue;
        for (const auto& definition : entries) {
            if (!definition.is_object()) continue;
            const std::string key = trim(scalarText(member(definition, "key")));
            if (key.empty()) continue;
            const Json& value = member(candidate, key.c_str());
            if (replacementFlag(definition, "visible", false)) {
                if (candidate.is_object() && candidate.contains(key) &&
                    value.dump() != member(templateRow, key.c_str()).dump()) {
                    throw refusalError(RefusalCode::replacement_hidden_field_locked);
                }
                continue;
            }
            checkVisibleReplacementField(definition, key, value);
        }
    }
    if (containsTemporaryCopyFilePath(candidate)) throw refusalError(RefusalCode::replacement_files_unprepared);
    normalizeCopyInventoryStatus(member(candidate, "status"));
}

std::set<std::string> replacementDefinitionOptions(const Json& definition) {
    std::set<std::string> options;
    const Json& entries = member(definition, "options");
    if (entries.is_array()) {
        for (const auto& entry : entries) {
            Json value = entry;
            if (entry.is_object()) {
                value = member(entry, "value");
                if (value.is_null()) value = member(entry, "code");
                if (value.is_null()) value = member(entry, "name");
            }
            const std::string text =
                toLowerUnicode(trim(value.is_string() ? value.get<std::string>() : value.dump()));
            if (!text.empty() && text != "null") options.insert(text);
        }
    }
    if (!options.empty()) return options;
    const std::string key = trim(scalarText(member(definition, "key")));
    if (key == "status") {
        return {"available", "lost", "damaged", "retired", "withdrawn", "donated", "under repair", "under_repair",
                "archived"};
    }
    if (key == "condition") return {"new", "good", "fair", "damaged", "needs repair", "preserved"};
    return {};
}

bool isValidDateOnly(const std::string& text) {
    const std::string value = trim(text);
    if (value.size() != 10 || value[4] != '-' || value[7] != '-') return false;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!std::isdigit(static_cast<unsigned char>(value[i]))) return false;
    }
    const std::chrono::year_month_day date{std::chrono::year{std::stoi(value.substr(0, 4))},
                                           std::chrono::month{static_cast<unsigned>(std::stoi(value.substr(5, 2)))},
                                           std::chrono::day{static_cast<unsigned>(std::stoi(value.substr(8, 2)))}};
    return date.ok();
}

bool replacementValueIsBlank(const Json& value) {
    if (value.is_null()) return true;
    if (value.is_string()) return trim(value.get<std::string>()).empty();
    if (value.is_object() || value.is_array()) return value.empty();
    return false;
}

bool containsTemporaryCopyFilePath(const Json& value) {
    if (value.is_object()) {
        if (value.contains("sourcePath")) return true;
        for (const auto& [key, inner] : value.items()) {
            if (containsTemporaryCopyFilePath(inner)) return true;
        }
    } else if (value.is_array()) {
        for (const auto& inner : value) {
            if (containsTemporaryCopyFilePath(inner)) return true;
        }
    }
    return false;
}

}  // namespace shelvora::collection

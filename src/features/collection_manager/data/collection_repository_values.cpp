#include "features/collection_manager/data/collection_repository_values.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/collection_items/collection_list_filter.h"
#include "core/utils/base64.h"
#include "core/utils/text.h"

namespace shelvora::collection_repository {
namespace {

std::string binaryBytesOf(const Json& binary) {
    const auto& data = binary.get_binary();
    return std::string(data.begin(), data.end());
}

// Characters that continue an identifier token ("B-17", "ACC_2/3").
bool isIdentifierTokenChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '/';
}

bool containsWholeToken(const std::string& text, const std::string& token) {
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + 1)) {
        const bool startsToken = at == 0 || !isIdentifierTokenChar(text[at - 1]);
        const std::size_t end = at + token.size();
        const bool endsToken = end >= text.size() || !isIdentifierTokenChar(text[end]);
        if (startsToken && endsToken) return true;
    }
    return false;
}

}  // namespace

const Json& field(const Json& map, const char* key) {
    static const Json kNull;
    if (!map.is_object()) return kNull;
    const auto it = map.find(key);
    return it == map.end() ? kNull : *it;
}

std::optional<std::string> nonEmptyText(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

std::string textOf(const Json& value) {
    if (value.is_string()) return trim(value.get_ref<const std::string&>());
    if (value.is_null() || value.is_structured() || value.is_binary()) return "";
    return trim(value.dump());
}

std::string imageMimeType(const std::string& extension) {
    const std::string lower = toLowerAscii(extension);
    if (lower == "png") return "image/png";
    if (lower == "webp") return "image/webp";
    if (lower == "gif") return "image/gif";
    return "image/jpeg";
}

Json jsonSafeValue(const Json& value) {
    if (value.is_binary()) return base64Encode(binaryBytesOf(value));
    if (value.is_array()) {
        Json list = Json::array();
        for (const auto& element : value) list.push_back(jsonSafeValue(element));
        return list;
    }
    if (!value.is_object()) return value;
    Json map = Json::object();
    for (const auto& [key, entry] : value.items()) {
        if (key != "bytes") map[key] = jsonSafeValue(entry);
    }
    const Json& bytes = field(value, "bytes");
    if (bytes.is_binary() && !bytes.get_binary().empty() && textOf(field(value, "dataUrl")).empty()) {
        const Json& extension = field(value, "extension");
        const std::string ext = extension.is_string() ? extension.get<std::string>()
                                : extension.is_null() ? ""
                                                      : extension.dump();
        map["dataUrl"] = "data:" + imageMimeType(ext) + ";base64," + base64Encode(binaryBytesOf(bytes));
    }
    return map;
}

bool jsonSafeAsIs(const Json& value) {
    if (value.is_binary()) return false;
    if (value.is_array()) return std::all_of(value.begin(), value.end(), [](const Json& entry) { return jsonSafeAsIs(entry); });
    if (!value.is_object()) return true;
    for (const auto& [key, entry] : value.items()) {
        if (key == "bytes" || !jsonSafeAsIs(entry)) return false;
    }
    return true;
}

Json jsonSafeItem(const Json& value) { return value.is_object() ? jsonSafeValue(value) : Json::object(); }

std::string collectionCategoryValue(const Json& value) {
    if (!value.is_object()) return textOf(value);
    for (const char* key : {"category", "code", "name", "label", "value"}) {
        std::string text = textOf(field(value, key));
        if (!text.empty()) return text;
    }
    return "";
}

std::string materialTypeKeysParam(const std::vector<std::string>& keys) {
    return join(collection::normalizedCollectionMaterialTypeKeys(keys), ",");
}

CollectionCopyValidationException copyValidationException(const std::string& message, const Json& rows,
                                                          std::map<std::string, std::vector<std::string>> fieldErrors) {
    static const std::vector<std::pair<std::string, std::string>> kFieldWords = {
        {"accession", "accessionNumber"}, {"barcode", "barcode"}, {"qr code", "qrCode"},
        {"rfid", "rfidUid"},             {"library", "libraryId"}, {"shelf", "shelfLocation"}};
    const std::string lower = toLowerAscii(message);
    std::optional<std::string> copyField;
    for (const auto& [word, key] : kFieldWords) {
        if (lower.find(word) != std::string::npos) {
            copyField = key;
            break;
        }
    }
    std::optional<int> rowIndex;
    if (copyField && rows.is_array()) {
        std::optional<int> partMatch;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string value = textOf(field(rows[i], copyField->c_str()));
            if (value.empty() || message.find(value) == std::string::npos) continue;
            if (containsWholeToken(message, value)) {
                rowIndex = static_cast<int>(i);
                break;
            }
            if (!partMatch) partMatch = static_cast<int>(i);
        }
        if (!rowIndex) rowIndex = partMatch;
    }
    return CollectionCopyValidationException(message, rowIndex, copyField, std::move(fieldErrors));
}

std::string diagnosticText(const std::string& value) {
    const std::string text = trim(value);
    if (text.empty()) return "-";
    if (text.size() > 80) return text.substr(0, 80) + "...";
    return text;
}

std::string diagnosticText(const Json& value) { return diagnosticText(textOf(value)); }

long long readCountOr(const Json& value, long long fallback) {
    if (value.is_number_integer()) return value.get<long long>();
    const std::string text = textOf(value);
    long long parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return fallback;
    return parsed;
}

long long readCount(const Json& value) { return readCountOr(value, 0); }

Json pageItems(const Json& answer) {
    Json items = Json::array();
    const Json& list = field(answer, "items");
    if (!list.is_array()) return items;
    for (const auto& element : list) {
        if (element.is_object()) items.push_back(element);
    }
    return items;
}

std::vector<std::string> cleanIds(const std::vector<std::string>& ids, bool unique) {
    if (unique) return distinctTrimmed(ids);
    std::vector<std::string> cleaned;
    for (const auto& id : ids) {
        std::string text = trim(id);
        if (!text.empty()) cleaned.push_back(std::move(text));
    }
    return cleaned;
}

}  // namespace shelvora::collection_repository

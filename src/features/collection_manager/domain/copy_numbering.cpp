#include "features/collection_manager/domain/copy_numbering.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/utils/text.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {
namespace {

std::string paddedSerial(long long number, int digits) {
    std::string text = std::to_string(number);
    if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    return text;
}

std::string joinPresentParts(const std::vector<std::string>& parts, const std::string& separator) {
    std::vector<std::string> present;
    for (const auto& part : parts) {
        if (!part.empty()) present.push_back(part);
    }
    return join(present, separator);
}

}  // namespace

std::string accessionCategoryCode(std::string_view source, int characters) {
    std::string code;
    const auto wanted = static_cast<std::size_t>(std::clamp(characters, 0, 4));
    for (const char c : source) {
        if (code.size() >= wanted) break;
        const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (letterOrDigit) code.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return code;
}

std::string buildAccessionNumber(const EntryAccessionSettings& settings, long long offset,
                                 std::string_view categorySource) {
    if (!settings.autoGenerate) return "";
    const std::string category =
        settings.useCategoryCode ? accessionCategoryCode(categorySource, settings.categoryCodeCharacters) : "";
    return joinPresentParts({trim(settings.prefix), category,
                             paddedSerial(settings.startingNumber + offset, settings.totalDigits),
                             trim(settings.postfix)},
                            settings.separator);
}

std::string copiesDialogCategorySource(const nlohmann::ordered_json& dataFields, std::string_view materialTypeName) {
    const auto& category = material_json::member(dataFields, "category");
    std::string source;
    if (category.is_object()) {
        for (const char* key : {"code", "name", "label", "value"}) {
            source = material_json::trimmedText(category, key);
            if (!source.empty()) break;
        }
    } else {
        source = trim(material_json::textForm(category).value_or(""));
    }
    if (source.empty()) source = trim(materialTypeName);
    return source.empty() ? "GEN" : source;
}

std::string buildBarcodeNumber(const EntryBarcodeSettings& settings, long long offset) {
    return joinPresentParts(
        {trim(settings.prefix), paddedSerial(settings.startingNumber + offset, settings.totalDigits),
         trim(settings.postfix)},
        settings.separator);
}

}  // namespace shelvora

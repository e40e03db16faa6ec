#include "features/collection_manager/domain/entry_numbering_settings.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/utils/text.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {
namespace {

using material_json::Json;
using material_json::member;

// A whole number from a number or a numeric text; nothing otherwise.
std::optional<long long> numberingWholeNumber(const Json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number)) return std::nullopt;
        return static_cast<long long>(std::clamp(number, -9.0e15, 9.0e15));
    }
    if (value.is_string()) {
        const std::string text = trim(value.get<std::string>());
        if (text.empty()) return std::nullopt;
        try {
            std::size_t used = 0;
            const long long parsed = std::stoll(text, &used);
            if (used == text.size()) return parsed;
        } catch (...) {
        }
    }
    return std::nullopt;
}

long long numberingClamped(const Json& value, long long fallback, long long low, long long high) {
    return std::clamp(numberingWholeNumber(value).value_or(fallback), low, high);
}

std::string numberingText(const Json& map, const char* key) {
    const Json& value = member(map, key);
    return value.is_null() ? std::string() : material_json::textForm(value).value_or("");
}

}  // namespace

EntryAccessionSettings EntryAccessionSettings::fromMap(const Json& map) {
    EntryAccessionSettings settings;
    const std::string mode = toLowerAscii(trim(numberingText(map, "mode")));
    if (mode == "auto" || mode == "manual") {
        settings.autoGenerate = mode == "auto";
    } else {
        settings.autoGenerate = member(map, "autoGenerate") == Json(true);
    }
    settings.startingNumber = numberingClamped(member(map, "startingNumber"), 1, 1, 999'999'999);
    settings.totalDigits = static_cast<int>(numberingClamped(member(map, "totalDigits"), 5, 1, 12));
    settings.prefix = numberingText(map, "prefix");
    settings.postfix = numberingText(map, "postfix");
    settings.useCategoryCode = member(map, "useCategoryCode") != Json(false);
    settings.categoryCodeCharacters =
        static_cast<int>(numberingClamped(member(map, "categoryCodeCharacters"), 4, 1, 4));
    if (material_json::hasKey(map, "separator") && !member(map, "separator").is_null()) {
        settings.separator = numberingText(map, "separator");
    }
    return settings;
}

Json EntryAccessionSettings::toMap() const {
    Json map = Json::object();
    map["mode"] = autoGenerate ? "auto" : "manual";
    map["startingNumber"] = startingNumber;
    map["totalDigits"] = totalDigits;
    map["prefix"] = prefix;
    map["postfix"] = postfix;
    map["useCategoryCode"] = useCategoryCode;
    map["categoryCodeCharacters"] = categoryCodeCharacters;
    map["separator"] = separator;
    return map;
}

EntryBarcodeSettings EntryBarcodeSettings::fromMap(const Json& map) {
    EntryBarcodeSettings settings;
    // The legacy "autoSource" counts only when "source" is missing; both compare exactly.
    const char* sourceKey = member(map, "source").is_null() ? "autoSource" : "source";
    settings.source = numberingText(map, sourceKey) == "accession" ? "accession" : "sequence";
    // Unlike accession settings, the barcode mode is compared as stored.
    settings.autoGenerate = member(map, "autoGenerate") == Json(true) || member(map, "mode") == Json("auto");
    settings.startingNumber = numberingClamped(member(map, "startingNumber"), 1, 1, 999'999'999);
    settings.totalDigits = static_cast<int>(numberingClamped(member(map, "totalDigits"), 6, 1, 24));
    settings.prefix = numberingText(map, "prefix");
    settings.postfix = numberingText(map, "postfix");
    const std::string separator = trim(numberingText(map, "separator"));
    settings.separator = separator.empty() ? "-" : separator;
    return settings;
}

Json EntryBarcodeSettings::toMap() const {
    Json map = Json::object();
    map["mode"] = autoGenerate ? "auto" : "manual";
    map["source"] = source;
    map["startingNumber"] = startingNumber;
    map["totalDigits"] = totalDigits;
    map["prefix"] = prefix;
    map["postfix"] = postfix;
    map["separator"] = separator;
    return map;
}

EntryAccessionSettings EntryAccessionSettings::copyWith(const Changes& changes) const {
    EntryAccessionSettings next = *this;
    if (changes.autoGenerate) next.autoGenerate = *changes.autoGenerate;
    if (changes.startingNumber) next.startingNumber = std::max(1LL, *changes.startingNumber);
    if (changes.totalDigits) next.totalDigits = std::clamp(*changes.totalDigits, 1, 12);
    if (changes.prefix) next.prefix = *changes.prefix;
    if (changes.postfix) next.postfix = *changes.postfix;
    if (changes.useCategoryCode) next.useCategoryCode = *changes.useCategoryCode;
    if (changes.categoryCodeCharacters) next.categoryCodeCharacters = std::clamp(*changes.categoryCodeCharacters, 1, 4);
    if (changes.separator) next.separator = *changes.separator;
    return next;
}

EntryBarcodeSettings EntryBarcodeSettings::copyWith(const Changes& changes) const {
    EntryBarcodeSettings next = *this;
    if (changes.autoGenerate) next.autoGenerate = *changes.autoGenerate;
    if (changes.source) next.source = *changes.source;
    if (changes.startingNumber) next.startingNumber = std::max(1LL, *changes.startingNumber);
    if (changes.totalDigits) next.totalDigits = std::clamp(*changes.totalDigits, 1, 24);
    if (changes.prefix) next.prefix = *changes.prefix;
    if (changes.postfix) next.postfix = *changes.postfix;
    const std::string separator = trim(changes.separator.value_or(next.separator));
    next.separator = separator.empty() ? "-" : separator;
    return next;
}

bool sameAccessionSettings(const EntryAccessionSettings& a, const EntryAccessionSettings& b) {
    return a.autoGenerate == b.autoGenerate && a.startingNumber == b.startingNumber &&
           a.totalDigits == b.totalDigits && a.useCategoryCode == b.useCategoryCode &&
           a.categoryCodeCharacters == b.categoryCodeCharacters && trim(a.prefix) == trim(b.prefix) &&
           trim(a.postfix) == trim(b.postfix) && trim(a.separator) == trim(b.separator);
}

EntryAccessionSettings withGlobalAccessionMode(EntryAccessionSettings settings, const std::string& tenantMode) {
    settings.autoGenerate = tenantMode == "auto";
    return settings;
}

}  // namespace shelvora

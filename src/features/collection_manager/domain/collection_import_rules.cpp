#include "core/utils/code_points.h"
#include "features/collection_manager/domain/collection_import_rules.h"

#include <algorithm>

#include <unicode/utf8.h>

#include "core/utils/text.h"
#include "features/collection_manager/domain/collection_import_columns.h"
#include "features/collection_manager/domain/isbn_value.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

bool rulesIsDigit(char c) { return c >= '0' && c <= '9'; }

// The text without white space of any script and without the given ASCII characters.
std::string rulesWithoutSpaces(std::string_view text, std::string_view dropped) {
    return keepCodePoints(text, [dropped](int32_t c) {
        return c < 0 || !(isUnicodeSpace(static_cast<char32_t>(c)) ||
                          (c < 0x80 && dropped.find(static_cast<char>(c)) != std::string_view::npos));
    });
}

std::string rulesIsbnCleanForm(std::string_view text) { return toUpperAscii(rulesWithoutSpaces(text, "-")); }

std::string rulesMatchForm(std::string_view text) { return toLowerUnicode(trimUnicodeSpace(text)); }

}  // namespace

std::vector<std::string> matchCollectionImportLibraryIds(std::string_view cell, const std::vector<Library>& libraries) {
    std::vector<std::string> ids;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= cell.size(); ++i) {
        if (i < cell.size() && cell[i] != ';' && cell[i] != ',' && cell[i] != '|') continue;
        const std::string_view token = trimUnicodeSpace(cell.substr(start, i - start));
        start = i + 1;
        if (token.empty()) continue;
        const std::string lowered = toLowerUnicode(token);
        const auto match = std::find_if(libraries.begin(), libraries.end(), [&](const Library& library) {
            return library.id == token || toLowerUnicode(library.name) == lowered;
        });
        if (match == libraries.end()) return {};
        if (std::find(ids.begin(), ids.end(), match->id) == ids.end()) ids.push_back(match->id);
    }
    return ids;
}

std::vector<std::string> resolveCollectionImportLibraryIds(std::string_view cell, const std::vector<Library>& libraries) {
    const std::string_view trimmed = trimUnicodeSpace(cell);
    if (!trimmed.empty()) return matchCollectionImportLibraryIds(trimmed, libraries);
    if (libraries.size() == 1) return {libraries.front().id};
    return {};
}

std::string collectionImportLibraryDisplay(const Json& payload, const std::vector<Library>& libraries) {
    std::vector<std::string> names;
    if (!payload.is_object()) return "";
    const auto ids = payload.find("libraryIds");
    if (ids == payload.end() || !ids->is_array()) return "";
    for (const auto& value : *ids) {
        const std::string id(trimUnicodeSpace(collectionImportCellText(value)));
        if (id.empty()) continue;
        const auto library = std::find_if(libraries.begin(), libraries.end(), [&](const Library& l) { return l.id == id; });
        if (library == libraries.end()) continue;
        std::string name(trimUnicodeSpace(library->name));
        if (!name.empty()) names.push_back(std::move(name));
    }
    return join(names, ", ");
}

bool hasCollectionImportTargetLibrary(const Json& payload) {
    if (!payload.is_object()) return false;
    const auto ids = payload.find("libraryIds");
    if (ids == payload.end() || !ids->is_array()) return false;
    return std::any_of(ids->begin(), ids->end(),
                       [](const Json& id) { return !trimUnicodeSpace(collectionImportCellText(id)).empty(); });
}

std::optional<std::string> expandSpreadsheetIsbnNumber(std::string_view input) {
    const std::string text = rulesWithoutSpaces(input, ",");
    std::size_t i = 0;
    const auto digitsFrom = [&](std::size_t from) {
        std::size_t end = from;
        while (end < text.size() && rulesIsDigit(text[end])) ++end;
        return end;
    };
    std::size_t end = digitsFrom(0);
    if (end == 0) return std::nullopt;
    const std::string integerDigits = text.substr(0, end);
    i = end;
    std::string fractionDigits;
    if (i < text.size() && text[i] == '.') {
        end = digitsFrom(i + 1);
        if (end == i + 1) return std::nullopt;
        fractionDigits = text.substr(i + 1, end - i - 1);
        i = end;
    }
    bool hasExponent = false;
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        hasExponent = true;
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        end = digitsFrom(i);
        if (end == i) return std::nullopt;
        std::string_view digits = std::string_view(text).substr(i, end - i);
        while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
        if (digits.size() > 3) return std::nullopt;
        exponent = std::stoll(std::string(digits)) * (negative ? -1 : 1);
        i = end;
    }
    if (i != text.size() || exponent < -100 || exponent > 100) return std::nullopt;

    const std::string digits = integerDigits + fractionDigits;
    const long long point = static_cast<long long>(integerDigits.size()) + exponent;
    if (point < 0) return std::nullopt;
    std::string integerPart = digits.substr(0, std::min<std::size_t>(digits.size(), static_cast<std::size_t>(point)));
    if (static_cast<std::size_t>(point) > digits.size()) integerPart.append(static_cast<std::size_t>(point) - digits.size(), '0');
    for (std::size_t k = static_cast<std::size_t>(point); k < digits.size(); ++k) {
        if (digits[k] != '0') return std::nullopt;
    }
    if (hasExponent) {
        const std::size_t significant = digits.size() - std::min(digits.size(), digits.find_first_not_of('0'));
        if (significant < integerPart.size()) return std::nullopt;
    }
    if (integerPart.size() != 10 && integerPart.size() != 13) return std::nullopt;
    return integerPart;
}

bool isValidCollectionImportIsbn(std::string_view text) {
    const std::string clean = rulesIsbnCleanForm(text);
    return isbn_rules::isValidIsbn10(clean) || isbn_rules::isValidIsbn13(clean);
}

std::string normalizeCollectionImportIsbn(std::string_view cell) {
    const std::string trimmed(trimUnicodeSpace(cell));
    const std::string text = expandSpreadsheetIsbnNumber(trimmed).value_or(trimmed);
    const std::string clean = rulesIsbnCleanForm(text);
    if (isbn_rules::isValidIsbn10(clean) || isbn_rules::isValidIsbn13(clean)) return clean;
    return text;
}

std::string collectionImportMatchValue(std::string_view value, const std::vector<std::string>& fallbacks) {
    if (const std::string_view trimmed = trimUnicodeSpace(value); !trimmed.empty()) return std::string(trimmed);
    for (const auto& fallback : fallbacks) {
        if (const std::string_view trimmed = trimUnicodeSpace(fallback); !trimmed.empty()) return std::string(trimmed);
    }
    return "";
}

CollectionImportIssueFixSignature collectionImportIssueFixSignature(std::string_view code, std::string_view field,
                                                                    std::string_view value) {
    return {rulesMatchForm(code), rulesMatchForm(field), rulesMatchForm(value)};
}

bool collectionImportIssueFixMatches(const CollectionImportIssueFixSignature& signature,
                                     const CollectionImportIssueFixSignature& other) {
    if (signature.code.empty() || signature.field.empty()) return false;
    return signature.code == other.code && signature.field == other.field && signature.value == other.value;
}

std::shared_ptr<const CollectionImportRows> collectionImportRowsForValidation(
    std::vector<Json> previewSourceRows, bool needsRevalidation, std::shared_ptr<const CollectionImportRows> parsedRows) {
    if (!needsRevalidation || previewSourceRows.empty()) return parsedRows;
    return std::make_shared<const CollectionImportRows>(std::move(previewSourceRows));
}

}  // namespace shelvora

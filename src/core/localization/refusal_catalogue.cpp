#include "core/localization/refusal_catalogue.h"

#include <array>
#include <charconv>
#include <unordered_map>
#include <vector>

#include "core/localization/plural_forms.h"
#include "core/localization/refusal_rows_accounts.h"
#include "core/localization/refusal_rows_administration.h"
#include "core/localization/refusal_rows_catalogue.h"
#include "core/localization/refusal_rows_circulation.h"
#include "core/localization/refusal_rows_members.h"
#include "core/localization/refusal_rows_migration.h"
#include "core/localization/refusal_rows_reading_room.h"
#include "core/localization/service_message_localizer.h"
#include "core/localization/stored_value_names.h"

namespace shelvora {
namespace {

using refusal_rows::RefusalEntry;

constexpr std::array kRefusalCodes{
#define SHELVORA_REFUSAL_VALUE(name) RefusalCode::name,
    SHELVORA_REFUSAL_CODES(SHELVORA_REFUSAL_VALUE)
#undef SHELVORA_REFUSAL_VALUE
};

// The areas' rows as one table, each row at its code's place.
template <std::size_t... Sizes>
constexpr std::array<RefusalEntry, kRefusalCodes.size()> joinedRows(const std::array<RefusalEntry, Sizes>&... areas) {
    static_assert((Sizes + ...) == kRefusalCodes.size(), "every refusal code has one catalogue row");
    std::array<RefusalEntry, kRefusalCodes.size()> table{};
    const auto place = [&table](const auto& rows) {
        for (const RefusalEntry& row : rows) table[static_cast<std::size_t>(row.code)] = row;
    };
    (place(areas), ...);
    return table;
}

constexpr std::array kRefusalEntries = joinedRows(
    refusal_rows::kCirculationRefusalRows, refusal_rows::kMemberRefusalRows, refusal_rows::kCatalogueRefusalRows,
    refusal_rows::kAccountRefusalRows, refusal_rows::kReadingRoomRefusalRows, refusal_rows::kAdministrationRefusalRows,
    refusal_rows::kMigrationRefusalRows);

constexpr std::array<std::string_view, kRefusalCodes.size()> kRefusalCodeNames{
#define SHELVORA_REFUSAL_NAME(name) std::string_view(#name),
    SHELVORA_REFUSAL_CODES(SHELVORA_REFUSAL_NAME)
#undef SHELVORA_REFUSAL_NAME
};

// A code left without a row keeps an empty slot; a code given two rows leaves another one empty.
constexpr bool everyCodeHasItsRow() {
    for (std::size_t i = 0; i < kRefusalCodes.size(); ++i) {
        if (kRefusalEntries[i].code != kRefusalCodes[i] || kRefusalEntries[i].english.other.empty()) return false;
    }
    return true;
}

// The names a sentence's "{name}" placeholders hold, in order of first use.
std::vector<std::string_view> placeholderNames(std::string_view text) {
    std::vector<std::string_view> names;
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos) break;
        const std::string_view name = text.substr(open + 1, close - open - 1);
        bool seen = false;
        for (std::string_view known : names) seen = seen || known == name;
        if (!seen) names.push_back(name);
    }
    return names;
}

// Built once: the value names of each code and the codes of the fixed English sentences.
struct RefusalIndex {
    std::array<std::vector<std::string_view>, kRefusalCodes.size()> valueNames;
    std::unordered_map<std::string_view, RefusalCode> bySentence;
    std::unordered_map<std::string_view, RefusalCode> byName;

    RefusalIndex() {
        for (std::size_t i = 0; i < kRefusalEntries.size(); ++i) {
            const RefusalEntry& entry = kRefusalEntries[i];
            valueNames[i] = placeholderNames(entry.english.other);
            // The first code of a sentence used twice wins; both render alike.
            if (valueNames[i].empty()) bySentence.emplace(entry.english.other, entry.code);
            byName.emplace(kRefusalCodeNames[i], entry.code);
        }
    }
};

const RefusalIndex& refusalIndex() {
    static const RefusalIndex index;
    return index;
}

std::optional<long long> countValue(const RefusalValues& values) {
    for (const auto& [name, text] : values) {
        if (name != "count") continue;
        long long count = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (error == std::errc() && end == text.data() + text.size()) return count;
    }
    return std::nullopt;
}

// A value that is a stored word ("under repair") reads by its shown name outside English, where
// the store's sentence carries the word itself.
std::string shownValue(AppLanguage language, std::string_view name, const std::string& value) {
    if (language == AppLanguage::English || name != "copy_status") return value;
    const auto known = knownStoredValueName(StoredVocabulary::CopyStatus, value, language);
    return known ? std::string(*known) : value;
}

void fillValues(std::string& text, AppLanguage language, const RefusalValues& values) {
    for (const auto& [name, stored] : values) {
        const std::string value = shownValue(language, name, stored);
        const std::string placeholder = "{" + name + "}";
        for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
            text.replace(at, placeholder.size(), value);
        }
    }
}

}  // namespace

static_assert(everyCodeHasItsRow(), "every refusal code has exactly one catalogue row");

std::span<const RefusalCode> allRefusalCodes() { return kRefusalCodes; }

std::string_view refusalCodeName(RefusalCode code) { return kRefusalCodeNames[static_cast<std::size_t>(code)]; }

std::optional<RefusalCode> refusalCodeNamed(std::string_view name) {
    const auto& byName = refusalIndex().byName;
    const auto it = byName.find(name);
    if (it == byName.end()) return std::nullopt;
    return it->second;
}

std::span<const std::string_view> refusalValueNames(RefusalCode code) {
    return refusalIndex().valueNames[static_cast<std::size_t>(code)];
}

std::string refusalText(AppLanguage language, RefusalCode code, const RefusalValues& values) {
    const PluralForms& forms = kRefusalEntries[static_cast<std::size_t>(code)].in(language);
    const auto count = countValue(values);
    std::string text(count ? pluralForm(language, forms, *count) : forms.other);
    fillValues(text, language, values);
    return text;
}

std::optional<std::string> refusalText(AppLanguage language, std::string_view code, const RefusalValues& values) {
    const auto known = refusalCodeNamed(code);
    if (!known) return std::nullopt;
    return refusalText(language, *known, values);
}

StateError refusalError(RefusalCode code, RefusalValues values) {
    std::string english = refusalText(AppLanguage::English, code, values);
    return StateError(std::string(refusalCodeName(code)), std::move(values), english);
}

std::optional<std::string> refusalTextForSentence(AppLanguage language, std::string_view english) {
    const auto& bySentence = refusalIndex().bySentence;
    const auto it = bySentence.find(english);
    if (it == bySentence.end()) return std::nullopt;
    return refusalText(language, it->second);
}

std::string localizedRefusalText(AppLanguage language, std::string_view code, const RefusalValues& values,
                                 std::string sentence) {
    constexpr std::string_view kBadStatePrefix = "Bad state: ";
    if (language == AppLanguage::English) return sentence;
    if (!code.empty()) {
        if (auto coded = refusalText(language, code, values)) return *coded;
    }
    std::string_view plain = sentence;
    if (plain.substr(0, kBadStatePrefix.size()) == kBadStatePrefix) plain.remove_prefix(kBadStatePrefix.size());
    if (auto known = ServiceMessageLocalizer::translate(language, plain)) return *known;
    return sentence;
}

}  // namespace shelvora

#include "features/reports/domain/localized_report_name.h"

#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "features/reports/domain/report_description_table.h"
#include "features/reports/domain/report_name_table.h"

namespace shelvora {

namespace localized_report_name_detail {
namespace {

enum class Language { Bengali, Arabic };

using Table = std::unordered_map<std::string_view, const report_names::Translation*>;

Table indexed(std::span<const report_names::Translation> rows) {
    Table built;
    for (const auto& entry : rows) built.emplace(entry.english, &entry);
    return built;
}

const Table& table() {
    static const Table entries = indexed(report_names::translations());
    return entries;
}

const Table& descriptionTable() {
    static const Table entries = indexed(report_names::descriptionTranslations());
    return entries;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The translation of the text, or none when the text or one of its parts is unknown. " vs "
// binds looser than " by ": "A by B vs C" compares "A by B" with "C".
std::optional<std::string> translated(Language language, std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    if (const auto found = table().find(text); found != table().end()) {
        return std::string(language == Language::Bengali ? found->second->bengali : found->second->arabic);
    }
    for (const std::string_view joiner : {std::string_view(" vs "), std::string_view(" by ")}) {
        const auto at = text.find(joiner);
        if (at == std::string_view::npos) continue;
        const auto first = translated(language, text.substr(0, at));
        const auto second = translated(language, text.substr(at + joiner.size()));
        if (!first || !second) return std::nullopt;
        if (joiner == " vs ") {
            return *first + (language == Language::Bengali ? " বনাম " : " مقابل ") + *second;
        }
        // Bengali names the measure after what it is grouped by ("সদস্য অনুযায়ী ..."), Arabic before.
        if (language == Language::Bengali) return *second + " অনুযায়ী " + *first;
        return *first + " حسب " + *second;
    }
    return std::nullopt;
}

}  // namespace
}  // namespace localized_report_name_detail

std::string localizedReportName(std::string_view languageCode, std::string_view text) {
    using namespace localized_report_name_detail;
    std::optional<Language> language;
    if (languageCode == "bn") language = Language::Bengali;
    if (languageCode == "ar") language = Language::Arabic;
    if (!language) return std::string(text);
    try {
        if (auto result = translated(*language, text)) return *result;
    } catch (...) {
        // A text that cannot be translated is shown as written.
    }
    return std::string(text);
}

std::string localizedReportDescription(std::string_view languageCode, std::string_view text) {
    using namespace localized_report_name_detail;
    if (languageCode != "bn" && languageCode != "ar") return std::string(text);
    // A sentence is translated whole or not at all: its parts are no names.
    for (const Table* entries : {&descriptionTable(), &table()}) {
        if (const auto found = entries->find(trimmed(text)); found != entries->end()) {
            return std::string(languageCode == "bn" ? found->second->bengali : found->second->arabic);
        }
    }
    return std::string(text);
}

}  // namespace shelvora

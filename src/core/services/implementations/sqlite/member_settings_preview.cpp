#include "core/services/implementations/sqlite/member_settings_preview.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "core/models/ordered_json_text.h"
#include "core/utils/text.h"

namespace shelvora::MemberSettingsPreview {

namespace {

using Json = nlohmann::ordered_json;

bool isLowerAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

std::string memberRowText(const std::optional<Json>& row, const char* key) {
    return row ? orderedJsonText(*row, key).value_or("") : std::string();
}

// Characters outside the allowed set become `replacement`, runs of it become one, and one at
// each end is dropped.
std::string memberSettingsSlug(const std::string& text, char replacement, bool keepHyphen) {
    std::string out;
    for (const char c : text) {
        const bool kept = isLowerAlnum(c) || (keepHyphen && c == '-');
        const char next = kept ? c : replacement;
        if (next == replacement && !out.empty() && out.back() == replacement) continue;
        out.push_back(next);
    }
    return out;
}

std::string stripOnce(std::string text, char c) {
    if (!text.empty() && text.front() == c) text.erase(text.begin());
    if (!text.empty() && text.back() == c) text.pop_back();
    return text;
}

}  // namespace

MemberEmailSettings normalizeEmailSettings(const MemberEmailSettings& settings) {
    MemberEmailSettings normalized;
    std::string base = toLowerAscii(trim(settings.domainBase));
    for (const std::string ending : {".local", ".auto"}) {
        if (endsWith(base, ending)) {
            base.erase(base.size() - ending.size());
            break;
        }
    }
    base = memberSettingsSlug(base, '-', true);
    while (!base.empty() && base.front() == '-') base.erase(base.begin());
    while (!base.empty() && base.back() == '-') base.pop_back();
    normalized.domainBase = base.empty() ? "library" : base;

    std::string suffix = toLowerAscii(trim(settings.domainSuffix));
    if (!suffix.empty() && suffix.front() == '.') suffix.erase(suffix.begin());
    normalized.domainSuffix = suffix == "auto" || suffix == "local" ? suffix : "local";

    const std::string separator = trim(settings.separator);
    const char first = separator.empty() ? '.' : separator.front();
    normalized.separator = std::string(1, first == '.' || first == '-' || first == '_' ? first : '.');
    normalized.mode = settings.mode == "auto" ? "auto" : "manual";
    normalized.source = settings.source == "member_id" ? "member_id" : "name";
    normalized.serialDigits = std::clamp<long long>(settings.serialDigits, 0, 8);
    return normalized;
}

std::string emailPreview(const MemberEmailSettings& normalized, const std::optional<Json>& memberType) {
    if (normalized.mode == "manual") return {};
    std::string sample = normalized.source == "member_id" ? "MB0001" : memberRowText(memberType, "name");
    if (sample.empty()) sample = "member";
    const char separator = normalized.separator.empty() ? '.' : normalized.separator.front();
    std::string local = stripOnce(memberSettingsSlug(toLowerAscii(trim(sample)), separator, false), separator);
    if (local.empty()) local = "member";
    return local + "@" + normalized.domainBase + "." + normalized.domainSuffix;
}

std::string fallbackMemberIdPreview(const MemberIdSettings& settings, const std::optional<Json>& memberType) {
    if (settings.mode != "auto") return {};
    const long long number = settings.currentNumber >= 1 ? settings.currentNumber + 1 : settings.startingNumber;
    std::vector<std::string> parts;
    if (!settings.prefix.empty()) parts.push_back(settings.prefix);
    if (settings.useMemberTypeCode && memberType) {
        std::string source = memberRowText(memberType, "code");
        if (source.empty()) source = memberRowText(memberType, "name");
        std::string cleaned;
        for (const char c : source) {
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') cleaned.push_back(c);
        }
        // The stored count is kept within 1 to 8 by the store; anything else is read as that range.
        cleaned = cleaned.substr(0, static_cast<std::size_t>(std::clamp<long long>(settings.memberTypeChars, 1, 8)));
        if (!cleaned.empty()) parts.push_back(cleaned);
    }
    std::string digits = std::to_string(number);
    if (settings.totalDigits > 0 && static_cast<long long>(digits.size()) < settings.totalDigits) {
        digits.insert(0, static_cast<std::size_t>(settings.totalDigits) - digits.size(), '0');
    }
    parts.push_back(digits);
    if (!settings.postfix.empty()) parts.push_back(settings.postfix);
    return join(parts, settings.separator);
}

std::optional<Json> memberTypeForPreview(const std::vector<Json>& rows, const std::optional<std::string>& memberTypeId) {
    if (rows.empty()) return std::nullopt;
    if (memberTypeId && !isBlank(*memberTypeId)) {
        for (const auto& row : rows) {
            if (memberRowText(row, "id") == *memberTypeId) return row;
        }
    }
    return rows.front();
}

std::vector<std::string> columnOrder(const std::optional<Json>& stored, const std::vector<std::string>& offered) {
    if (!stored || !stored->is_array()) return offered;
    std::vector<std::string> order;
    for (const auto& element : *stored) {
        std::string key = element.is_string() ? element.get<std::string>() : element.dump();
        if (std::find(offered.begin(), offered.end(), key) != offered.end()) order.push_back(std::move(key));
    }
    for (const auto& key : offered) {
        if (std::find(order.begin(), order.end(), key) == order.end()) order.push_back(key);
    }
    return order;
}

std::string viewMode(const std::optional<Json>& stored) {
    return stored && stored->is_string() && stored->get<std::string>() == "grid" ? "grid" : "table";
}

}  // namespace shelvora::MemberSettingsPreview

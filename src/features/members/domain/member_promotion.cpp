#include "features/members/domain/member_promotion.h"

#include <algorithm>
#include <optional>
#include <set>
#include <re2/re2.h>

#include "core/utils/text.h"
#include "features/members/domain/member_field_vocabulary.h"
#include "core/utils/text_shape.h"

namespace shelvora {

namespace {

std::optional<long long> firstNumberIn(std::string_view text) {
    const auto begin = std::find_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (begin == text.end()) return std::nullopt;
    long long value = 0;
    for (auto it = begin; it != text.end() && *it >= '0' && *it <= '9'; ++it) {
        value = value * 10 + (*it - '0');
        if (value > 1000000) break;
    }
    return value;
}

std::string zeroPadded(long long value, std::size_t digits) {
    std::string text = std::to_string(value);
    if (text.size() < digits) text.insert(0, digits - text.size(), '0');
    return text;
}

}  // namespace

std::vector<std::string> promotionLevels(std::string_view promotionType) {
    const bool semester = promotionType == "semester";
    const std::string word = semester ? "Semester " : "Class ";
    std::vector<std::string> levels;
    for (int level = 1; level <= (semester ? 8 : 12); ++level) levels.push_back(word + std::to_string(level));
    return levels;
}

std::string nextPromotionLevel(std::string_view promotionType, std::string_view level) {
    const auto levels = promotionLevels(promotionType);
    const auto found = std::find(levels.begin(), levels.end(), level);
    if (found == levels.end()) return levels.front();
    if (found + 1 != levels.end()) return *(found + 1);
    return promotionType == "semester" ? levels.front() : levels.back();
}

std::string incrementAcademicSession(std::string_view session) {
    const std::string text = trim(session);
    if (text.empty()) return "";
    // The en dash is three bytes in UTF-8, so the separator is matched as text.
    static const re2::RE2 kRange("(\\d{4})(\\s*(?:-|/|\xE2\x80\x93)\\s*)(\\d{2}|\\d{4})");
    std::string first;
    std::string separator;
    std::string second;
    if (re2::RE2::FullMatch(text, kRange, &first, &separator, &second)) {
        const long long next = std::stoll(second) + 1;
        return std::to_string(std::stoll(first) + 1) + separator + zeroPadded(next, second.size());
    }
    if (text_shape::isDigits(text, 4, 4)) return std::to_string(std::stoll(text) + 1);
    return "";
}

std::string smartTargetSession(std::string_view promotionType, std::string_view sourceLevel,
                               std::string_view sourceSession, std::string_view targetLevel) {
    if (promotionType != "semester") return incrementAcademicSession(sourceSession);
    const auto source = firstNumberIn(sourceLevel);
    const auto target = firstNumberIn(targetLevel);
    if (!source || !target) return "";
    const bool sourceOdd = *source % 2 == 1;
    const bool targetOdd = *target % 2 == 1;
    if (sourceOdd && !targetOdd) return trim(sourceSession);
    if (!sourceOdd && targetOdd) return incrementAcademicSession(sourceSession);
    return *target > *source ? trim(sourceSession) : incrementAcademicSession(sourceSession);
}

std::vector<std::string> promotionSectionOptions(const std::vector<MemberType>& types,
                                                 const std::vector<Member>& members) {
    std::vector<std::string> candidates;
    for (const auto& type : types) {
        for (const auto& field : type.fields) {
            if (field.fieldKey == "section") candidates.insert(candidates.end(), field.options.begin(), field.options.end());
        }
    }
    for (const auto& member : members) {
        for (const auto& value : member.fieldValues) {
            if (value.fieldKey != "section") continue;
            const std::string display = value.displayValue ? trim(*value.displayValue) : "";
            candidates.push_back(display.empty() ? memberDisplayValue(value.value) : display);
        }
    }
    std::set<std::string> options;
    for (const auto& candidate : candidates) {
        const std::string text = trim(candidate);
        const std::string lowered = toLowerAscii(text);
        if (text.empty() || lowered == "null" || lowered == "undefined") continue;
        options.insert(text);
    }
    if (options.empty()) {
        std::vector<std::string> defaults;
        for (char letter = 'A'; letter <= 'H'; ++letter) defaults.push_back(std::string("Section ") + letter);
        return defaults;
    }
    return {options.begin(), options.end()};
}

std::vector<std::string> membersToPromote(const std::vector<std::string>& sourceGroupIds,
                                          const std::vector<std::string>& coveredMemberIds) {
    const std::set<std::string> covered(coveredMemberIds.begin(), coveredMemberIds.end());
    std::vector<std::string> ids;
    std::set<std::string> taken;
    for (const auto& id : sourceGroupIds) {
        if (covered.count(id) && taken.insert(id).second) ids.push_back(id);
    }
    return ids;
}

std::vector<std::string> promotionSourceGroupIds(const MemberBatchResult& preview) {
    std::vector<std::string> ids;
    for (const auto& member : preview.members) ids.push_back(member.id);
    if (!ids.empty()) return ids;
    for (const auto& item : preview.results) {
        if (!item.memberId.empty()) ids.push_back(item.memberId);
    }
    return ids;
}

}  // namespace shelvora

#include "features/members/domain/member_profile_summary.h"

#include <algorithm>
#include <array>

#include "core/utils/text.h"

namespace shelvora {

namespace {

// The first code point of a UTF-8 word, in upper case (any script).
std::string profileLeadingLetter(std::string_view word) {
    if (word.empty()) return {};
    const auto lead = static_cast<unsigned char>(word.front());
    std::size_t length = 1;
    if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    return toUpperUnicode(word.substr(0, std::min(length, word.size())));
}

}  // namespace

std::string memberPhoneText(const Member& member) {
    const std::string phone = trim(member.phone.value_or(""));
    if (phone.empty()) return {};
    const std::string code = trim(member.dialingCode.value_or(""));
    return code.empty() ? phone : code + " " + phone;
}

std::string memberInitials(std::string_view fullName) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < fullName.size()) {
        while (at < fullName.size() && std::isspace(static_cast<unsigned char>(fullName[at]))) ++at;
        const std::size_t start = at;
        while (at < fullName.size() && !std::isspace(static_cast<unsigned char>(fullName[at]))) ++at;
        if (at > start) words.push_back(fullName.substr(start, at - start));
    }
    if (words.empty()) return "?";
    if (words.size() == 1) return profileLeadingLetter(words.front());
    return profileLeadingLetter(words.front()) + profileLeadingLetter(words.back());
}

std::vector<MemberProfileProblem> memberProfileProblems(const Member& member) {
    std::vector<MemberProfileProblem> problems;
    if (trim(member.profileImage.value_or("")).empty()) problems.push_back(MemberProfileProblem::MissingPhoto);
    if (memberPhoneText(member).empty()) problems.push_back(MemberProfileProblem::MissingPhone);
    return problems;
}

std::vector<MemberDetailLine> memberExtraDetails(const Member& member, std::size_t limit) {
    static constexpr std::array<std::string_view, 5> kShownElsewhere{"profile_image", "full_name",
                                                                     "library_card_number", "email", "phone"};
    std::vector<MemberDetailLine> lines;
    for (const auto& value : member.fieldValues) {
        if (lines.size() >= limit) break;
        if (std::find(kShownElsewhere.begin(), kShownElsewhere.end(), value.fieldKey) != kShownElsewhere.end()) continue;
        MemberDetailLine line;
        const std::string label = trim(value.label.value_or(""));
        line.label = label.empty() ? value.fieldKey : label;
        const std::string shown = trim(value.displayValue.value_or(""));
        line.value = shown.empty() ? "-" : shown;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace shelvora

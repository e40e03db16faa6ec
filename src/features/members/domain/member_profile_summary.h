#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/models/member.h"

namespace shelvora {

// What the member overview derives from one member record; nothing is loaded.

// The phone with its dialing code ("+880 0171"); empty when the phone is blank, since a dialing
// code alone is no phone.
std::string memberPhoneText(const Member& member);

// One or two capitals for an avatar: "?" for a blank name, the first letter of a single word,
// else the first letters of the first and the last word.
std::string memberInitials(std::string_view fullName);

enum class MemberProfileProblem { MissingPhoto, MissingPhone };

// The profile-quality problems, photo first.
std::vector<MemberProfileProblem> memberProfileProblems(const Member& member);

struct MemberDetailLine {
    std::string label;  // the value's label, else its field key
    std::string value;  // "-" when empty
};

// The member's further field values in their order, without the identity and contact fields the
// overview shows elsewhere, at most `limit` of them.
std::vector<MemberDetailLine> memberExtraDetails(const Member& member, std::size_t limit = 8);

// The overview's cards pair up only when the body is wider than this.
constexpr int kMemberOverviewPairWidth = 620;

}  // namespace shelvora

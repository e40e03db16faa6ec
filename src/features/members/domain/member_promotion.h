#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/models/member.h"

namespace shelvora {

// The academic levels a promotion moves between: "Class 1".."Class 12", or for "semester"
// "Semester 1".."Semester 8". These English texts are what the members' fields store.
std::vector<std::string> promotionLevels(std::string_view promotionType);

// The level after `level`: Class 12 stays Class 12, Semester 8 is followed by Semester 1, and a
// text that is not a level gives the first level.
std::string nextPromotionLevel(std::string_view promotionType, std::string_view level);

// The session after "2024" (2025), "2024-25" (2025-26) or "2024/2025" (2025/2026), the separator
// kept as written; any other text gives "" (no proposal).
std::string incrementAcademicSession(std::string_view session);

// The target session the promotion rule proposes: class-based always the next session; semester-
// based the same session while the move stays within one academic year, otherwise the next.
std::string smartTargetSession(std::string_view promotionType, std::string_view sourceLevel,
                               std::string_view sourceSession, std::string_view targetLevel);

// The section choices: the "section" options of the types and the members' section values,
// trimmed, without blanks, "null", "undefined" and duplicates, sorted; Section A..H when none.
std::vector<std::string> promotionSectionOptions(const std::vector<MemberType>& types,
                                                 const std::vector<Member>& members);

// The members a promotion writes: those of the source group (the preview's members) that the
// selection covers, in the order of the source group. A selected member outside the source group
// is never promoted.
std::vector<std::string> membersToPromote(const std::vector<std::string>& sourceGroupIds,
                                          const std::vector<std::string>& coveredMemberIds);

// The ids of the source group a promotion preview answered: its members, else its results.
std::vector<std::string> promotionSourceGroupIds(const MemberBatchResult& preview);

}  // namespace shelvora

#pragma once

#include <vector>

#include "core/models/member.h"

namespace shelvora {

// The members of a batch result in the order the result view lists them: every failed member,
// then every skipped one, then the rest, each group in result order. Nothing is cut, so a late
// failure can always be found.
std::vector<MemberBatchItemResult> memberBatchResultsForReview(const MemberBatchResult& result);

// Whether a batch delete may run: the typed word is "confirm" in any letter case, blanks around.
bool memberBatchDeleteConfirmed(std::string_view typed);

}  // namespace shelvora

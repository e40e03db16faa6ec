#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/models/member.h"

namespace shelvora {

// The members of a batch result in the order the result view lists them: every failed member,
// then every skipped one, then the rest, each group in result order. Nothing is cut, so a late
// failure can always be found.
std::vector<MemberBatchItemResult> memberBatchResultsForReview(const MemberBatchResult& result);

// Whether a batch delete may run: the typed word is "confirm" in any letter case, blanks around.
bool memberBatchDeleteConfirmed(std::string_view typed);

// What the progress panel of a running batch shows. `tick` is a heartbeat counter that moves the
// points of "Starting" while no member has been reported yet.
struct MemberBatchProgressState {
    std::string label;
    long long processed = 0;
    long long total = 0;
    long long tick = 0;

    // The total used for the bar: at least 1.
    long long shownTotal() const { return total < 1 ? 1 : total; }
    // A filled bar once a member was reported; until then a running one.
    bool determinate() const { return processed > 0; }
    // processed / shownTotal, kept between 0 and 1.
    double fraction() const;
    // "12/100", or the starting word followed by one to three points.
    std::string countText(std::string_view startingWord) const;
};

}  // namespace shelvora

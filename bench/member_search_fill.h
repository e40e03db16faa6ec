#pragma once

#include <string_view>

#include "core/database/sqlite/modules/members/member_search_upkeep.h"

namespace shelvora::bench {

// Seeded stores fill the member full-text table at once, batch after batch, so that no benchmark
// run pays the fill a first member search would otherwise do.
inline void fillWholeMemberSearchFts(sqlite::Connection& db, std::string_view organization) {
    if (members::memberSearchFtsComplete(db, organization)) return;
    for (long long after = 0;;) {
        const auto step = members::fillMemberSearchFtsBatch(db, organization, after, 10000);
        if (!step.next) break;
        after = *step.next;
    }
}

}  // namespace shelvora::bench

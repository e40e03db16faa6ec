#include "features/members/domain/member_batch_outcome.h"

#include "core/utils/text.h"

namespace shelvora {

std::vector<MemberBatchItemResult> memberBatchResultsForReview(const MemberBatchResult& result) {
    std::vector<MemberBatchItemResult> ordered;
    ordered.reserve(result.results.size());
    const auto rank = [](const MemberBatchItemResult& item) {
        if (item.status == "failed" || (!item.success && item.status != "skipped")) return 0;
        return item.status == "skipped" ? 1 : 2;
    };
    for (int group = 0; group <= 2; ++group) {
        for (const auto& item : result.results) {
            if (rank(item) == group) ordered.push_back(item);
        }
    }
    return ordered;
}

bool memberBatchDeleteConfirmed(std::string_view typed) { return toLowerAscii(trim(typed)) == "confirm"; }

}  // namespace shelvora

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

double MemberBatchProgressState::fraction() const {
    const double value = static_cast<double>(processed) / static_cast<double>(shownTotal());
    return value < 0 ? 0.0 : (value > 1 ? 1.0 : value);
}

std::string MemberBatchProgressState::countText(std::string_view startingWord) const {
    if (determinate()) return std::to_string(processed) + "/" + std::to_string(shownTotal());
    const long long points = (tick % 3 + 3) % 3 + 1;
    return std::string(startingWord) + std::string(static_cast<std::size_t>(points), '.');
}

}  // namespace shelvora

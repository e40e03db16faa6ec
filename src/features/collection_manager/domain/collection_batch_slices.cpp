#include "features/collection_manager/domain/collection_batch_slices.h"

#include <algorithm>

namespace shelvora {

namespace {

long long batchAnswerCount(const nlohmann::ordered_json& answer, const char* key) {
    if (!answer.is_object() || !answer.contains(key)) return 0;
    const auto& value = answer[key];
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) return static_cast<long long>(value.get<double>());
    return 0;
}

long long batchAnswerListSize(const nlohmann::ordered_json& answer, const char* key) {
    if (!answer.is_object() || !answer.contains(key) || !answer[key].is_array()) return 0;
    return static_cast<long long>(answer[key].size());
}

}  // namespace

std::vector<std::vector<std::string>> sliceCollectionIds(const std::vector<std::string>& ids, std::size_t size) {
    std::vector<std::vector<std::string>> slices;
    const std::size_t step = std::max<std::size_t>(size, 1);
    for (std::size_t start = 0; start < ids.size(); start += step) {
        const std::size_t end = std::min(ids.size(), start + step);
        slices.emplace_back(ids.begin() + static_cast<std::ptrdiff_t>(start), ids.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return slices;
}

void CollectionBatchTotals::add(const nlohmann::ordered_json& answer) {
    affected += batchAnswerCount(answer, "affected");
    if (answer.is_object() && answer.contains("skipped") && answer["skipped"].is_number()) {
        skipped += batchAnswerCount(answer, "skipped");
    } else {
        skipped += std::max(batchAnswerListSize(answer, "skippedCopyIds"), batchAnswerListSize(answer, "skipped_copy_ids"));
    }
}

}  // namespace shelvora

#include "features/circulation_manager/domain/pending_return_submissions.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/services/copy_resource_preparer.h"
#include "core/utils/text.h"

namespace shelvora {

PendingReturnSubmissions& PendingReturnSubmissions::shared() {
    static PendingReturnSubmissions table;
    return table;
}

std::optional<PendingReturnSubmission> PendingReturnSubmissions::find(const std::string& key) const {
    std::lock_guard lock(_mutex);
    const auto found = _entries.find(key);
    if (found == _entries.end()) return std::nullopt;
    return found->second;
}

void PendingReturnSubmissions::put(const std::string& key, PendingReturnSubmission submission) {
    std::lock_guard lock(_mutex);
    _entries.insert_or_assign(key, std::move(submission));
}

void PendingReturnSubmissions::remove(const std::string& key) {
    std::lock_guard lock(_mutex);
    _entries.erase(key);
}

std::size_t PendingReturnSubmissions::size() const {
    std::lock_guard lock(_mutex);
    return _entries.size();
}

void PendingReturnSubmissions::clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
}

std::string pendingReturnSubmissionKey(const std::string& tenantId, const std::string& transactionId,
                                       const std::string& retryKey) {
    const std::string organization = trim(tenantId).empty() ? std::string("local-organization") : tenantId;
    return nlohmann::json::array({organization, trim(transactionId), trim(retryKey)}).dump();
}

}  // namespace shelvora

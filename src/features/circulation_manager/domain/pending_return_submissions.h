#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/models/return_resolution.h"

namespace shelvora {

class PreparedReplacementCopy;

// A resolution sent in cloud mode whose outcome is uncertain (no HTTP answer came back). Only this
// exact request may be sent again: same retry key, same payload, same prepared resources.
struct PendingReturnSubmission {
    ReturnResolutionRequest request;
    std::shared_ptr<PreparedReplacementCopy> preparedCopy;
};

// The process-wide table of uncertain resolutions, by pending key. It outlives the desk page and
// is never written to disk. Guarded by a mutex: service answers arrive on worker threads.
class PendingReturnSubmissions {
public:
    static PendingReturnSubmissions& shared();

    std::optional<PendingReturnSubmission> find(const std::string& key) const;
    void put(const std::string& key, PendingReturnSubmission submission);
    void remove(const std::string& key);
    std::size_t size() const;
    void clear();

private:
    mutable std::mutex _mutex;
    std::map<std::string, PendingReturnSubmission> _entries;
};

// The compact JSON array [organization, transaction id, retry key] (the last two trimmed; the
// organization "local-organization" when blank), so entries of different organizations, loans or
// keys never meet.
std::string pendingReturnSubmissionKey(const std::string& tenantId, const std::string& transactionId,
                                       const std::string& retryKey);

}  // namespace shelvora

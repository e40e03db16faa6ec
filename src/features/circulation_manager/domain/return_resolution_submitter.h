#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/return_resolution.h"

namespace shelvora {

class CirculationService;
class PendingReturnSubmissions;
class PreparedReplacementCopy;

// What one return run talks to.
struct ReturnRunServices {
    CirculationService* circulation = nullptr;
    bool cloudMode = false;
    // The organization of every call ("local-organization" when none is set).
    std::string tenantId;
    std::optional<std::string> activeLibraryId;
    // Plans the resources of the request's replacement copy for the row (its material type and
    // field definitions). Unset: a request with a replacement copy is sent as it is.
    std::function<std::shared_ptr<PreparedReplacementCopy>(const nlohmann::ordered_json& row,
                                                           const ReturnResolutionRequest& request)>
        prepareReplacementCopy;
    // Gives new files of the values fresh resource keys, in place.
    std::function<void(nlohmann::ordered_json& replacementCopy)> rotateReplacementSources;
    // Unset: the process-wide table.
    PendingReturnSubmissions* pending = nullptr;
};

// The service side of one return run: validation, application, the table of uncertain cloud
// resolutions and the refresh of a loan after a refusal. A resolution whose outcome is unknown is
// only ever sent again unchanged (same retry key, payload and prepared resources), so a retry
// can never charge twice. Calls block; the desk runs them off the UI thread, one at a time.
class ReturnResolutionSubmitter {
public:
    // `rows` are the run's rows (the caller's maps, which a refresh updates); they must outlive
    // the submitter and keep their places.
    ReturnResolutionSubmitter(ReturnRunServices services, std::vector<nlohmann::ordered_json>& rows);

    // The request held for an exact retry of this row's loan, if any.
    std::optional<ReturnResolutionRequest> pendingRequestFor(const nlohmann::ordered_json& row) const;

    // The resolution dialog's submit: prepare resources, validate, materialize, resolve, commit.
    // On failure the prepared resources are rolled back (kept for an uncertain cloud outcome, whose
    // exception then asks for an exact retry), and `request`'s replacement copy gets fresh resource
    // keys when the next attempt must not reuse them. A refusal that calls for fresh loan data
    // carries it as the exception's refreshed context.
    void submitFromDialog(const nlohmann::ordered_json& row, ReturnResolutionRequest& request);

    // The run's submit: the answer the dialog already obtained, else validate (unless an exact
    // retry is pending) and resolve. A refusal that calls for fresh loan data refreshes the row.
    nlohmann::ordered_json submit(const ReturnResolutionRequest& request);

    // The loan of the row as the copy lookup sees it now, or nothing.
    std::optional<nlohmann::ordered_json> refreshedLoan(const nlohmann::ordered_json& row) const;

private:
    PendingReturnSubmissions& pending() const;
    std::string pendingKey(const std::string& transactionId, const std::string& retryKey) const;
    nlohmann::ordered_json* rowOf(const std::string& transactionId);

    ReturnRunServices _services;
    std::vector<nlohmann::ordered_json>& _rows;
    std::mutex _resultsMutex;
    std::map<std::string, nlohmann::ordered_json> _resultsByTransaction;
};

}  // namespace shelvora

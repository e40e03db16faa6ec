#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_import_run_rows.h"

// One run of a spreadsheet import towards one import job: which job the rows go to and how many
// of them it has accepted, so that running the same rows again continues that job instead of
// creating a second one and sending rows twice.
namespace shelvora {

class CollectionImportAttempt {
public:
    // Create or find the job under the idempotency key; fetch a job by id; append (job id, rows,
    // 1-based number of the first row). Each returns the job response {"job": {...}, "appended"}.
    using CreateJob = std::function<nlohmann::ordered_json(const std::string& idempotencyKey)>;
    using FetchJob = std::function<nlohmann::ordered_json(const std::string& jobId)>;
    using AppendRows = std::function<nlohmann::ordered_json(const std::string& jobId, const nlohmann::ordered_json& rows,
                                                            long long startRow)>;

    CollectionImportAttempt(CollectionImportRunRows::Identity rows, std::string idempotencyKey,
                            std::string failureMessage);
    CollectionImportAttempt(std::vector<CollectionImportRow> rows, std::string idempotencyKey, std::string failureMessage);

    const std::string& idempotencyKey() const { return _idempotencyKey; }
    const std::string& failureMessage() const { return _failureMessage; }
    const std::string& jobId() const { return _jobId; }
    std::size_t appendedRows() const { return _appendedRows; }

    // Creates the job on the first call and fetches it by id afterwards. Throws StateError with
    // the failure message when the answer names no job or another job.
    nlohmann::ordered_json open(const CreateJob& createJob, const FetchJob& fetchJob);

    // Sends the rows from `startIndex` on, which must be the first row the job has not accepted.
    // Throws StateError with the failure message when the rows would go out of order, or when the
    // job took a different number of rows; the counters change only after a fully accepted chunk.
    nlohmann::ordered_json appendPayloads(std::size_t startIndex, std::vector<nlohmann::ordered_json> chunk,
                                          const AppendRows& appendRows);
    nlohmann::ordered_json append(std::size_t startIndex, const std::vector<CollectionImportRow>& chunk,
                                  const AppendRows& appendRows);

    // Made for these very rows (identity, not equal content).
    bool matches(const CollectionImportRunRows& rows) const;
    bool matches(const std::vector<CollectionImportRow>& rows) const;

private:
    CollectionImportRunRows::Identity _rows;
    std::string _idempotencyKey;
    std::string _failureMessage;
    std::string _jobId;
    std::size_t _appendedRows = 0;
};

// The response's job status is "processing".
bool collectionImportJobProcessing(const nlohmann::ordered_json& response);
// The response's job status is "completed" or "completed_with_errors".
bool collectionImportJobCompleted(const nlohmann::ordered_json& response);

}  // namespace shelvora

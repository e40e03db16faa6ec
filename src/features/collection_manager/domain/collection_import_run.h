#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_import_attempt.h"
#include "features/collection_manager/domain/collection_import_progress.h"

// One run of a collection import towards its job: create or resume the job, append the rows in
// chunks of 1000, start it, process it until no row is left, and sum up. Runs wholly on a worker
// (every call is a repository call); progress goes out through a callback after every step.
namespace shelvora {

class AppLocalizations;
struct CollectionImportScreenTexts;

// The job operations of the repository the run uses.
struct CollectionImportJobCalls {
    using Json = nlohmann::ordered_json;
    std::function<Json(long long expectedTotal, const std::string& idempotencyKey)> createJob;
    std::function<Json(const std::string& jobId)> fetchJob;
    std::function<Json(const std::string& jobId, const Json& rows, long long startRow)> appendRows;
    std::function<Json(const std::string& jobId)> startJob;
    std::function<Json(const std::string& jobId, int limit)> processJob;
    std::function<Json(const std::string& jobId)> fetchJobRows;
    // Cancels a job that a new attempt replaces; may be empty.
    std::function<Json(const std::string& jobId)> cancelJob;
};

// The page's one import attempt, shared with the worker that runs it. Clearing it only forgets it:
// a run in progress keeps the attempt it took.
class CollectionImportAttemptSlot {
public:
    std::shared_ptr<CollectionImportAttempt> get() const;
    void set(std::shared_ptr<CollectionImportAttempt> attempt);
    void clear();
    // Forgets the attempt only while it is still this one.
    void clearIf(const std::shared_ptr<CollectionImportAttempt>& attempt);

private:
    mutable std::mutex _mutex;
    std::shared_ptr<CollectionImportAttempt> _attempt;
};

struct CollectionImportRunHooks {
    std::function<void(const CollectionImportProgress&)> onProgress;
    // Waits between processing calls (the 500 ms pause); none: a real sleep.
    std::function<void(int milliseconds)> sleep;
    // Steady milliseconds; none: the steady clock.
    std::function<long long()> nowMilliseconds;
    // A new idempotency key; none: "collection-import-" and a random UUID.
    std::function<std::string()> newIdempotencyKey;
    // "CollectionsPage" for the collections page: names the caller in the support log.
    std::string source = "CollectionsPage";
};

// How a run that went through its processing step ended: with every row processed (the summary),
// or with failed rows, whose summary text the dialog shows after the page reloaded its items.
struct CollectionImportRunOutcome {
    nlohmann::ordered_json summary = nlohmann::ordered_json::object();
    std::string jobId;
    std::optional<std::string> failureMessage;
};

// The run itself. Throws StateError with the text to show when the job cannot continue, and
// lets failures of the repository pass.
CollectionImportRunOutcome runCollectionImportRows(const CollectionImportRunRows& rows,
                                                   const CollectionImportJobCalls& calls,
                                                   CollectionImportAttemptSlot& attemptSlot,
                                                   const CollectionImportRunHooks& hooks,
                                                   const AppLocalizations& localizations);

// Rows a processing call takes: 50 with any cover asset, 1000 up to 20,000 rows, else 2000.
int collectionImportProcessingBatchSize(const std::vector<CollectionImportRow>& rows);
int collectionImportProcessingBatchSize(std::size_t rows, bool coverAssets);
// "dataFields"."basic" holds an image map whose "dataUrl" or "importZipToken" is not blank.
bool collectionImportPayloadHasCoverAsset(const nlohmann::ordered_json& row);

// An integer unchanged, other numbers rounded, text read as a decimal integer, else 0.
long long collectionImportIntValue(const nlohmann::ordered_json& value);

// The one line a dialog shows for a failure of a run or a file step.
std::string collectionImportReadableError(const std::exception_ptr& failure, const CollectionImportScreenTexts& texts);
// The same rules over a text (a state error's text is kept as it is).
std::string collectionImportReadableErrorText(const std::string& text, bool stateError,
                                              const CollectionImportScreenTexts& texts);

// "<n> rows could not be imported. <first failure> Your validated rows are preserved..."; never
// fails (a failure reading the rows is logged and leaves the detail out).
std::string collectionImportFailureMessage(long long failedCount, const std::string& jobId,
                                           const AppLocalizations& localizations, const std::string& source,
                                           const std::function<nlohmann::ordered_json(const std::string&)>& fetchJobRows);
// The message of one stored validation issue.
std::string collectionImportSavedIssueMessage(const nlohmann::ordered_json& issue, const AppLocalizations& localizations);

struct CollectionImportCompletionNotice {
    std::string message;
    bool warning = false;
};
CollectionImportCompletionNotice collectionImportCompletionNotice(long long duplicates, long long imported,
                                                                  const CollectionImportScreenTexts& texts);

// "Collection import <stage> performance | rows=<n> elapsedMs=<ms> rowsPerSecond=<r>[ | extra]".
std::string collectionImportStageLine(const std::string& stage, long long elapsedMilliseconds, long long rows,
                                      const std::string& extra = "");
// Writes that line to the support log while it is on.
void logCollectionImportStage(const std::string& stage, long long elapsedMilliseconds, long long rows,
                              const std::string& extra = "");

}  // namespace shelvora

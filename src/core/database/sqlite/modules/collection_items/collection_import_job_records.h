#pragma once

#include <map>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"

// The shared steps of the import job store: the job lookup, the job record, summary and row views
// the screens read, and the two ways the job's counts are written (a full recount, and the
// increment after a processing chunk).
namespace shelvora {
class Clock;
}

namespace shelvora::collection {

inline constexpr const char* kImportPermission = "collections.import";
inline constexpr const char* kImportJobNotFoundMessage = "Collection import job was not found.";
inline constexpr const char* kFatalMarcStagingMessage = "The MARC file contains a fatal parsing error.";
inline constexpr const char* kImportJobCancelledMessage = "This import job has been cancelled.";
inline constexpr const char* kImportJobFinishedMessage = "This import job is already finished.";
inline constexpr const char* kImportProcessLimitMessage =
    "Collection import processing is limited to 5000 rows per request.";

// The statuses a row result can have, in the order of the chunk counters.
inline constexpr const char* kImportResultStatuses[] = {"imported", "validated", "duplicate", "partial_duplicate",
                                                        "failed"};

// Now in the one stored form of import job and row times: UTC with exactly three fraction digits,
// so that claim ages compare as text. secondsBack: that many seconds before now.
std::string importJobTime(const Clock& clock, int secondsBack = 0);

// The full-text indexes an import call writes, whose merges pause while the call runs.
inline constexpr const char* kImportMergePausedTextIndexes[] = {"catalog_search_fts", "holding_search_fts"};

// Rows an earlier opening of the store claimed and never finished (the program ended mid-chunk)
// go back to "pending": no chunk of this opening holds them yet. Reads the few running jobs, then
// each one's claimed rows through its status index. The merges of the indexes a stopped call
// paused are put back.
void releaseEarlierImportClaims(sqlite::Connection& db, const std::string& now);

// The job row of the organization (every column), or StateError "Collection import job was not
// found.".
sqlite::Row requireImportJob(sqlite::Connection& db, const std::string& tenantId, const std::string& jobId);

// The job record the screens read ("id", "tenantId", "mode", "dryRun", "status", "phase",
// "expectedTotal", the four counts, "idempotencyKey", "targetLibraryIds", "summary", actors and
// times) from the job row.
Json serializeCollectionImportJob(const sqlite::Row& job);
// {"requested", "processed", "imported", "duplicates", "failed", "dryRun"} with the stored summary
// laid over it.
Json collectionImportJobSummary(const sqlite::Row& job);
// {"job", "summary"}.
Json collectionImportJobAnswer(const sqlite::Row& job);
// The job's target library ids: trimmed, blanks and repeats dropped; empty for anything but a
// JSON array.
std::vector<std::string> collectionImportJobTargets(const sqlite::Row& job);
bool collectionImportJobIsDryRun(const sqlite::Row& job);

// A staged row as the screens show it: {"rowNumber", "status", "title", "errors", "warnings",
// "result"}. The row holds row_number, status, payload_json and result_json.
Json collectionImportItemView(const sqlite::Row& item);
// The payload's "importErrors" when it is a non-empty list.
bool payloadHasImportErrors(const Json& payload);
// The row of the sheet a job row came from ("sourceRowNumber"), else its place in the job.
long long importSheetRowNumber(const Json& payload, long long rowNumber);

// Counts the job's rows per status and writes the counts and the stored summary from them;
// answers the job row read back.
sqlite::Row refreshCollectionImportJobCounts(sqlite::Connection& db, const std::string& tenantId,
                                             const std::string& jobId, const std::string& now);
// Adds a chunk's counters (status -> rows) to the counts of the job as read before the chunk;
// answers the job row read back.
sqlite::Row incrementCollectionImportJobCounts(sqlite::Connection& db, const sqlite::Row& job,
                                               const std::map<std::string, long long>& counters,
                                               const std::string& now);
// Recounts, then closes the job with the status and phase (completed_at kept when set).
sqlite::Row finalizeCollectionImportJob(sqlite::Connection& db, const std::string& tenantId, const std::string& jobId,
                                        const std::string& status, const std::string& phase, const std::string& now);
// Closes as completed a job (as read after its last rows' counts were added) none of whose rows
// waits. Its counts are those each hold kept with its rows' results: a recount reads every row of
// the job, seconds with the store held for a large import. The rows are recounted only when the
// kept counts do not account for every row of the job.
sqlite::Row completeCollectionImportJob(sqlite::Connection& db, const sqlite::Row& job, const std::string& now);

}  // namespace shelvora::collection

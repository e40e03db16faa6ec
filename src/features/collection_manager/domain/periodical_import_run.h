#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/utils/calendar_date.h"
#include "features/collection_manager/domain/collection_import_run.h"
#include "features/collection_manager/domain/periodical_receiving.h"

// One spreadsheet import of periodical titles as an import job: the rows queued 1,000 a request,
// each with its periodical summary, then processed 1,000 a call until the job has no more. Every
// call is a repository call, so the run belongs on a worker; progress goes out after each step.
namespace shelvora::periodicals {

inline constexpr std::size_t kPeriodicalImportChunk = 1000;
inline constexpr int kPeriodicalImportProcessLimit = 1000;

struct PeriodicalImportRunHooks {
    std::function<void(const CollectionImportProgress&)> onProgress;
    // Steady milliseconds for the elapsed time; none: the steady clock.
    std::function<long long()> nowMilliseconds;
    // The text shown when rows failed (the failed count and the job id).
    std::function<std::string(long long failed, const std::string& jobId)> failureMessage;
};

// A run that went through processing: the last summary, and the failure text when rows failed.
struct PeriodicalImportRunOutcome {
    nlohmann::ordered_json summary = nlohmann::ordered_json::object();
    std::string jobId;
    std::optional<std::string> failureMessage;
};

// Throws StateError("Import job was not created.") when the job answer names no id; failures of
// the calls pass unchanged. `stamp` gives the idempotency key's time and the rows' arrival time.
PeriodicalImportRunOutcome runPeriodicalImportRows(const std::string& fileName, long long fileSize,
                                                   const CollectionImportRunRows& rows, const CalendarDate& today,
                                                   const PeriodicalArrivalStamp& stamp,
                                                   const CollectionImportJobCalls& calls,
                                                   const PeriodicalImportRunHooks& hooks);

}  // namespace shelvora::periodicals

#include "features/collection_manager/domain/periodical_import_run.h"

#include <algorithm>
#include <chrono>

#include "core/errors/errors.h"
#include "core/domain/collection/material_json_values.h"
#include "features/collection_manager/domain/periodical_titles.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::periodicals {

PeriodicalImportRunOutcome runPeriodicalImportRows(const std::string& fileName, long long fileSize,
                                                   const CollectionImportRunRows& rows, const CalendarDate& today,
                                                   const PeriodicalArrivalStamp& stamp,
                                                   const CollectionImportJobCalls& calls,
                                                   const PeriodicalImportRunHooks& hooks) {
    auto now = [&hooks] {
        if (hooks.nowMilliseconds) return hooks.nowMilliseconds();
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
    };
    const long long started = now();
    const long long total = static_cast<long long>(rows.size());
    auto report = [&](CollectionImportProgress progress) {
        progress.elapsedMilliseconds = now() - started;
        if (hooks.onProgress) hooks.onProgress(progress);
    };
    report(CollectionImportProgress::start(total, "preparing"));

    const Json created = calls.createJob(
        total, "periodicals-" + fileName + "-" + std::to_string(fileSize) + "-" + std::to_string(stamp.micros));
    const Json& job = material_json::member(created, "job");
    const std::string jobId = material_json::trimmedText(job, "id");
    if (!job.is_object() || jobId.empty()) throw refusalError(RefusalCode::periodical_import_job_not_created);

    long long queued = 0;
    for (std::size_t start = 0; start < rows.size(); start += kPeriodicalImportChunk) {
        const std::size_t end = std::min(rows.size(), start + kPeriodicalImportChunk);
        Json chunk = Json::array();
        for (Json& payload : rows.payloads(start, end)) {
            Json row = periodicalPayloadWithIssueSummary(payload.is_null() ? Json::object() : payload, today, stamp);
            row.erase("importWarnings");
            chunk.push_back(std::move(row));
        }
        calls.appendRows(jobId, chunk, static_cast<long long>(start) + 1);  // rows count from 1
        queued += static_cast<long long>(end - start);
        CollectionImportProgress progress = CollectionImportProgress::start(total, "queued");
        progress.queued = queued;
        report(progress);
    }
    calls.startJob(jobId);

    PeriodicalImportRunOutcome outcome;
    outcome.jobId = jobId;
    for (;;) {
        const Json answer = calls.processJob(jobId, kPeriodicalImportProcessLimit);
        const Json& summary = material_json::member(answer, "summary");
        outcome.summary = summary.is_object() ? summary : Json::object();
        CollectionImportProgress progress = CollectionImportProgress::start(total, "importing");
        progress.queued = total;
        progress.processed = collectionImportIntValue(outcome.summary.value("processed", Json()));
        progress.imported = collectionImportIntValue(outcome.summary.value("imported", Json()));
        progress.duplicates = collectionImportIntValue(outcome.summary.value("duplicates", Json()));
        progress.failed = collectionImportIntValue(outcome.summary.value("failed", Json()));
        report(progress);
        const Json& more = material_json::member(answer, "hasMore");
        if (!(more.is_boolean() && more.get<bool>())) break;
    }

    const long long failed = collectionImportIntValue(outcome.summary.value("failed", Json()));
    if (failed >= 1) {
        outcome.failureMessage = hooks.failureMessage ? hooks.failureMessage(failed, jobId)
                                                      : std::to_string(failed) + " rows could not be imported.";
        return outcome;
    }
    CollectionImportProgress completed = CollectionImportProgress::start(total, "completed");
    completed.queued = total;
    completed.processed = std::clamp(collectionImportIntValue(outcome.summary.value("processed", Json())), 0LL, total);
    completed.imported = collectionImportIntValue(outcome.summary.value("imported", Json()));
    completed.duplicates = collectionImportIntValue(outcome.summary.value("duplicates", Json()));
    completed.failed = failed;
    completed.completed = true;
    report(completed);
    return outcome;
}

}  // namespace shelvora::periodicals

#include "features/collection_manager/domain/print_labels/label_generation_job.h"

#include <algorithm>

#include "core/utils/text.h"
#include "core/domain/print_labels/label_sheet_grid.h"

namespace shelvora::print_labels {
namespace {

long long jobIntAt(const Json& job, const char* key) {
    return job.is_object() && job.contains(key) ? printLabelIntValue(job[key]) : 0;
}

constexpr int kJobIdleAnswersAllowed = 3;
constexpr long long kJobExtraCalls = 3;

}  // namespace

long long generationJobTotal(const Json& job) { return std::clamp(jobIntAt(job, "total"), 1LL, kMaxJobTotal); }

int generationBatchLimit(const Json& job) {
    const long long total = generationJobTotal(job);
    if (total <= 250) return 100;
    if (total <= 1000) return 250;
    return 500;
}

bool isTerminalGenerationStatus(const std::string& status) {
    return status == "completed" || status == "completed_with_errors" || status == "failed" || status == "cancelled";
}

std::string generationFailureNote(const Json& job, const std::string& fallback) {
    if (job.is_object() && job.contains("report") && job["report"].is_object()) {
        const std::string note = labelTextAt(job["report"], "note");
        if (!note.empty()) return note;
    }
    return fallback;
}

GenerationJobWatch::GenerationJobWatch(const Json& createdJob, int limit)
    : _maxCalls(generationJobTotal(createdJob) / std::max(limit, 1) + kJobExtraCalls),
      _processed(jobIntAt(createdJob, "processed")) {}

GenerationJobWatch::Step GenerationJobWatch::record(const Json& job) {
    ++_calls;
    if (isTerminalGenerationStatus(labelTextAt(job, "status"))) return Step::Finished;
    const long long processed = jobIntAt(job, "processed");
    if (processed > _processed) {
        _processed = processed;
        _idle = 0;
    } else {
        ++_idle;
    }
    if (_idle >= kJobIdleAnswersAllowed || _calls >= _maxCalls) return Step::GiveUp;
    return Step::Continue;
}

Json completedGenerationJob(const std::optional<Json>& job) {
    Json result = job && job->is_object() ? *job : Json::object();
    result["status"] = "completed";
    result["progress"] = 100;
    return result;
}

Json failedGenerationJob(const Json& job, const std::string& note) {
    Json result = job.is_object() ? job : Json::object();
    result["status"] = "failed";
    result["report"] = Json{{"note", note}};
    return result;
}

GenerationProgress generationProgress(const Json& job) {
    GenerationProgress figures;
    figures.status = labelTextAt(job, "status");
    if (figures.status.empty()) figures.status = "queued";
    figures.failed = isPrintLabelJobFailed(job);
    figures.total = generationJobTotal(job);
    figures.processed = std::clamp(jobIntAt(job, "processed"), 0LL, figures.total);
    figures.progress = std::clamp(jobIntAt(job, "progress"), 0LL, 100LL);
    const std::string output = labelTextAt(job, "output_type");
    figures.output = output.empty() ? "PDF" : toUpperAscii(output);
    figures.success = jobIntAt(job, "success");
    figures.failedCount = jobIntAt(job, "failed");
    figures.note = generationFailureNote(job, "");
    return figures;
}

}  // namespace shelvora::print_labels

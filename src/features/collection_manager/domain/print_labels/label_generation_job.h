#pragma once

#include <optional>
#include <string>

#include "core/domain/print_labels/label_value_readers.h"

// The rules of a generation job driven batch by batch: its batch limit, when it has ended, when it
// must be given up, and the job shown after the run.
namespace shelvora::print_labels {

inline constexpr int kGenerationPauseMs = 120;
inline constexpr long long kMaxJobTotal = 2147483648LL;

// "total" as a whole number clamped to 1 ... 2^31.
long long generationJobTotal(const Json& job);
// 100 for totals up to 250, 250 up to 1,000, 500 above.
int generationBatchLimit(const Json& job);
// "completed", "completed_with_errors", "failed" or "cancelled".
bool isTerminalGenerationStatus(const std::string& status);
// The report's note, else "Unable to generate labels.".
std::string generationFailureNote(const Json& job, const std::string& fallback);

// Watches the answers of one job: the loop gives up after three answers in a row without
// progress, or after total / limit + 3 calls without an end.
class GenerationJobWatch {
public:
    GenerationJobWatch(const Json& createdJob, int limit);
    enum class Step { Continue, Finished, GiveUp };
    // Called with each answer of a batch call.
    Step record(const Json& job);
    long long maxCalls() const { return _maxCalls; }

private:
    long long _maxCalls = 0;
    long long _calls = 0;
    long long _processed = 0;
    int _idle = 0;
};

// The job after a successful run: "completed" at 100 %, or just those two keys without a job.
Json completedGenerationJob(const std::optional<Json>& job);
// The job after a failed run: "failed" with the error as its report's note.
Json failedGenerationJob(const Json& job, const std::string& note);

// What the progress card shows.
struct GenerationProgress {
    std::string status;
    bool failed = false;
    long long total = 1;
    long long processed = 0;
    long long progress = 0;
    std::string output;
    long long success = 0;
    long long failedCount = 0;
    std::string note;
};
GenerationProgress generationProgress(const Json& job);

}  // namespace shelvora::print_labels

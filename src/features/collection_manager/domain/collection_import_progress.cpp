#include "features/collection_manager/domain/collection_import_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "features/collection_manager/domain/collection_item_load_state.h"

namespace shelvora {

namespace {

enum class ProgressGroup { Upload, Import, Read };

ProgressGroup groupOf(const std::string& phase) {
    if (phase == "preparing" || phase == "uploading" || phase == "queued") return ProgressGroup::Upload;
    if (phase == "reading" || phase == "inspecting" || phase == "validating") return ProgressGroup::Read;
    return ProgressGroup::Import;
}

long long clampCount(long long value, long long total) { return std::clamp<long long>(value, 0, total); }

}  // namespace

CollectionImportProgress CollectionImportProgress::start(long long total, std::string phase) {
    CollectionImportProgress progress;
    progress.total = total;
    progress.phase = std::move(phase);
    return progress;
}

CollectionImportProgress CollectionImportProgress::copyWith(long long elapsed, std::optional<bool> completedFlag) const {
    CollectionImportProgress copy = *this;
    copy.elapsedMilliseconds = elapsed;
    if (completedFlag) copy.completed = *completedFlag;
    return copy;
}

std::string collectionImportProgressTitle(const std::string& phase) {
    if (phase == "preparing") return "Preparing import";
    if (phase == "uploading") return "Uploading rows";
    if (phase == "queued") return "Rows queued";
    if (phase == "completed") return "Import completed";
    if (phase == "failed") return "Import stopped";
    if (phase == "reading") return "Reading file";
    if (phase == "inspecting") return "Inspecting files";
    if (phase == "validating") return "Validating rows";
    return "Importing rows";
}

double collectionImportProgressFraction(const CollectionImportProgress& progress) {
    if (progress.completed) return 1.0;
    const long long total = std::max<long long>(progress.total, 1);
    const double queued = static_cast<double>(clampCount(progress.queued, total));
    const double processed = static_cast<double>(clampCount(progress.processed, total));
    double fraction = 0;
    switch (groupOf(progress.phase)) {
        case ProgressGroup::Read: fraction = processed / total; break;
        case ProgressGroup::Upload: fraction = queued / total * 0.05; break;
        case ProgressGroup::Import: fraction = 0.05 + processed / total * 0.95; break;
    }
    return std::clamp(fraction, 0.0, 1.0);
}

std::string collectionImportProgressHeadline(const CollectionImportProgress& progress) {
    const long long total = std::max<long long>(progress.total, 1);
    if (progress.completed) {
        return std::to_string(clampCount(progress.processed, total)) + "/" + std::to_string(total);
    }
    const long long percent = std::llround(collectionImportProgressFraction(progress) * 100.0);
    return std::to_string(percent) + "% overall";
}

std::string collectionImportSpeedText(double rowsPerSecond) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, rowsPerSecond < 10 ? "%.1f" : "%.0f", rowsPerSecond);
    return std::string(buffer) + " rows/s";
}

std::vector<CollectionImportProgressMetricValue> collectionImportProgressMetrics(
    const CollectionImportProgress& progress, const CollectionImportProgressMetricLabels& labels) {
    const long long total = std::max<long long>(progress.total, 1);
    const std::string ofTotal = " / " + std::to_string(total);
    std::vector<CollectionImportProgressMetricValue> metrics{
        {labels.queued, std::to_string(clampCount(progress.queued, total)) + ofTotal},
        {labels.processed, std::to_string(clampCount(progress.processed, total)) + ofTotal},
        {labels.imported, std::to_string(progress.imported)},
        {labels.failed, std::to_string(progress.failed)},
        {labels.duplicates, std::to_string(progress.duplicates)},
        {labels.timeTaken, formatCollectionLoadTime(progress.elapsedMilliseconds)},
    };
    if (progress.rowsPerSecond) metrics.push_back({labels.lastSpeed, collectionImportSpeedText(*progress.rowsPerSecond)});
    return metrics;
}

}  // namespace shelvora

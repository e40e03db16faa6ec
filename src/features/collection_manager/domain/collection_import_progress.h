#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/localization/app_language.h"

// The one progress value of the collection import screens (reading, inspecting, validating,
// fixing, uploading and importing) and what its panel shows of it.
namespace shelvora {

struct CollectionImportProgress {
    long long total = 0;
    long long queued = 0;
    long long processed = 0;
    long long imported = 0;
    long long duplicates = 0;
    long long failed = 0;
    std::string phase = "preparing";
    bool completed = false;
    long long elapsedMilliseconds = 0;
    std::optional<double> rowsPerSecond;

    // Every count 0 but `total`, not completed, no time, no speed.
    static CollectionImportProgress start(long long total, std::string phase);
    // A copy with another elapsed time and, when given, another completed flag.
    CollectionImportProgress copyWith(long long elapsed, std::optional<bool> completedFlag = std::nullopt) const;

    bool operator==(const CollectionImportProgress&) const = default;
};

// The panel's fixed title of a phase in the language ("Importing rows" for an unknown one).
std::string collectionImportProgressTitle(const std::string& phase, AppLanguage language = AppLanguage::English);
// How far the bar fills, 0 to 1.
double collectionImportProgressFraction(const CollectionImportProgress& progress);
// The bold value at the end of the headline: "processed/total" when completed, else "<n>% overall".
std::string collectionImportProgressHeadline(const CollectionImportProgress& progress);
// "9.96" -> "10.0 rows/s", "10.4" -> "10 rows/s".
std::string collectionImportSpeedText(double rowsPerSecond);

struct CollectionImportProgressMetricLabels {
    std::string queued;
    std::string processed;
    std::string imported;
    std::string failed;
    std::string duplicates;
    std::string timeTaken;
    std::string lastSpeed;
};

struct CollectionImportProgressMetricValue {
    std::string label;
    std::string value;
};

// The metrics under the bar, in order; the speed only while one is known.
std::vector<CollectionImportProgressMetricValue> collectionImportProgressMetrics(
    const CollectionImportProgress& progress, const CollectionImportProgressMetricLabels& labels);

}  // namespace shelvora

#include "features/collection_manager/domain/collection_import_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string_view>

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

std::string collectionImportProgressTitle(const std::string& phase, AppLanguage language) {
    struct PhaseTitle {
        std::string_view phase, english, bengali, arabic;
    };
    static constexpr PhaseTitle kTitles[] = {
        {"preparing", "Preparing import", "ইমপোর্টের প্রস্তুতি চলছে", "جارٍ تجهيز الاستيراد"},
        {"uploading", "Uploading rows", "সারি আপলোড হচ্ছে", "جارٍ رفع الصفوف"},
        {"queued", "Rows queued", "সারিগুলো অপেক্ষমাণ", "الصفوف في قائمة الانتظار"},
        {"completed", "Import completed", "ইমপোর্ট সম্পন্ন", "اكتمل الاستيراد"},
        {"failed", "Import stopped", "ইমপোর্ট থেমে গেছে", "توقف الاستيراد"},
        {"reading", "Reading file", "ফাইল পড়া হচ্ছে", "جارٍ قراءة الملف"},
        {"inspecting", "Inspecting files", "ফাইল পরীক্ষা করা হচ্ছে", "جارٍ فحص الملفات"},
        {"validating", "Validating rows", "সারি যাচাই করা হচ্ছে", "جارٍ التحقق من الصفوف"},
        {"", "Importing rows", "সারি ইমপোর্ট হচ্ছে", "جارٍ استيراد الصفوف"},
    };
    const PhaseTitle* found = &kTitles[std::size(kTitles) - 1];
    for (const PhaseTitle& title : kTitles) {
        if (title.phase == phase) {
            found = &title;
            break;
        }
    }
    switch (language) {
        case AppLanguage::English: return std::string(found->english);
        case AppLanguage::Bengali: return std::string(found->bengali);
        case AppLanguage::Arabic: break;
    }
    return std::string(found->arabic);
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

#include "features/members/domain/member_import_run_progress.h"

#include <algorithm>

namespace shelvora {

double MemberImportRunProgress::overallRatio() const {
    if (total > 0 && processed >= total) return 1.0;
    if (total <= 0) return 0.0;
    const double upload = std::min(1.0, static_cast<double>(uploadedRows) / static_cast<double>(total));
    const double saved = std::min(1.0, static_cast<double>(processed) / static_cast<double>(total));
    return 0.2 * upload + 0.8 * saved;
}

long long MemberImportRunProgress::remaining() const { return std::max(0LL, total - processed); }

MemberImportRunProgress MemberImportRunProgress::advanced(const Report& report) const {
    MemberImportRunProgress next = *this;
    if (report.processed) next.processed = std::max(processed, std::min(total, *report.processed));
    if (report.success) next.success = std::max(success, *report.success);
    if (report.failed) next.failed = std::max(failed, *report.failed);
    if (report.uploadedRows) next.uploadedRows = std::max(uploadedRows, std::min(total, *report.uploadedRows));
    if (report.phase) next.phase = *report.phase;
    if (report.elapsedMilliseconds) next.elapsedMilliseconds = *report.elapsedMilliseconds;
    return next;
}

std::string formatMemberImportElapsed(long long milliseconds) {
    const long long seconds = milliseconds / 1000;
    const long long minutes = milliseconds / 60000;
    if (minutes < 1) return std::to_string(seconds) + "s";
    const long long rest = seconds - 60 * minutes;
    return std::to_string(minutes) + "m " + (rest < 10 ? "0" : "") + std::to_string(rest) + "s";
}

MemberImportWorkState MemberImportWorkState::of(bool busy, const std::optional<MemberImportRunProgress>& progress) {
    MemberImportWorkState state;
    state.busy = busy;
    if (progress) {
        state.processed = progress->processed;
        state.total = progress->total;
        state.phase = progress->phase;
    }
    return state;
}

}  // namespace shelvora

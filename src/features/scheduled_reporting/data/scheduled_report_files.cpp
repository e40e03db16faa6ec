#include "features/scheduled_reporting/data/scheduled_report_files.h"

#include <algorithm>
#include <system_error>

namespace shelvora {

namespace fs = std::filesystem;

fs::path scheduledReportsFolder(const fs::path& applicationSupport) { return applicationSupport / "scheduled-reports"; }

std::optional<fs::path> pathInsideScheduledReports(const fs::path& folder, std::string_view stored) {
    if (stored.empty() || stored.find('\0') != std::string_view::npos) return std::nullopt;
    const fs::path candidate(stored);
    if (!candidate.is_absolute()) return std::nullopt;
    std::error_code error;
    const fs::path root = fs::weakly_canonical(folder, error);
    if (error) return std::nullopt;
    const fs::path resolved = fs::weakly_canonical(candidate, error);
    if (error) return std::nullopt;
    const fs::path relative = resolved.lexically_relative(root);
    if (relative.empty() || relative == "." || *relative.begin() == "..") return std::nullopt;
    return resolved;
}

bool isScheduledRunFolderName(std::string_view runId) {
    return !runId.empty() && runId.size() <= 64 && std::all_of(runId.begin(), runId.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

}  // namespace shelvora

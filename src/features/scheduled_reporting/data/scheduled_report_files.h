#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shelvora {

// "<application-support>/scheduled-reports": one sub-folder per run, one file per generation.
std::filesystem::path scheduledReportsFolder(const std::filesystem::path& applicationSupport);

// The stored path made absolute and canonical (symbolic links resolved as far as the path exists)
// when it lies strictly inside the folder; none otherwise (an empty path, "..", a link out).
std::optional<std::filesystem::path> pathInsideScheduledReports(const std::filesystem::path& folder,
                                                                std::string_view stored);

// A run id that can name a sub-folder: letters, digits and dashes only.
bool isScheduledRunFolderName(std::string_view runId);

}  // namespace shelvora

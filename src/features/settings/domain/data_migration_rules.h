#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// The rules of the Mode Migration page that need no screen: which cloud address may be used,
// how the category choice grows and shrinks, which libraries map to each other on their own,
// when a transfer may start, the preview's totals, the measured speed and what the run lists show.
namespace shelvora::data_migration {

using Json = nlohmann::ordered_json;

// The address trimmed and without its trailing slashes when it is HTTPS with a host, or plain
// HTTP to this machine ("localhost" or 127.0.0.1, any letter case, any port); nothing otherwise.
std::optional<std::string> normalizedCloudUrl(std::string_view text);

// One category a transfer may move, in the order the page offers them.
struct MigrationCategory {
    std::string_view key;
    std::string_view label;
};
const std::vector<MigrationCategory>& offeredCategories();
// "organization", "members", "collection": what a new page starts with.
std::vector<std::string> initialCategories();
// The selection with the category and everything it needs, in the catalogue's order.
std::vector<std::string> selectCategory(const std::vector<std::string>& selected, const std::string& key);
// The selection without the category and without those that name it as a direct prerequisite
// (one level: a category that needs it only through another stays).
std::vector<std::string> deselectCategory(const std::vector<std::string>& selected, const std::string& key);

// Source library id to destination library id, in the order the sources are listed.
using LibraryMapping = std::vector<std::pair<std::string, std::string>>;
// The destination of each source whose id or name (trimmed, any letter case) matches a
// destination, the first match in destination order; one source and one destination map to
// each other whatever their names.
LibraryMapping obviousMappings(const Json& sources, const Json& destinations);
// The mapping with `source` set to `destination` (kept in place when it was there), or without
// it when the destination is empty.
LibraryMapping withMapping(LibraryMapping mapping, const std::string& source, const std::string& destination);
std::optional<std::string> mappedDestination(const LibraryMapping& mapping, const std::string& source);

// What a start needs: both checks passed, both organizations known, some category chosen, and
// every source library given a destination.
struct MigrationReadiness {
    bool connectionVerified = false;
    bool adminVerified = false;
    bool cloudTenantChosen = false;
    bool localTenantKnown = false;
    std::size_t categories = 0;
    std::size_t sourceLibraries = 0;
    std::size_t mappings = 0;
};
bool migrationReady(const MigrationReadiness& readiness);

// What the preview dialog states of a summary: the records of every table that counts them as
// a whole number, each table's line with its count as the summary gave it, and the non-empty
// warnings.
struct PreviewTotals {
    long long records = 0;
    std::vector<std::pair<std::string, std::string>> tables;  // table, records as given
    std::vector<std::string> warnings;
};
PreviewTotals previewTotals(const Json& summary);

// Records per second since the start (0 before any record or without a start).
double measuredRate(std::optional<std::int64_t> elapsedMilliseconds, long long processed);
// Whole seconds left at that rate (0 while the rate is not above 0 or nothing is left).
long long estimatedSeconds(double rate, long long processed, long long total);
// "Measured speed: 5.0 records/second · Estimated remaining time: 140 seconds".
std::string speedLine(double rate, long long seconds);

// --- Past runs ------------------------------------------------------------------------------

// How many of the history the page lists.
inline constexpr std::size_t kHistoryRowsShown = 10;
// "Standalone to Cloud" or "Cloud to Standalone".
std::string runDirectionText(const Json& run);
// "Processed: 3 · Skipped: 0 · Conflicts: 1 · Failed: 0".
std::string runCountersLine(const Json& run);
// The cloud job id, else the local run id.
std::string runReportId(const Json& run);
// True for "completed" and the statuses that begin with it.
bool runCompleted(const Json& run);
// The outcome of the run's validation when its summary holds a non-empty one.
std::optional<bool> runValidationPassed(const Json& run);

}  // namespace shelvora::data_migration

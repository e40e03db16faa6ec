#include "features/settings/domain/data_migration_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "core/database/data_migration_manifest.h"
#include "core/models/model_value_readers.h"
#include "core/utils/text.h"
#include "features/cloud_backup/data/cloud_backup_url.h"

namespace shelvora::data_migration {
namespace {

using model_values::readText;
using model_values::readWholeNumber;
using model_values::textOf;

bool contains(const std::vector<std::string>& list, const std::string& key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

std::string comparableName(const Json& library) {
    return toLowerUnicode(trimUnicodeSpace(readText(library, "name")));
}

long long counter(const Json& run, std::string_view key) { return readWholeNumber(run, key, 0); }

}  // namespace

std::optional<std::string> normalizedCloudUrl(std::string_view text) {
    std::string address = trim(text);
    while (!address.empty() && address.back() == '/') address.pop_back();
    // curl reads "https:///v1" as the host "v1"; an address without a host is refused here.
    const auto authority = address.find("://");
    if (authority == std::string::npos || authority + 3 >= address.size() || address[authority + 3] == '/') {
        return std::nullopt;
    }
    const auto url = ParsedUrl::parse(address);
    if (!url) return std::nullopt;
    if (url->scheme == "https") return address;
    if (url->scheme == "http" && (url->host == "localhost" || url->host == "127.0.0.1")) return address;
    return std::nullopt;
}

const std::vector<MigrationCategory>& offeredCategories() {
    static const std::vector<MigrationCategory> categories{
        {"organization", "Organization settings"},
        {"staff", "Staff"},
        {"members", "Members"},
        {"collection", "Collection"},
        {"circulation", "Circulation"},
        {"accounts", "Accounts"},
        {"visitors", "Visitors"},
        {"reading_room", "Reading room"},
        {"notifications", "Notifications"},
        {"files", "Files"},
        {"audit", "Audit history"},
    };
    return categories;
}

std::vector<std::string> initialCategories() { return {"organization", "members", "collection"}; }

std::vector<std::string> selectCategory(const std::vector<std::string>& selected, const std::string& key) {
    std::vector<std::string> wanted = selected;
    if (!contains(wanted, key)) wanted.push_back(key);
    return DataMigrationManifest::normalizeCategories(wanted);
}

std::vector<std::string> deselectCategory(const std::vector<std::string>& selected, const std::string& key) {
    const auto& prerequisites = DataMigrationManifest::categoryPrerequisites();
    std::vector<std::string> kept;
    for (const std::string& category : selected) {
        if (category == key) continue;
        const auto needs = prerequisites.find(category);
        if (needs != prerequisites.end() && needs->is_array() &&
            std::find(needs->begin(), needs->end(), Json(key)) != needs->end()) {
            continue;
        }
        kept.push_back(category);
    }
    return kept;
}

LibraryMapping obviousMappings(const Json& sources, const Json& destinations) {
    LibraryMapping mapping;
    if (!sources.is_array() || !destinations.is_array()) return mapping;
    for (const Json& source : sources) {
        const std::string sourceId = readText(source, "id");
        const std::string sourceName = comparableName(source);
        std::optional<std::string> found;
        for (const Json& destination : destinations) {
            if (readText(destination, "id") == sourceId || comparableName(destination) == sourceName) {
                found = readText(destination, "id");
                break;
            }
        }
        if (!found && sources.size() == 1 && destinations.size() == 1) found = readText(destinations.front(), "id");
        if (found) mapping.emplace_back(sourceId, *found);
    }
    return mapping;
}

LibraryMapping withMapping(LibraryMapping mapping, const std::string& source, const std::string& destination) {
    const auto at = std::find_if(mapping.begin(), mapping.end(), [&](const auto& entry) { return entry.first == source; });
    if (destination.empty()) {
        if (at != mapping.end()) mapping.erase(at);
    } else if (at != mapping.end()) {
        at->second = destination;
    } else {
        mapping.emplace_back(source, destination);
    }
    return mapping;
}

std::optional<std::string> mappedDestination(const LibraryMapping& mapping, const std::string& source) {
    for (const auto& [from, to] : mapping) {
        if (from == source) return to;
    }
    return std::nullopt;
}

bool migrationReady(const MigrationReadiness& r) {
    return r.connectionVerified && r.adminVerified && r.cloudTenantChosen && r.localTenantKnown && r.categories > 0 &&
           r.sourceLibraries > 0 && r.mappings == r.sourceLibraries;
}

PreviewTotals previewTotals(const Json& summary) {
    PreviewTotals totals;
    const Json* tables = summary.is_object() && summary.contains("tables") ? &summary["tables"] : nullptr;
    if (tables && tables->is_array()) {
        for (const Json& table : *tables) {
            const Json entry = table.is_object() ? table : Json::object();
            totals.records += readWholeNumber(entry, "records", 0);
            totals.tables.emplace_back(readText(entry, "table"), readText(entry, "records"));
        }
    }
    const Json* warnings = summary.is_object() && summary.contains("warnings") ? &summary["warnings"] : nullptr;
    if (warnings && warnings->is_array()) {
        for (const Json& warning : *warnings) {
            std::string text = textOf(warning);
            if (!text.empty()) totals.warnings.push_back(std::move(text));
        }
    }
    return totals;
}

double measuredRate(std::optional<std::int64_t> elapsedMilliseconds, long long processed) {
    if (!elapsedMilliseconds || processed <= 0) return 0.0;
    const double elapsed = static_cast<double>(*elapsedMilliseconds) / 1000.0;
    return elapsed > 0.0 ? static_cast<double>(processed) / elapsed : 0.0;
}

long long estimatedSeconds(double rate, long long processed, long long total) {
    if (!(rate > 0.0)) return 0;
    const long long left = std::clamp(total - processed, 0LL, std::max(total, 0LL));
    return static_cast<long long>(std::ceil(static_cast<double>(left) / rate));
}

std::string speedLine(double rate, long long seconds) {
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, rate, std::chars_format::fixed, 1);
    return "Measured speed: " + std::string(buffer, written.ptr) +
           " records/second · Estimated remaining time: " + std::to_string(seconds) + " seconds";
}

std::string runDirectionText(const Json& run) {
    return readText(run, "direction") == "standalone_to_cloud" ? "Standalone to Cloud" : "Cloud to Standalone";
}

std::string runCountersLine(const Json& run) {
    return "Processed: " + std::to_string(counter(run, "processed_records")) +
           " · Skipped: " + std::to_string(counter(run, "skipped_records")) +
           " · Conflicts: " + std::to_string(counter(run, "conflict_count")) +
           " · Failed: " + std::to_string(counter(run, "failed_records"));
}

std::string runReportId(const Json& run) {
    const auto remote = model_values::readOptionalText(run, "remote_job_id");
    return remote ? *remote : readText(run, "id");
}

bool runCompleted(const Json& run) { return startsWith(readText(run, "status"), "completed"); }

std::optional<bool> runValidationPassed(const Json& run) {
    const Json* summary = model_values::readObject(run, "summary");
    if (!summary) return std::nullopt;
    const Json* validation = model_values::readObject(*summary, "validation");
    if (!validation || validation->empty()) return std::nullopt;
    const auto passed = validation->find("passed");
    return passed != validation->end() && passed->is_boolean() && passed->get<bool>();
}

}  // namespace shelvora::data_migration

#include "features/cloud_backup/data/portable_archive_path.h"

#include <array>
#include <vector>

#include "core/database/sqlite/backup_snapshot.h"
#include "core/utils/text.h"

namespace shelvora::portable_archive_path {
namespace {

constexpr std::array<std::string_view, 12> kPortableManagedFolders = {
    "branding", "profiles", "cover",   "covers",  "media",   "collections",
    "locations", "import-staging", "attachments", "documents", "reports", "scheduled-reports"};

std::vector<std::string_view> portableSegments(std::string_view name) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = name.find('/', start);
        parts.push_back(name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// "con", "prn", "aux", "nul", "com1".."com9", "lpt1".."lpt9", alone or followed by a point.
bool isPortableDeviceName(std::string_view segment) {
    const std::string lower = toLowerAscii(std::string(segment));
    const std::string stem = lower.substr(0, lower.find('.'));
    if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' &&
           stem[3] <= '9';
}

[[noreturn]] void refusePath(const char* code) { throw PortableBackupException(code); }

}  // namespace

bool isManagedFolder(std::string_view segment) {
    const std::string lower = toLowerAscii(std::string(segment));
    for (const std::string_view folder : kPortableManagedFolders) {
        if (lower == folder) return true;
    }
    return false;
}

std::string safeArchivePath(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos) {
        refusePath("portable_archive_path_invalid");
    }
    const auto parts = portableSegments(name);
    for (const std::string_view part : parts) {
        if (part.empty() || part == "." || part == ".." || part.back() == '.' || part.back() == ' ' ||
            isPortableDeviceName(part)) {
            refusePath("portable_archive_path_invalid");
        }
    }
    if (name == kManifestMember || name == kDatabaseMember) return std::string(name);
    if (parts.size() >= 2 && parts[0] == "assets" && isManagedFolder(parts[1])) return std::string(name);
    refusePath("portable_archive_entry_forbidden");
}

}  // namespace shelvora::portable_archive_path

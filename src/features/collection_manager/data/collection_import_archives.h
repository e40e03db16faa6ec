#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "features/collection_manager/domain/collection_import_columns.h"

// The two ZIP archives of a collection import: cover images, staged as files for the rows that
// name them, and digital files, of which only the names are read.
namespace shelvora {

// Archives are outside input: their directory is checked against these before any entry is read,
// and each entry is read no further than the image limit allows, whatever its header says.
struct CollectionImportArchiveLimits {
    std::uint64_t maxEntries = 20'000;
    std::uint64_t maxTotalBytes = 4ull << 30;  // all entries together, unpacked, as declared
    std::uint64_t maxImageBytes = 3ull << 20;  // 3 MiB is staged, one byte more is skipped
};

// The base names of the archive's file entries (blank names left out). Throws FormatError for an
// archive that cannot be read or holds more entries than allowed.
std::set<std::string> collectionImportZipEntryNames(const std::filesystem::path& archive,
                                                    const CollectionImportArchiveLimits& limits = {});

// Writes the archive's images into "import-staging/collection-covers/<microseconds>" below the
// local data folder and returns base name -> staged path. Entries that are no image, empty or
// larger than the image limit are skipped; a later entry with the same base name replaces an
// earlier one. Throws FormatError for an unreadable archive, one over the entry or total limits
// (before any entry is read), and when the folder or a file cannot be written.
std::map<std::string, std::string> stageCollectionImportCoverImages(const std::filesystem::path& archive,
                                                                    const std::filesystem::path& localDataDirectory,
                                                                    long long nowMicroseconds,
                                                                    const CollectionImportArchiveLimits& limits = {});

}  // namespace shelvora

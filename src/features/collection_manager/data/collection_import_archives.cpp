#include "features/collection_manager/data/collection_import_archives.h"

#include <zip.h>

#include <memory>
#include <system_error>
#include <vector>

#include "core/errors/errors.h"
#include "core/utils/bounded_zip.h"
#include "core/utils/private_files.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using ZipHandle = std::unique_ptr<zip_t, void (*)(zip_t*)>;

constexpr const char* kImportUnreadableArchive = "The ZIP archive could not be read.";

struct ImportArchiveEntry {
    zip_uint64_t index;
    std::string baseName;
    std::uint64_t declaredSize;
};

ZipHandle importZipOpenArchive(const std::filesystem::path& path) {
    int error = 0;
    ZipHandle archive(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error), zip_discard);
    if (!archive) throw FormatError(kImportUnreadableArchive);
    return archive;
}

// The file entries with their declared sizes; the entry count and the declared total are checked
// here, before anything is inflated.
std::vector<ImportArchiveEntry> importZipFileEntries(zip_t* archive, const CollectionImportArchiveLimits& limits) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0) throw FormatError(kImportUnreadableArchive);
    if (static_cast<std::uint64_t>(count) > limits.maxEntries) {
        throw FormatError("The ZIP archive holds too many files (more than " + std::to_string(limits.maxEntries) + ").");
    }
    std::vector<ImportArchiveEntry> entries;
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !stat.name) {
            throw FormatError(kImportUnreadableArchive);
        }
        const std::string_view name = stat.name;
        if (name.empty() || name.back() == '/' || name.back() == '\\') continue;  // a folder
        if (!isZipRegularFile(archive, static_cast<zip_uint64_t>(i))) continue;
        const std::uint64_t size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        total += size;
        if (total > limits.maxTotalBytes) {
            throw FormatError("The ZIP archive is too large to unpack (its files come to more than " +
                              std::to_string(limits.maxTotalBytes >> 20) + " MB).");
        }
        entries.push_back({static_cast<zip_uint64_t>(i), collectionImportBasename(name), size});
    }
    return entries;
}

// The entry's bytes, never more than `limit` + 1 whatever its header says; none when unreadable.
std::optional<std::string> importZipReadBounded(zip_t* archive, zip_uint64_t index, std::uint64_t limit) {
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(archive, index, 0), zip_fclose);
    if (!file) return std::nullopt;
    std::string bytes;
    std::vector<char> chunk(64 * 1024);
    while (bytes.size() <= limit) {
        const std::uint64_t wanted = std::min<std::uint64_t>(chunk.size(), limit + 1 - bytes.size());
        const zip_int64_t count = zip_fread(file.get(), chunk.data(), wanted);
        if (count < 0) return std::nullopt;
        if (count == 0) break;
        bytes.append(chunk.data(), static_cast<std::size_t>(count));
    }
    return bytes;
}

// A base name that stays a plain file name inside the staging folder.
bool importZipIsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

std::set<std::string> collectionImportZipEntryNames(const std::filesystem::path& path,
                                                    const CollectionImportArchiveLimits& limits) {
    ZipHandle archive = importZipOpenArchive(path);
    std::set<std::string> names;
    for (const auto& entry : importZipFileEntries(archive.get(), limits)) {
        if (!entry.baseName.empty()) names.insert(entry.baseName);
    }
    return names;
}

std::map<std::string, std::string> stageCollectionImportCoverImages(const std::filesystem::path& path,
                                                                    const std::filesystem::path& localDataDirectory,
                                                                    long long nowMicroseconds,
                                                                    const CollectionImportArchiveLimits& limits) {
    ZipHandle archive = importZipOpenArchive(path);
    const std::vector<ImportArchiveEntry> entries = importZipFileEntries(archive.get(), limits);

    const std::filesystem::path folder =
        localDataDirectory / "import-staging" / "collection-covers" / std::to_string(nowMicroseconds);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw FormatError("The folder for the cover images could not be created: " + error.message());

    std::map<std::string, std::string> references;
    for (const auto& entry : entries) {
        if (!importZipIsPlainFileName(entry.baseName) || !isCollectionImportImageFile(entry.baseName)) continue;
        if (entry.declaredSize > limits.maxImageBytes) continue;
        const std::optional<std::string> bytes = importZipReadBounded(archive.get(), entry.index, limits.maxImageBytes);
        if (!bytes || bytes->empty() || bytes->size() > limits.maxImageBytes) continue;
        const std::filesystem::path target = folder / entry.baseName;
        try {
            // A scratch copy in a folder of this run alone, made again from the archive after a
            // crash: written owner-only without a disk sync per image (thousands of syncs made
            // staging wait on the disk far longer than it worked).
            appendToOwnerOnlyFile(target, *bytes, true);
        } catch (const std::exception& failure) {
            throw FormatError(std::string("A cover image could not be staged: ") + failure.what());
        }
        references[entry.baseName] = target.string();
    }
    return references;
}

}  // namespace shelvora

#include "core/services/backup_service/backup_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "core/utils/sha256_stream.h"
#include "core/utils/text.h"

namespace shelvora::backup_archive {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kArchiveChunk = 1 << 20;

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

bool archiveEndsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void syncArchiveFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("The backup archive could not be reopened.");
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) throw std::runtime_error("The backup archive could not be flushed to disk.");
}

// Streams the archive once through SHA-256.
std::string archiveFileDigest(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw VerificationFailure("Backup archive verification failed: the archive cannot be read.");
    Sha256Stream digest;
    std::string buffer(kArchiveChunk, '\0');
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize count = in.gcount();
        if (count > 0) digest.update(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    }
    if (in.bad()) throw VerificationFailure("Backup archive verification failed: the archive cannot be read.");
    return digest.hexDigest();
}

// libzip's sentence for the error code of a failed zip_open.
std::string zipOpenErrorText(int code) {
    zip_error_t detail;
    zip_error_init_with_code(&detail, code);
    std::string text = zip_error_strerror(&detail);
    zip_error_fini(&detail);
    return text;
}

[[noreturn]] void archiveFailure(const std::string& detail) {
    throw VerificationFailure("Backup archive verification failed: " + detail);
}

struct ReadBack {
    std::int64_t size = 0;
    std::string sha256;
    std::string content;  // kept only for the manifest
};

// Reads one entry to its end, which makes libzip check its CRC.
ReadBack readEntryBack(zip_t* archive, zip_uint64_t index, const std::string& name, bool keepContent) {
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, index, 0));
    if (!file) archiveFailure(name + " cannot be opened (" + zip_strerror(archive) + ")");
    ReadBack result;
    Sha256Stream digest;
    std::string buffer(kArchiveChunk, '\0');
    while (true) {
        const zip_int64_t count = zip_fread(file.get(), buffer.data(), buffer.size());
        if (count < 0) archiveFailure(name + " is damaged (" + zip_file_strerror(file.get()) + ")");
        if (count == 0) break;
        const std::string_view piece(buffer.data(), static_cast<std::size_t>(count));
        digest.update(piece);
        result.size += count;
        if (keepContent) {
            if (result.content.size() + piece.size() > (16u << 20)) archiveFailure("the manifest is too large");
            result.content.append(piece);
        }
    }
    result.sha256 = digest.hexDigest();
    return result;
}

}  // namespace

bool isSafeEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    }
    return true;
}

namespace {

// "con", "prn", "aux", "nul", "com1".."com9", "lpt1".."lpt9", alone or followed by a point.
bool isDeviceName(std::string_view segment) {
    const std::string lower = toLowerAscii(std::string(segment));
    const std::string stem = lower.substr(0, lower.find('.'));
    if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' &&
           stem[3] <= '9';
}

}  // namespace

bool isPortableMemberName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find_first_of(std::string_view("\\:\0", 3)) != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.back() == '.' || part.back() == ' ' ||
            isDeviceName(part)) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

AssetPathKind assetPathKind(std::string_view relativePath) {
    if (!isPortableMemberName(relativePath) || !isSafeEntryName(relativePath)) return AssetPathKind::Refused;
    const std::string lower = toLowerAscii(std::string(relativePath));
    const std::string first = lower.substr(0, lower.find('/'));
    if (first == ".cloud-backup" || (first == lower && first.starts_with(".backup-"))) {
        return AssetPathKind::InstallationState;
    }
    return AssetPathKind::Carried;
}

std::vector<SourceFile> collectAssetFiles(const fs::path& localDataFolder, const std::string& databaseFileName) {
    std::vector<SourceFile> files;
    const std::string databaseKey = toLowerAscii(databaseFileName);
    for (auto it = fs::recursive_directory_iterator(localDataFolder, fs::directory_options::none);
         it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file(/*no follow*/) || it->is_symlink()) continue;
        const fs::path relative = it->path().lexically_relative(localDataFolder);
        const std::string key = toLowerAscii(relative.generic_string());
        if (key == databaseKey || archiveEndsWith(key, ".sqlite-wal") || archiveEndsWith(key, ".sqlite-shm") ||
            archiveEndsWith(key, ".sqlite-session") || key.starts_with(".backup-")) {
            continue;
        }
        const std::string relativePath = relative.generic_string();
        // Exactly what a restore puts back.
        if (assetPathKind(relativePath) != AssetPathKind::Carried) continue;
        files.push_back({it->path(), relativePath, static_cast<std::int64_t>(it->file_size())});
    }
    return files;
}

PackedEntry describeEntry(std::string name, const fs::path& source) {
    std::ifstream in(source, std::ios::binary);
    if (!in) throw std::runtime_error("The file " + source.filename().string() + " could not be read.");
    PackedEntry entry{std::move(name), source, 0, {}};
    Sha256Stream digest;
    std::string buffer(kArchiveChunk, '\0');
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize count = in.gcount();
        if (count > 0) {
            digest.update(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
            entry.sizeBytes += count;
        }
    }
    if (in.bad()) throw std::runtime_error("The file " + source.filename().string() + " could not be read.");
    entry.sha256 = digest.hexDigest();
    return entry;
}

void writeArchive(const fs::path& target, const std::vector<PackedEntry>& entries, const std::string& manifestJson,
                  const PackingHooks& hooks) {
    int error = 0;
    ZipHandle archive(zip_open(target.c_str(), ZIP_CREATE | ZIP_EXCL, &error));
    if (!archive) throw std::runtime_error("The backup archive could not be created (" + zipOpenErrorText(error) + ").");
    auto addSource = [&](zip_source_t* source, const std::string& name, bool store) {
        if (source == nullptr) throw std::runtime_error("The backup could not read " + name + ".");
        const zip_int64_t index = zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            throw std::runtime_error("The backup could not add " + name + " (" + zip_strerror(archive.get()) + ").");
        }
        if (store) zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    };
    bool manifestAdded = false;
    for (const PackedEntry& entry : entries) {
        if (!isSafeEntryName(entry.name)) throw std::runtime_error("The backup refused an unsafe entry name.");
        addSource(zip_source_file(archive.get(), entry.source.c_str(), 0, entry.sizeBytes), entry.name,
                  entry.name == kDatabaseEntry);
        if (entry.name == kDatabaseEntry && !manifestAdded) {
            addSource(zip_source_buffer(archive.get(), manifestJson.data(), manifestJson.size(), 0), kManifestEntry,
                      false);
            manifestAdded = true;
        }
    }
    if (!manifestAdded) {
        addSource(zip_source_buffer(archive.get(), manifestJson.data(), manifestJson.size(), 0), kManifestEntry, false);
    }
    if (hooks.progress) {
        zip_register_progress_callback_with_state(
            archive.get(), 0.01, [](zip_t*, double done, void* state) { (*static_cast<const std::function<void(double)>*>(state))(done); },
            nullptr, const_cast<std::function<void(double)>*>(&hooks.progress));
    }
    if (hooks.cancelRequested) {
        zip_register_cancel_callback_with_state(
            archive.get(), [](zip_t*, void* state) { return (*static_cast<const std::function<bool()>*>(state))() ? 1 : 0; },
            nullptr, const_cast<std::function<bool()>*>(&hooks.cancelRequested));
    }
    if (zip_close(archive.get()) != 0) {
        const bool cancelled = zip_error_code_zip(zip_get_error(archive.get())) == ZIP_ER_CANCELLED;
        const std::string text = zip_strerror(archive.get());
        archive.reset();  // discards; libzip removes its temporary file
        std::error_code ignored;
        fs::remove(target, ignored);
        if (cancelled) throw PackingCancelled();
        throw std::runtime_error("The backup archive could not be written (" + text + ").");
    }
    (void)archive.release();  // closed
    ::chmod(target.c_str(), 0600);
    syncArchiveFile(target);
}

std::string verifyArchive(const fs::path& file, const std::optional<std::string>& expectedChecksum) {
    std::error_code error;
    const auto size = fs::is_regular_file(file, error) ? fs::file_size(file, error) : 0;
    if (error || size == 0) throw VerificationFailure("Backup archive is missing or empty.");
    const std::string checksum = archiveFileDigest(file);
    if (expectedChecksum && !expectedChecksum->empty() && *expectedChecksum != checksum) {
        throw VerificationFailure("Backup checksum verification failed.");
    }

    int openError = 0;
    ZipHandle archive(zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    if (!archive) archiveFailure(zipOpenErrorText(openError));
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::map<std::string, zip_uint64_t> indexes;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (name == nullptr) archiveFailure(zip_strerror(archive.get()));
        if (!isSafeEntryName(name)) archiveFailure("an entry has an unsafe name");
        if (!indexes.emplace(name, static_cast<zip_uint64_t>(i)).second) archiveFailure("an entry name repeats");
    }
    if (!indexes.contains(kManifestEntry) || !indexes.contains(kDatabaseEntry)) {
        throw VerificationFailure("Backup does not contain the required manifest and database.");
    }

    const ReadBack manifestEntry = readEntryBack(archive.get(), indexes.at(kManifestEntry), kManifestEntry, true);
    const auto manifest = nlohmann::json::parse(manifestEntry.content, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object()) archiveFailure("the manifest is not readable");
    // Archives of older builds list no entries: each entry is still read back in full (CRC).
    std::map<std::string, std::pair<std::int64_t, std::string>> expected;
    if (const auto listed = manifest.find("entries"); listed != manifest.end()) {
        if (!listed->is_array()) archiveFailure("the manifest's entry list is not readable");
        for (const auto& item : *listed) {
            if (!item.is_object() || !item.contains("name") || !item["name"].is_string() ||
                !item.contains("size") || !item["size"].is_number_integer() || !item.contains("sha256") ||
                !item["sha256"].is_string()) {
                archiveFailure("the manifest's entry list is not readable");
            }
            expected[item["name"].get<std::string>()] = {item["size"].get<std::int64_t>(),
                                                         item["sha256"].get<std::string>()};
        }
        for (const auto& [name, index] : indexes) {
            if (name != kManifestEntry && !expected.contains(name)) archiveFailure(name + " is not in the manifest");
        }
        for (const auto& [name, digest] : expected) {
            if (!indexes.contains(name)) archiveFailure(name + " is missing");
        }
    }
    for (const auto& [name, index] : indexes) {
        if (name == kManifestEntry) continue;
        const ReadBack entry = readEntryBack(archive.get(), index, name, false);
        if (const auto found = expected.find(name); found != expected.end()) {
            if (found->second.first != entry.size || found->second.second != entry.sha256) {
                archiveFailure(name + " does not match the manifest");
            }
        }
    }
    return checksum;
}

}  // namespace shelvora::backup_archive

#include "core/utils/bounded_zip.h"

#include <zip.h>

#include <sys/stat.h>

#include <array>
#include <memory>
#include <system_error>

namespace shelvora {

bool isZipRegularFile(zip* archive, std::uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    if (system != ZIP_OPSYS_UNIX) return true;
    // Permission bits alone (no file type) are written by some tools for plain files.
    const auto type = static_cast<mode_t>(attributes >> 16) & S_IFMT;
    return type == 0 || type == S_IFREG;
}

BoundedZip::BoundedZip(std::string_view bytes, BoundedZipLimits limits) : _limits(limits) {
    if (bytes.size() > _limits.maxArchiveBytes) {
        throw BoundedZipError("The archive is larger than " + std::to_string(_limits.maxArchiveBytes) + " bytes.");
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source) _archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!_archive) {
        const std::string reason = zip_error_strerror(&error);
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        throw BoundedZipError("The file is not a readable ZIP archive (" + reason + ").");
    }
    zip_error_fini(&error);
    checkEntryCount();
}

BoundedZip::BoundedZip(const std::filesystem::path& file, BoundedZipLimits limits) : _limits(limits) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) throw BoundedZipError("The archive is not a readable file.");
    const auto size = std::filesystem::file_size(file, error);
    if (error) throw BoundedZipError("The archive's size could not be read.");
    if (size > _limits.maxArchiveBytes) {
        throw BoundedZipError("The archive is larger than " + std::to_string(_limits.maxArchiveBytes) + " bytes.");
    }
    int openError = 0;
    _archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &openError);
    if (!_archive) throw BoundedZipError("The file is not a readable ZIP archive.");
    checkEntryCount();
}

BoundedZip::~BoundedZip() {
    if (_archive) zip_discard(_archive);
}

void BoundedZip::checkEntryCount() {
    const zip_int64_t count = zip_get_num_entries(_archive, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > _limits.maxEntries) {
        zip_discard(_archive);
        _archive = nullptr;
        throw BoundedZipError(count < 0 ? "The archive's entries could not be listed."
                                        : "The archive holds more than " + std::to_string(_limits.maxEntries) +
                                              " entries.");
    }
}

bool BoundedZip::isUnsafeName(std::string_view name) {
    return name.find("..") != std::string_view::npos || name.starts_with('/') || name.starts_with('\\') ||
           (name.size() > 1 && name[1] == ':');
}

std::vector<BoundedZipEntry> BoundedZip::files(const std::function<bool(const BoundedZipEntry&)>& wanted) {
    std::vector<BoundedZipEntry> entries;
    std::uint64_t unpacked = 0;
    const zip_int64_t count = zip_get_num_entries(_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(_archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !stat.name) {
            throw BoundedZipError("An entry of the archive could not be read.");
        }
        BoundedZipEntry entry{static_cast<std::uint64_t>(i), stat.name, (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0};
        for (char& c : entry.name) {
            if (c == '\\') c = '/';
        }
        if (entry.name.empty() || entry.name.back() == '/') continue;  // a folder
        if (!isZipRegularFile(_archive, entry.index)) continue;
        if (!wanted(entry)) continue;
        if (entry.size > _limits.maxEntryBytes) {
            throw BoundedZipError("The entry " + entry.name + " is larger than " + std::to_string(_limits.maxEntryBytes) +
                                  " bytes.");
        }
        unpacked += entry.size;
        if (unpacked > _limits.maxUnpackedBytes) {
            throw BoundedZipError("The entries unpack to more than " + std::to_string(_limits.maxUnpackedBytes) +
                                  " bytes.");
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string BoundedZip::read(const BoundedZipEntry& entry) {
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(_archive, entry.index, 0), zip_fclose);
    if (!file) throw BoundedZipError("The entry " + entry.name + " could not be opened.");
    std::string bytes;
    std::array<char, 64 * 1024> chunk{};
    zip_int64_t count = 0;
    while ((count = zip_fread(file.get(), chunk.data(), chunk.size())) > 0) {
        bytes.append(chunk.data(), static_cast<std::size_t>(count));
        if (bytes.size() > _limits.maxEntryBytes) {
            throw BoundedZipError("The entry " + entry.name + " is larger than " + std::to_string(_limits.maxEntryBytes) +
                                  " bytes.");
        }
    }
    if (count < 0) throw BoundedZipError("The entry " + entry.name + " is damaged.");
    return bytes;
}

}  // namespace shelvora

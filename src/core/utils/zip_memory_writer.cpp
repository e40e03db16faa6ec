#include "core/utils/zip_memory_writer.h"

#include <zip.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace shelvora {

std::string writeZipInMemory(const std::vector<ZipMemoryEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) throw std::runtime_error(zip_error_strerror(&error));
    std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> output(buffer, zip_source_free);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error(zip_error_strerror(&error));
    zip_source_keep(buffer);  // the bytes are read from it after the archive is closed

    constexpr zip_uint32_t kRegularFile0644 = (0100644u) << 16;
    for (const auto& entry : entries) {
        zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        const zip_int64_t index = source ? zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        const auto at = static_cast<zip_uint64_t>(index);
        if (index < 0 ||
            zip_set_file_compression(archive, at, entry.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0 ||
            zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, kRegularFile0644) != 0) {
            const std::string reason = zip_strerror(archive);
            if (source && index < 0) zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error(reason);
        }
    }
    if (zip_close(archive) != 0) {
        const std::string reason = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error(reason);
    }

    if (zip_source_open(buffer) != 0) throw std::runtime_error(zip_error_strerror(zip_source_error(buffer)));
    std::string bytes;
    std::array<char, 16 * 1024> chunk{};
    zip_int64_t count = 0;
    while ((count = zip_source_read(buffer, chunk.data(), chunk.size())) > 0) {
        bytes.append(chunk.data(), static_cast<std::size_t>(count));
    }
    zip_source_close(buffer);
    if (count < 0) throw std::runtime_error(zip_error_strerror(zip_source_error(buffer)));
    return bytes;
}

}  // namespace shelvora

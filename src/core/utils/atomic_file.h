#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shelvora {

enum class FilePermissions { Default, OwnerOnly };

// Writes to "<file>.tmp-<random>", flushes it to disk and renames it over the target, so a
// crash leaves either the old or the new content, never a half-written or missing file.
// Throws std::system_error with the errno on failure (the target is then untouched).
void writeFileAtomically(const std::filesystem::path& file, std::string_view content,
                         FilePermissions permissions = FilePermissions::Default);

// The same written in parts: the bytes go to "<file>.tmp-<random>" as they are appended, and
// commit() flushes them and renames the file over the target. Ended without commit() (a failure or
// a cancel), the temporary file is removed and the target left as it was. Throws std::system_error
// with the errno on failure.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::filesystem::path& file, FilePermissions permissions = FilePermissions::Default);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void append(std::string_view bytes);
    void commit();

private:
    void discard() noexcept;

    std::filesystem::path _file;
    std::filesystem::path _temporary;
    int _fd = -1;
};

// The whole file as bytes, or nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);
// The same for a file of at most `maxBytes`; nothing for a larger one, which is read only up to
// one chunk past the cap (a file that grows meanwhile is refused too).
std::optional<std::string> readFileUpTo(const std::filesystem::path& file, std::uintmax_t maxBytes);

}  // namespace shelvora

#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Reading and removing files whose paths come from stored rows or callers: only regular files, only
// inside the folder they belong to, never more bytes than the cap.
namespace shelvora::guarded_files {

// The canonical form of `path` when it lies strictly below `folder` (both resolved, links
// included); nothing otherwise.
std::optional<std::filesystem::path> canonicalInside(const std::filesystem::path& folder,
                                                     const std::filesystem::path& path);

enum class ReadRefusal { Missing, NotRegular, TooLarge, Unreadable };

struct ReadResult {
    std::optional<std::string> bytes;
    ReadRefusal refusal = ReadRefusal::Missing;
};

// The bytes of a regular file of at most `maxBytes`. A device, FIFO or socket is refused without
// blocking, a final link is refused unless `followLinks`, and at most `maxBytes` + 1 bytes are read
// whatever the file claims its size is.
ReadResult readRegularFile(const std::filesystem::path& path, std::size_t maxBytes, bool followLinks = false);

// A stored picture's bytes: only a regular file whose resolved path lies below `folder`, at most
// `maxBytes`; nothing for anything else.
std::optional<std::string> readStoredFile(const std::filesystem::path& folder, const std::filesystem::path& path,
                                          std::size_t maxBytes);

// Whether the bytes begin like a PNG, JPEG, GIF, WebP or BMP picture.
bool hasImageHeader(std::string_view bytes);

}  // namespace shelvora::guarded_files

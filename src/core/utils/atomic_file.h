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

// The whole file as bytes, or nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);
// The same for a file of at most `maxBytes`; nothing for a larger one, which is read only up to
// one chunk past the cap (a file that grows meanwhile is refused too).
std::optional<std::string> readFileUpTo(const std::filesystem::path& file, std::uintmax_t maxBytes);

}  // namespace shelvora

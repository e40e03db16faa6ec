#pragma once

#include <filesystem>
#include <string_view>

namespace shelvora {

// Files that hold personal data (the database and its companions, the support log, config.json,
// key files) are readable by their owner only.

// Creates the file empty with mode 0600 when it does not exist yet. The database engine gives its
// "-wal" and "-shm" companions the mode of the database file, so creating that file first keeps
// them owner-only too.
void createOwnerOnlyFileIfMissing(const std::filesystem::path& file);

// Sets mode 0600 on the file when it exists and this account owns it (files of older builds).
void restrictFileToOwner(const std::filesystem::path& file);

// Writes `text` at the end of the file (or in place of its content when `truncate`), creating
// it owner-only and making an existing file owner-only. Throws std::runtime_error on failure.
void appendToOwnerOnlyFile(const std::filesystem::path& file, std::string_view text, bool truncate = false);

}  // namespace shelvora

#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>

// Failures that come from a disk with no room left, whoever raised them: the store's engine
// (SQLITE_FULL), a file write (ENOSPC) or a library that kept the errno. Screens tell these apart
// from other technical failures, since the librarian can act on them.
namespace shelvora {

bool isDiskFull(const std::exception& error);
bool isDiskFull(const std::exception_ptr& failure);

// Whether the disk holding `path` (or its nearest existing parent) has less than `bytes` free.
// False when that cannot be told.
bool hasLessFreeSpaceThan(const std::filesystem::path& path, std::uintmax_t bytes);

// Whether two paths (or their nearest existing parents) lie on one file system. False when that
// cannot be told.
bool onSameDisk(const std::filesystem::path& a, const std::filesystem::path& b);

// What screens show for a save refused by a full disk.
inline constexpr const char* kDatabaseDiskFullText =
    "The disk holding the library database is full. Free some space, then try again.";

}  // namespace shelvora

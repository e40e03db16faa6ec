#include "core/services/storage_failure.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string_view>
#include <system_error>

#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
namespace fs = std::filesystem;
namespace {

// The path itself, else the closest parent that exists (a folder a run has yet to make).
fs::path existingAncestor(const fs::path& path) {
    std::error_code error;
    fs::path at = path;
    while (!at.empty() && !fs::exists(at, error)) {
        const fs::path parent = at.parent_path();
        if (parent == at) break;
        at = parent;
    }
    return at;
}

}  // namespace

bool isDiskFull(const std::exception& error) {
    if (const auto* engine = dynamic_cast<const sqlite::SqliteError*>(&error)) {
        // A function such as sqlcipher_export reports the engine's failure with its text only.
        return engine->code() == SQLITE_FULL || (engine->extendedCode() & 0xff) == SQLITE_FULL ||
               std::string_view(engine->what()).find(sqlite3_errstr(SQLITE_FULL)) != std::string_view::npos;
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        return system->code() == std::errc::no_space_on_device ||
               (system->code().category() == std::system_category() && system->code().value() == ENOSPC);
    }
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception& inner) {
        return isDiskFull(inner);
    } catch (...) {
    }
    return false;
}

bool isDiskFull(const std::exception_ptr& failure) {
    if (!failure) return false;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return isDiskFull(error);
    } catch (...) {
        return false;
    }
}

bool hasLessFreeSpaceThan(const fs::path& path, std::uintmax_t bytes) {
    std::error_code error;
    const fs::space_info space = fs::space(existingAncestor(path), error);
    return !error && space.available < bytes;
}

bool onSameDisk(const fs::path& a, const fs::path& b) {
    struct stat first {};
    struct stat second {};
    if (::stat(existingAncestor(a).c_str(), &first) != 0 || ::stat(existingAncestor(b).c_str(), &second) != 0) {
        return false;
    }
    return first.st_dev == second.st_dev;
}

}  // namespace shelvora

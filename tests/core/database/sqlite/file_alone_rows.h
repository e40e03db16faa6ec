#pragma once

#include <filesystem>
#include <string>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::testing {

// The rows of `table` that the database file holds without its log: counted in a copy of the file
// alone (the log stays beside the original), keyed with `key`. Tells what a checkpoint has made
// durable from what is still only in the log.
inline long long rowsInTheFileAlone(const std::filesystem::path& file, const std::filesystem::path& copy,
                                    const std::string& key, const std::string& table) {
    std::filesystem::copy_file(file, copy);
    auto db = sqlite::Connection::open(copy, sqlite::Connection::OpenMode::ReadWrite);
    db.key(key);
    return db.queryValue("SELECT COUNT(*) FROM " + table)->toJson().get<long long>();
}

}  // namespace shelvora::testing

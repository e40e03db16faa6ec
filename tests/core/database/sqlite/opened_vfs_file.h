#pragma once

#include <sqlcipher/sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace shelvora::testing {

// A file opened through a file system of the engine's, as the engine opens its own.
class OpenedFile {
public:
    OpenedFile(sqlite3_vfs* vfs, const char* name, int flags) : _storage(vfs->szOsFile / 8 + 1) {
        _rc = vfs->xOpen(vfs, name, file(), flags, nullptr);
    }
    ~OpenedFile() {
        if (file()->pMethods != nullptr) file()->pMethods->xClose(file());
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    int rc() const { return _rc; }
    sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(_storage.data()); }
    int read(std::string& out, int amount, sqlite3_int64 offset) {
        out.assign(static_cast<std::size_t>(amount), '?');
        return file()->pMethods->xRead(file(), out.data(), amount, offset);
    }
    int write(const std::string& bytes, sqlite3_int64 offset) {
        return file()->pMethods->xWrite(file(), bytes.data(), static_cast<int>(bytes.size()), offset);
    }
    sqlite3_int64 size() {
        sqlite3_int64 size = -1;
        EXPECT_EQ(file()->pMethods->xFileSize(file(), &size), SQLITE_OK);
        return size;
    }

private:
    std::vector<std::uint64_t> _storage;
    int _rc = SQLITE_ERROR;
};

}  // namespace shelvora::testing

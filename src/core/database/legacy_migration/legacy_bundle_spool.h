#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/database/legacy_migration/legacy_migration_models.h"

namespace shelvora::legacy_migration {

// Long lists of bundle rows kept in private files, one compact JSON row a line, so that converting
// a million items holds a few thousand rows of each list in memory rather than all of them. The
// files live in a folder of their own (0700, files 0600) inside the run's working folder and are
// removed with the spool.
class LegacyBundleSpool {
public:
    static constexpr std::size_t kDefaultRowsInMemory = 4096;

    // Throws std::runtime_error when the folder cannot be made.
    explicit LegacyBundleSpool(const std::filesystem::path& parent, std::size_t rowsInMemory = kDefaultRowsInMemory);
    ~LegacyBundleSpool();
    LegacyBundleSpool(const LegacyBundleSpool&) = delete;
    LegacyBundleSpool& operator=(const LegacyBundleSpool&) = delete;

    // How many rows a list holds in memory before they move to its file.
    std::size_t rowsInMemory() const { return _rowsInMemory; }
    const std::filesystem::path& folder() const { return _folder; }

    // Appends the rows of a JSON list, in order.
    void append(const std::string& list, const Json& rows);
    // Appends one row.
    void appendRow(const std::string& list, const Json& row);
    std::int64_t count(const std::string& list) const;
    // Each spooled row of the list in order.
    void forEach(const std::string& list, const std::function<void(const Json&)>& visit) const;
    // The JSON text of each spooled row of the list in order, one line without its line break:
    // for a reader that takes the values it needs from the text without the parsed row. The visit
    // returns false for a line that does not read as JSON (cut or changed since): the read fails.
    void forEachLine(const std::string& list, const std::function<bool(std::string_view)>& visit) const;
    // Keeps the rows the test accepts, in order.
    void retain(const std::string& list, const std::function<bool(const Json&)>& keep);
    void drop(const std::string& list);

private:
    struct File {
        std::filesystem::path path;
        std::FILE* out = nullptr;
        std::int64_t rows = 0;
    };

    File& fileOf(const std::string& list);
    static std::FILE* createPrivate(const std::filesystem::path& path);
    static void write(File& file, const std::string& line);
    void writeRow(File& file, const Json& row);

    std::filesystem::path _folder;
    std::size_t _rowsInMemory;
    std::map<std::string, File> _files;
    int _nextFile = 0;
    std::string _line;
};

}  // namespace shelvora::legacy_migration

#include "core/database/legacy_migration/legacy_bundle_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "core/database/legacy_migration/legacy_json_writer.h"

namespace shelvora::legacy_migration {

namespace {

std::runtime_error spoolError() {
    return std::runtime_error("The migration could not keep its prepared records in the working folder.");
}

// Each list's file writes through a buffer of this size: with the default few kilobytes a large
// run makes a system call every few rows. About twenty lists are open at once.
constexpr std::size_t kSpoolWriteBuffer = 256 * 1024;

}  // namespace

LegacyBundleSpool::LegacyBundleSpool(const std::filesystem::path& parent, std::size_t rowsInMemory)
    : _rowsInMemory(rowsInMemory < 1 ? 1 : rowsInMemory) {
    std::string pattern = (parent / "bundle-spool-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder 0700 under a name nobody else can have taken.
    if (!::mkdtemp(buffer.data())) throw spoolError();
    _folder = buffer.data();
}

LegacyBundleSpool::~LegacyBundleSpool() {
    for (auto& [list, file] : _files) {
        if (file.out) std::fclose(file.out);
    }
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
}

std::FILE* LegacyBundleSpool::createPrivate(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw spoolError();
    std::FILE* out = ::fdopen(fd, "wb");
    if (!out) {
        ::close(fd);
        throw spoolError();
    }
    // A buffer the stream cannot have leaves it with its own; the rows are the same either way.
    std::setvbuf(out, nullptr, _IOFBF, kSpoolWriteBuffer);
    return out;
}

LegacyBundleSpool::File& LegacyBundleSpool::fileOf(const std::string& list) {
    auto found = _files.find(list);
    if (found != _files.end()) return found->second;
    File file;
    file.path = _folder / ("list-" + std::to_string(_nextFile++) + ".jsonl");
    file.out = createPrivate(file.path);
    return _files.emplace(list, std::move(file)).first->second;
}

void LegacyBundleSpool::write(File& file, const std::string& line) {
    if (std::fwrite(line.data(), 1, line.size(), file.out) != line.size() || std::fputc('\n', file.out) == EOF) {
        throw spoolError();
    }
    ++file.rows;
}

void LegacyBundleSpool::writeRow(File& file, const Json& row) {
    // JSON text escapes line breaks, so one row is always one line. One buffer serves every row:
    // a fresh string per row costs more in allocation than the writing itself.
    _line.clear();
    appendLegacyJson(_line, row);
    write(file, _line);
}

void LegacyBundleSpool::append(const std::string& list, const Json& rows) {
    File& file = fileOf(list);
    for (const auto& row : rows) writeRow(file, row);
}

void LegacyBundleSpool::appendRow(const std::string& list, const Json& row) { writeRow(fileOf(list), row); }

std::int64_t LegacyBundleSpool::count(const std::string& list) const {
    const auto found = _files.find(list);
    return found == _files.end() ? 0 : found->second.rows;
}

void LegacyBundleSpool::forEachLine(const std::string& list, const std::function<bool(std::string_view)>& visit) const {
    const auto found = _files.find(list);
    if (found == _files.end()) return;
    if (std::fflush(found->second.out) != 0) throw spoolError();
    std::ifstream in(found->second.path, std::ios::binary);
    if (!in) throw spoolError();
    std::string line;
    std::int64_t read = 0;
    while (read < found->second.rows && std::getline(in, line)) {
        // Every line was written whole; one that does not read was cut or changed since.
        if (!visit(line)) throw spoolError();
        ++read;
    }
    if (read != found->second.rows) throw spoolError();
}

void LegacyBundleSpool::forEach(const std::string& list, const std::function<void(const Json&)>& visit) const {
    forEachLine(list, [&](std::string_view line) {
        const Json row = Json::parse(line, nullptr, false);
        if (row.is_discarded()) return false;
        visit(row);
        return true;
    });
}

void LegacyBundleSpool::retain(const std::string& list, const std::function<bool(const Json&)>& keep) {
    const auto found = _files.find(list);
    if (found == _files.end()) return;
    File kept;
    kept.path = _folder / ("list-" + std::to_string(_nextFile++) + ".jsonl");
    kept.out = createPrivate(kept.path);
    try {
        forEach(list, [&](const Json& row) {
            if (keep(row)) write(kept, legacyJsonText(row));
        });
    } catch (...) {
        std::fclose(kept.out);
        std::filesystem::remove(kept.path);
        throw;
    }
    drop(list);
    _files.emplace(list, std::move(kept));
}

void LegacyBundleSpool::drop(const std::string& list) {
    const auto found = _files.find(list);
    if (found == _files.end()) return;
    if (found->second.out) std::fclose(found->second.out);
    std::error_code ignored;
    std::filesystem::remove(found->second.path, ignored);
    _files.erase(found);
}

}  // namespace shelvora::legacy_migration

#include "core/database/sqlite/text_index_structure.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

namespace {

// The record's row in the data table, and the mark after its cookie that a segment carries five
// more fields (origins, tombstone pages and entries, its entries).
constexpr std::int64_t kTextIndexStructureRowid = 10;
constexpr unsigned char kTextIndexStructureSecondForm[] = {0xff, 0x00, 0x00, 0x01};

// Reads the engine's variable-length integers (big-endian groups of seven bits; a ninth byte
// gives all eight).
class TextIndexRecordReader {
public:
    explicit TextIndexRecordReader(const std::string& bytes) : _bytes(bytes) {}

    std::uint64_t next() {
        std::uint64_t value = 0;
        for (int i = 0; i < 9; ++i) {
            if (_at >= _bytes.size()) throw SqliteError(SQLITE_CORRUPT, SQLITE_CORRUPT, "The search index's structure record is cut short.");
            const auto byte = static_cast<unsigned char>(_bytes[_at++]);
            if (i == 8) return (value << 8) | byte;
            value = (value << 7) | (byte & 0x7f);
            if ((byte & 0x80) == 0) return value;
        }
        return value;
    }
    void skip(std::size_t count) { _at += count; }
    bool startsWithAt(const unsigned char* mark, std::size_t count) const {
        if (_at + count > _bytes.size()) return false;
        for (std::size_t i = 0; i < count; ++i) {
            if (static_cast<unsigned char>(_bytes[_at + i]) != mark[i]) return false;
        }
        return true;
    }

private:
    const std::string& _bytes;
    std::size_t _at = 0;
};

}  // namespace

long long TextIndexStructure::segments() const {
    long long total = 0;
    for (const auto& level : levels) total += static_cast<long long>(level.segments.size());
    return total;
}

int TextIndexStructure::levelToMerge(int minimum) const {
    int best = -1;
    long long most = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const auto& level = levels[i];
        if (level.merging > 0) {
            if (level.merging > most) {
                most = level.merging;
                best = static_cast<int>(i);
            }
            break;
        }
        if (static_cast<long long>(level.segments.size()) > most) {
            most = static_cast<long long>(level.segments.size());
            best = static_cast<int>(i);
        }
    }
    if (best < 0) return -1;
    return most >= minimum || levels[static_cast<std::size_t>(best)].merging > 0 ? best : -1;
}

long long TextIndexStructure::inputPages(int level) const {
    long long pages = 0;
    for (const auto& segment : inputSegments(level)) pages += segment.pages();
    return pages;
}

std::vector<TextIndexSegment> TextIndexStructure::inputSegments(int level) const {
    if (level < 0 || static_cast<std::size_t>(level) >= levels.size()) return {};
    const auto& chosen = levels[static_cast<std::size_t>(level)];
    const std::size_t taken = chosen.merging > 0 ? static_cast<std::size_t>(chosen.merging) : chosen.segments.size();
    return {chosen.segments.begin(),
            chosen.segments.begin() + static_cast<std::ptrdiff_t>(std::min(taken, chosen.segments.size()))};
}

// The engine numbers a leaf's row by its segment above 37 bits (a doclist-index flag and a height
// of 5 bits below it, zero for a leaf) and its page in the lowest 31.
long long textIndexLeafRowid(long long segmentId, long long page) { return (segmentId << 37) + page; }

TextIndexStructure readTextIndexStructure(Connection& db, std::string_view table) {
    TextIndexStructure structure;
    const std::string data = std::string(table) + "_data";
    if (!db.tableExists(data)) return structure;
    const auto block = db.queryValue("SELECT block FROM " + quoteIdentifier(data) + " WHERE id = ?", {kTextIndexStructureRowid});
    if (!block) return structure;
    const auto* bytes = std::get_if<Blob>(&block->storage());
    if (bytes == nullptr) return structure;
    TextIndexRecordReader reader(bytes->bytes);
    reader.skip(4);  // the cookie
    const bool secondForm = reader.startsWithAt(kTextIndexStructureSecondForm, sizeof kTextIndexStructureSecondForm);
    if (secondForm) reader.skip(sizeof kTextIndexStructureSecondForm);
    const auto levels = reader.next();
    reader.next();  // segments in all
    reader.next();  // the write counter
    if (levels > 64) throw SqliteError(SQLITE_CORRUPT, SQLITE_CORRUPT, "The search index's structure record names too many levels.");
    structure.levels.resize(levels);
    for (auto& level : structure.levels) {
        level.merging = static_cast<int>(reader.next());
        const auto count = reader.next();
        if (count > 2000) throw SqliteError(SQLITE_CORRUPT, SQLITE_CORRUPT, "The search index's structure record names too many segments.");
        for (std::uint64_t s = 0; s < count; ++s) {
            const auto id = reader.next();
            if (id > 0xffff) throw SqliteError(SQLITE_CORRUPT, SQLITE_CORRUPT, "The search index's structure record names a segment out of range.");
            const auto first = static_cast<long long>(reader.next());
            const auto last = static_cast<long long>(reader.next());
            if (secondForm) {
                for (int field = 0; field < 5; ++field) reader.next();
            }
            // A segment a merge under way has emptied keeps first and last at zero.
            const bool holdsPages = first > 0 && last >= first;
            level.segments.push_back({static_cast<long long>(id), holdsPages ? first : 0, holdsPages ? last : 0});
        }
    }
    return structure;
}

}  // namespace shelvora::sqlite

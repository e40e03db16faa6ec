#include "core/database/sqlite/modules/collection_items/bulk_import_support.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <string_view>

namespace shelvora::collection {

std::string questionMarks(std::size_t n) {
    std::string marks;
    marks.reserve(n * 3);
    for (std::size_t i = 0; i < n; ++i) marks += i == 0 ? "?" : ", ?";
    return marks;
}

void forEachValueGroup(const std::vector<std::string>& values, std::size_t groupSize,
                       const std::function<void(const std::string& marks, const sqlite::Params& group)>& read) {
    for (std::size_t start = 0; start < values.size(); start += groupSize) {
        const std::size_t end = std::min(values.size(), start + groupSize);
        sqlite::Params group;
        group.reserve(end - start);
        for (std::size_t i = start; i < end; ++i) group.emplace_back(values[i]);
        read(questionMarks(end - start), group);
    }
}

void keepGreatestId(std::map<std::string, std::string>& map, const std::string& key, const std::string& id) {
    auto [it, inserted] = map.try_emplace(key, id);
    if (!inserted && it->second < id) it->second = id;
}

namespace {

// Rows one insert carries at most. A statement has a fixed cost (its statement journal, which
// keeps a copy of every page it changes, its start and its end); rows inserted together share it.
constexpr std::size_t kRowsPerInsert = 64;
// Bound values one insert carries at most: the engine's smallest limit of any build.
constexpr std::size_t kValuesPerInsert = 999;

// A one-row "INSERT ... VALUES (...)" whose row ends the statement and whose values are bound by
// marks of one kind: plain "?" or numbered "?N" (numbered from 1 up to the row's parameter count).
struct SingleRowInsert {
    std::string_view head;  // up to and with " VALUES "
    std::string_view row;   // "(...)"
    bool numbered = false;
};

std::optional<SingleRowInsert> singleRowInsert(std::string_view sql, std::size_t parameters) {
    if (!sql.starts_with("INSERT ") || sql.back() != ')') return std::nullopt;
    const std::size_t at = sql.rfind(" VALUES (");
    if (at == std::string_view::npos) return std::nullopt;
    SingleRowInsert shape{sql.substr(0, at + 8), sql.substr(at + 8)};
    if (shape.head.find('?') != std::string_view::npos || shape.head.find('\'') != std::string_view::npos) {
        return std::nullopt;
    }
    int depth = 0;
    bool quoted = false, plain = false, numbered = false;
    std::size_t highest = 0;
    for (std::size_t i = 0; i < shape.row.size(); ++i) {
        const char c = shape.row[i];
        if (c == '\'') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // The row's own parenthesis closes only at the end: no second row, nothing after it.
            if (--depth == 0 && i + 1 != shape.row.size()) return std::nullopt;
        } else if (c == '?') {
            std::size_t number = 0, end = i + 1;
            while (end < shape.row.size() && std::isdigit(static_cast<unsigned char>(shape.row[end]))) {
                number = number * 10 + static_cast<std::size_t>(shape.row[end++] - '0');
            }
            if (end == i + 1) plain = true;
            else numbered = true, highest = std::max(highest, number);
        } else if (c == '"' || c == '-' || c == '/' || c == ':' || c == '@' || c == '$') {
            // Quoted names, comments and named parameters are left as written.
            return std::nullopt;
        } else if ((c == 'S' || c == 's') && shape.row.size() - i >= 6) {
            // With triggers the engine works out every row's values before it inserts the first:
            // a value that reads a table would not see the rows inserted before it.
            std::string word(shape.row.substr(i, 6));
            for (char& letter : word) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
            if (word == "SELECT") return std::nullopt;
        }
    }
    if (quoted || depth != 0 || (plain && numbered)) return std::nullopt;
    if (numbered && highest != parameters) return std::nullopt;
    shape.numbered = numbered;
    return shape;
}

// The row of the statement's `index`-th value set (from 0): numbered marks move up by the
// parameters of the sets before it.
void appendRow(std::string& text, const SingleRowInsert& shape, std::size_t index, std::size_t parameters) {
    if (!shape.numbered || index == 0) {
        text += shape.row;
        return;
    }
    bool quoted = false;
    for (std::size_t i = 0; i < shape.row.size(); ++i) {
        const char c = shape.row[i];
        text += c;
        if (c == '\'') quoted = !quoted;
        if (quoted || c != '?') continue;
        std::size_t number = 0;
        while (i + 1 < shape.row.size() && std::isdigit(static_cast<unsigned char>(shape.row[i + 1]))) {
            number = number * 10 + static_cast<std::size_t>(shape.row[++i] - '0');
        }
        text += std::to_string(number + index * parameters);
    }
}

// How many of `left` same inserts of `parameters` values each the next statement takes: full
// statements first, then the rest in halves, so that an import prepares only a few distinct
// texts per insert.
std::size_t nextInsertSize(std::size_t left, std::size_t parameters) {
    const std::size_t byValues = kValuesPerInsert / std::max<std::size_t>(1, parameters);
    const std::size_t most = std::max<std::size_t>(1, std::min(kRowsPerInsert, byValues));
    if (left >= most) return most;
    std::size_t size = 1;
    while (size * 2 <= left) size *= 2;
    return size;
}

}  // namespace

void QueuedWrites::add(std::string sql, sqlite::Params params) { _writes.emplace_back(std::move(sql), std::move(params)); }

void QueuedWrites::append(QueuedWrites&& other) {
    for (auto& write : other._writes) _writes.push_back(std::move(write));
    other._writes.clear();
}

void QueuedWrites::commit(sqlite::Connection& db) {
    if (_writes.empty()) return;
    const sqlite::StatementCacheScope statements(db);
    // A run of the same one-row insert goes as multi-row inserts: the engine inserts their rows
    // one after another, each with its triggers, as the single statements would.
    std::size_t next = 0;
    while (next < _writes.size()) {
        const std::string& sql = _writes[next].first;
        const std::size_t parameters = _writes[next].second.size();
        std::size_t run = 1;
        const auto shape = singleRowInsert(sql, parameters);
        if (shape) {
            while (next + run < _writes.size() && _writes[next + run].first == sql &&
                   _writes[next + run].second.size() == parameters) {
                ++run;
            }
        }
        for (std::size_t left = run; left > 0;) {
            const std::size_t size = nextInsertSize(left, parameters);
            if (size == 1) {
                db.execute(_writes[next].first, _writes[next].second);
            } else {
                std::string text(shape->head);
                sqlite::Params values;
                values.reserve(size * parameters);
                for (std::size_t i = 0; i < size; ++i) {
                    if (i > 0) text += ", ";
                    appendRow(text, *shape, i, parameters);
                    auto& params = _writes[next + i].second;
                    std::move(params.begin(), params.end(), std::back_inserter(values));
                }
                db.execute(text, values);
            }
            next += size;
            left -= size;
        }
    }
    _writes.clear();
}

void StepTimings::add(const char* name, std::chrono::steady_clock::time_point start) {
    const long long elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    Json& entry = _timing[name];
    entry = (entry.is_number_integer() ? entry.get<long long>() : 0) + elapsed;
}

}  // namespace shelvora::collection

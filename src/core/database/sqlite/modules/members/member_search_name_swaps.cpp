#include "core/database/sqlite/modules/members/member_search_name_swaps.h"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>
#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/modules/members/member_list_query.h"
#include "core/database/sqlite/modules/members/member_search_index.h"
#include "core/database/sqlite/modules/members/member_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::members {

namespace {

// The tables whose names a member's text copies, by note kind.
constexpr std::pair<const char*, const char*> kRenamedTables[] = {{"member_type", "member_types"},
                                                                   {"membership_plan", "membership_plans"}};

std::string cellText(const sqlite::Row& row, const char* key) { return textAt(row, key).value_or(""); }

// Where `part` first stands in `text` with a blank or an end on each side.
std::size_t wordsAt(std::string_view text, std::string_view part) {
    if (part.empty()) return std::string_view::npos;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        const std::size_t end = at + part.size();
        if ((at == 0 || text[at - 1] == ' ') && (end == text.size() || text[end] == ' ')) return at;
    }
    return std::string_view::npos;
}

std::string_view valueText(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text == nullptr ? std::string_view() : std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

// The swaps of the statement, decoded at its first row and kept for the rest (they are bound once).
class StatementSwaps {
public:
    StatementSwaps(sqlite3_context* context, sqlite3_value* encoded)
        : _context(context), _kept(static_cast<MemberSearchNameSwaps*>(sqlite3_get_auxdata(context, 0))) {
        if (_kept != nullptr) return;
        _decoded = std::make_unique<MemberSearchNameSwaps>(MemberSearchNameSwaps::decoded(valueText(encoded)));
        _kept = _decoded.get();
    }
    ~StatementSwaps() {
        if (!_decoded) return;
        sqlite3_set_auxdata(_context, 0, _decoded.release(),
                            [](void* swaps) { delete static_cast<MemberSearchNameSwaps*>(swaps); });
    }
    StatementSwaps(const StatementSwaps&) = delete;
    StatementSwaps& operator=(const StatementSwaps&) = delete;
    const MemberSearchNameSwaps& operator*() const { return *_kept; }

private:
    sqlite3_context* _context;
    MemberSearchNameSwaps* _kept;
    std::unique_ptr<MemberSearchNameSwaps> _decoded;
};

void memberSearchTextNow(sqlite3_context* context, int, sqlite3_value** arguments) {
    const StatementSwaps swaps(context, arguments[0]);
    std::string text;
    if (sqlite3_value_type(arguments[1]) != SQLITE_TEXT || !(*swaps).swapInto(valueText(arguments[1]), text)) {
        sqlite3_result_value(context, arguments[1]);
        return;
    }
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void memberSearchTextHas(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[1]) == SQLITE_NULL || sqlite3_value_type(arguments[2]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const StatementSwaps swaps(context, arguments[0]);
    const std::string_view part = valueText(arguments[2]);
    const std::string_view stored = valueText(arguments[1]);
    // One buffer per thread: a walk of many texts makes no allocation per text.
    thread_local std::string swapped;
    const bool held = (*swaps).swapInto(stored, swapped);
    const std::string_view text = held ? std::string_view(swapped) : stored;
    sqlite3_result_int(context, text.find(part) != std::string_view::npos ? 1 : 0);
}

constexpr const char* kFunctionName = "member_search_text_now";

}  // namespace

MemberSearchNameSwaps MemberSearchNameSwaps::pending(sqlite::Connection& db, const std::string& organization) {
    MemberSearchNameSwaps swaps;
    if (!db.tableExists("member_search_renames")) return swaps;
    for (const auto& [kind, table] : kRenamedTables) {
        if (!db.tableExists(table)) continue;
        const auto notes = db.query(std::string("SELECT r.old_name, r.old_code, t.name, t.code FROM member_search_renames "
                                                "r JOIN ") +
                                        table +
                                        " t ON t.id = r.ref_id WHERE r.kind = ? AND r.tenant_id = ? AND (r.old_name IS "
                                        "NOT NULL OR r.old_code IS NOT NULL)",
                                    {std::string(kind), organization});
        for (const auto& note : notes) {
            std::string held = joinMemberSearchPieces({cellText(note, "old_name"), cellText(note, "old_code")});
            std::string now = joinMemberSearchPieces({cellText(note, "name"), cellText(note, "code")});
            if (!held.empty() && held != now) swaps._swaps.emplace_back(std::move(held), std::move(now));
        }
    }
    return swaps;
}

bool MemberSearchNameSwaps::inRenamedNames(std::string_view word) const {
    for (const auto& [held, now] : _swaps) {
        if (now.find(word) != std::string::npos) return true;
    }
    return false;
}

std::string MemberSearchNameSwaps::textNow(std::string_view stored) const {
    std::string text;
    return swapInto(stored, text) ? text : std::string(stored);
}

bool MemberSearchNameSwaps::swapInto(std::string_view stored, std::string& text) const {
    bool swapped = false;
    for (const auto& [held, now] : _swaps) {
        const std::size_t at = wordsAt(swapped ? std::string_view(text) : stored, held);
        if (at == std::string::npos) continue;
        if (!swapped) text.assign(stored);
        swapped = true;
        if (!now.empty()) {
            text.replace(at, held.size(), now);
            continue;
        }
        // No names now: the blank before them (or after, at the start) goes too.
        const std::size_t from = at > 0 ? at - 1 : at;
        const std::size_t size = held.size() + (at > 0 || held.size() < text.size() ? 1 : 0);
        text.erase(from, std::min(size, text.size() - from));
    }
    return swapped;
}

std::string MemberSearchNameSwaps::encoded() const {
    nlohmann::json text = nlohmann::json::array();
    for (const auto& [held, now] : _swaps) text.push_back({held, now});
    return text.dump();
}

MemberSearchNameSwaps MemberSearchNameSwaps::decoded(std::string_view text) {
    MemberSearchNameSwaps swaps;
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_array()) return swaps;
    for (const auto& pair : parsed) {
        if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string()) {
            swaps._swaps.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
        }
    }
    return swaps;
}

void ensureMemberSearchTextFunction(sqlite::Connection& db) {
    // Registering a function again would expire every statement the connection has prepared.
    static char registered = 0;
    if (sqlite3_get_clientdata(db.handle(), kFunctionName) != nullptr) return;
    sqlite3_create_function_v2(db.handle(), kFunctionName, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               memberSearchTextNow, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db.handle(), "member_search_text_has", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               memberSearchTextHas, nullptr, nullptr, nullptr);
    sqlite3_set_clientdata(db.handle(), kFunctionName, &registered, nullptr);
}

void searchThroughNameSwaps(MemberScope& scope, const MemberListFilters& filters, MemberSearchNameSwaps& kept) {
    if (memberSearchNeedle(filters.search).empty() || !normalizedMemberSearchField(filters.searchField).empty()) return;
    kept = MemberSearchNameSwaps::pending(scope.db, scope.organization);
    if (kept.empty()) return;
    ensureMemberSearchTextFunction(scope.db);
    scope.nameSwaps = &kept;
}

}  // namespace shelvora::members

#include "core/database/sqlite/modules/members/member_search_name_swaps.h"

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

void memberSearchTextNow(sqlite3_context* context, int, sqlite3_value** arguments) {
    // The swaps are bound once per statement: decoded at its first row, kept for the rest.
    auto* kept = static_cast<MemberSearchNameSwaps*>(sqlite3_get_auxdata(context, 0));
    std::unique_ptr<MemberSearchNameSwaps> decoded;
    if (kept == nullptr) {
        decoded = std::make_unique<MemberSearchNameSwaps>(MemberSearchNameSwaps::decoded(valueText(arguments[0])));
        kept = decoded.get();
    }
    if (sqlite3_value_type(arguments[1]) != SQLITE_TEXT || !kept->holdsOldNames(valueText(arguments[1]))) {
        sqlite3_result_value(context, arguments[1]);
    } else {
        const std::string text = kept->textNow(valueText(arguments[1]));
        sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    if (decoded) {
        sqlite3_set_auxdata(context, 0, decoded.release(),
                            [](void* swaps) { delete static_cast<MemberSearchNameSwaps*>(swaps); });
    }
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

bool MemberSearchNameSwaps::holdsOldNames(std::string_view stored) const {
    for (const auto& [held, now] : _swaps) {
        if (wordsAt(stored, held) != std::string_view::npos) return true;
    }
    return false;
}

std::string MemberSearchNameSwaps::textNow(std::string_view stored) const {
    std::string text(stored);
    for (const auto& [held, now] : _swaps) {
        const std::size_t at = wordsAt(text, held);
        if (at == std::string::npos) continue;
        if (!now.empty()) {
            text.replace(at, held.size(), now);
            continue;
        }
        // No names now: the blank before them (or after, at the start) goes too.
        const std::size_t from = at > 0 ? at - 1 : at;
        const std::size_t size = held.size() + (at > 0 || held.size() < text.size() ? 1 : 0);
        text.erase(from, std::min(size, text.size() - from));
    }
    return text;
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

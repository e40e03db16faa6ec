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

// The tables whose names a member's text copies, and the note kind of each.
struct NamedRows {
    const char* kind;
    const char* table;
};
constexpr NamedRows kTypeRows{"member_type", "member_types"};
constexpr NamedRows kPlanRows{"membership_plan", "membership_plans"};

std::string cellText(const sqlite::Row& row, const char* key) { return textAt(row, key).value_or(""); }

std::string_view valueText(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text == nullptr ? std::string_view() : std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

// The function's arguments: the swaps, the stored text, the type and plan ids, then the member's
// own columns (kMemberSearchColumns, in order).
constexpr int kOwnArgumentsFrom = 4;
constexpr int kArguments = kOwnArgumentsFrom + static_cast<int>(std::size(kMemberSearchColumns));

void memberSearchTextNow(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[1]) != SQLITE_TEXT) {
        sqlite3_result_value(context, arguments[1]);
        return;
    }
    // The swaps are bound once per statement: decoded at its first row, kept for the rest.
    auto* kept = static_cast<MemberSearchNameSwaps*>(sqlite3_get_auxdata(context, 0));
    std::unique_ptr<MemberSearchNameSwaps> decoded;
    if (kept == nullptr) {
        decoded = std::make_unique<MemberSearchNameSwaps>(MemberSearchNameSwaps::decoded(valueText(arguments[0])));
        kept = decoded.get();
    }
    std::vector<std::string> own;
    own.reserve(std::size(kMemberSearchColumns));
    for (int i = kOwnArgumentsFrom; i < kArguments; ++i) own.emplace_back(valueText(arguments[i]));
    const std::string text = kept->textNow(std::string(valueText(arguments[1])), joinMemberSearchPieces(own),
                                           std::string(valueText(arguments[2])), std::string(valueText(arguments[3])));
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (decoded) {
        sqlite3_set_auxdata(context, 0, decoded.release(),
                            [](void* swaps) { delete static_cast<MemberSearchNameSwaps*>(swaps); });
    }
}

constexpr const char* kFunctionName = "member_search_text_now";

}  // namespace

std::optional<std::string> memberTextWithNames(const std::optional<std::string>& stored, const std::string& ownText,
                                               const std::string& typeHeld, const std::string& typeNow,
                                               const std::string& planHeld, const std::string& planNow) {
    if (!stored) return std::nullopt;
    const std::string before = joinMemberSearchPieces({ownText, typeHeld, planHeld});
    const std::string after = joinMemberSearchPieces({ownText, typeNow, planNow});
    const auto startsWith = [&](const std::string& head) {
        return stored->compare(0, head.size(), head) == 0 && (stored->size() == head.size() || (*stored)[head.size()] == ' ');
    };
    if (!before.empty() && startsWith(before)) return after + stored->substr(before.size());
    if (!after.empty() && startsWith(after)) return *stored;
    return std::nullopt;
}

MemberSearchNameSwaps MemberSearchNameSwaps::pending(sqlite::Connection& db, const std::string& organization) {
    MemberSearchNameSwaps swaps;
    if (!db.tableExists("member_search_renames")) return swaps;
    const auto notes = db.query(
        "SELECT kind, ref_id, old_name, old_code FROM member_search_renames WHERE tenant_id = ? AND (old_name IS NOT "
        "NULL OR old_code IS NOT NULL)",
        {organization});
    if (notes.empty()) return swaps;
    // The organization's types and plans are a few rows each.
    for (const auto& [rows, names] : {std::pair{kTypeRows, &swaps._types}, std::pair{kPlanRows, &swaps._plans}}) {
        if (!db.tableExists(rows.table)) continue;
        for (const auto& row :
             db.query(std::string("SELECT id, name, code FROM ") + rows.table + " WHERE tenant_id = ?", {organization})) {
            (*names)[cellText(row, "id")].now = joinMemberSearchPieces({cellText(row, "name"), cellText(row, "code")});
        }
    }
    for (const auto& note : notes) {
        auto& names = cellText(note, "kind") == kTypeRows.kind ? swaps._types : swaps._plans;
        const auto row = names.find(cellText(note, "ref_id"));
        if (row == names.end()) continue;
        const std::string held = joinMemberSearchPieces({cellText(note, "old_name"), cellText(note, "old_code")});
        if (held == row->second.now) continue;
        row->second.held = held;
        swaps._held.push_back(held);
    }
    return swaps;
}

bool MemberSearchNameSwaps::inRenamedNames(std::string_view word) const {
    for (const auto* names : {&_types, &_plans}) {
        for (const auto& [id, row] : *names) {
            if (row.held && row.now.find(word) != std::string::npos) return true;
        }
    }
    return false;
}

std::string MemberSearchNameSwaps::textNow(const std::string& stored, const std::string& ownText,
                                           const std::string& typeId, const std::string& planId) const {
    const auto type = _types.find(typeId);
    const auto plan = _plans.find(planId);
    const bool typeRenamed = type != _types.end() && type->second.held;
    const bool planRenamed = plan != _plans.end() && plan->second.held;
    if (!typeRenamed && !planRenamed) return stored;
    const std::string typeNow = type == _types.end() ? std::string() : type->second.now;
    const std::string planNow = plan == _plans.end() ? std::string() : plan->second.now;
    return memberTextWithNames(stored, ownText, typeRenamed ? *type->second.held : typeNow, typeNow,
                               planRenamed ? *plan->second.held : planNow, planNow)
        .value_or(stored);
}

std::string MemberSearchNameSwaps::encoded() const {
    nlohmann::json text = nlohmann::json::object();
    for (const auto& [key, names] : {std::pair{"t", &_types}, std::pair{"p", &_plans}}) {
        nlohmann::json rows = nlohmann::json::object();
        for (const auto& [id, row] : *names) {
            rows[id] = row.held ? nlohmann::json::array({row.now, *row.held}) : nlohmann::json::array({row.now});
        }
        text[key] = std::move(rows);
    }
    return text.dump();
}

MemberSearchNameSwaps MemberSearchNameSwaps::decoded(std::string_view text) {
    MemberSearchNameSwaps swaps;
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_object()) return swaps;
    for (const auto& [key, names] : {std::pair{"t", &swaps._types}, std::pair{"p", &swaps._plans}}) {
        const auto rows = parsed.find(key);
        if (rows == parsed.end() || !rows->is_object()) continue;
        for (const auto& [id, row] : rows->items()) {
            if (!row.is_array() || row.empty() || !row[0].is_string()) continue;
            Names entry{row[0].get<std::string>(), std::nullopt};
            if (row.size() > 1 && row[1].is_string()) {
                entry.held = row[1].get<std::string>();
                swaps._held.push_back(*entry.held);
            }
            (*names)[id] = std::move(entry);
        }
    }
    return swaps;
}

void ensureMemberSearchTextFunction(sqlite::Connection& db) {
    // Registering a function again would expire every statement the connection has prepared.
    static char registered = 0;
    if (sqlite3_get_clientdata(db.handle(), kFunctionName) != nullptr) return;
    sqlite3_create_function_v2(db.handle(), kFunctionName, kArguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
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

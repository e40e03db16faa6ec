#include "core/database/sqlite/modules/members/member_caseless_sort.h"

#include <algorithm>
#include <variant>

#include "core/utils/text.h"

namespace shelvora::members {

std::optional<MemberCaselessSortColumn> memberCaselessSortColumn(sqlite::Connection& db, std::string_view sortKey) {
    const std::string key = trim(sortKey);
    if (key == "full_name" || key == "phone") {
        // A name is never missing (the column is NOT NULL), and a walk for one would read every row.
        const std::string held = "m." + key + " COLLATE NOCASE";
        return MemberCaselessSortColumn{held, held + " = ''", key == "full_name" ? "" : held + " IS NULL"};
    }
    if (key == "membership_expiry_date") {
        // Dates are written as digits and "-", which NOCASE compares as they are; values brought by
        // a data migration or a remap are not bound to that form, so the page checks what it reads.
        const std::string held = "m." + key;
        return MemberCaselessSortColumn{held, held + " = ''", held + " IS NULL", true};
    }
    if (key != "library_card_number" && key != "email") return std::nullopt;
    // An engine built with ICU folds every letter in LOWER, and its order would not be NOCASE's.
    const auto asciiOnly = db.queryValue("SELECT LOWER('\xC3\x84') = '\xC3\x84'");
    if (!asciiOnly || asciiOnly->toJson() != 1) return std::nullopt;
    return MemberCaselessSortColumn{"LOWER(m." + key + ")", "m." + key + " = ''", "m." + key + " IS NULL"};
}

// Whether a walk of a binary index in the page's direction (ties in the creation order) meets,
// among its first `reach` values, one holding a byte from "A" to "z" (the ASCII letters and the six
// signs between the two cases). Without one, the walk's order is the caseless order. Ascending:
// every value past the reach is at least as large once its capitals are folded, since folding only
// raises a byte. Descending: a value below the last one reached stays below it folded, since where
// the two first differ a capital folds to at most "z", under the last value's byte there.
bool memberPageReachesLetters(sqlite::Connection& db, const MemberCaselessSortColumn& sorted, const MemberSql& where,
                              std::string_view direction, long long reach) {
    const std::string& e = sorted.expression;
    MemberSql check{"SELECT 1 FROM (SELECT " + e + " AS sort_value FROM members m ", {}};
    appendMemberSql(check, where);
    check.text += " AND " + e + " > '' ORDER BY " + e + std::string(direction) +
                  ", m.created_at ASC, m.id ASC LIMIT ?) WHERE sort_value GLOB '*[A-z]*' LIMIT 1";
    check.args.emplace_back(reach);
    return db.queryOne(check.text, check.args).has_value();
}

// The distinct values a walk of a binary index downward meets before the members holding them
// cover `reach`, largest first, one index step each (a value shared by many members, as an imported
// batch's expiry is, is then read in the creation order from its first entry rather than sorted
// whole). Nothing when one holds a byte from "A" to "z" (see memberPageReachesLetters) or is no text.
std::optional<std::vector<std::string>> memberPageValuesDownward(sqlite::Connection& db,
                                                                 const MemberCaselessSortColumn& sorted,
                                                                 const MemberSql& where, long long reach) {
    const std::string& e = sorted.expression;
    const auto nextBelow = [&](const std::optional<std::string>& above) {
        MemberSql next{"SELECT " + e + " FROM members m ", {}};
        appendMemberSql(next, where);
        next.text += " AND " + e + (above ? " < ?" : " > ''") + " ORDER BY " + e + " DESC LIMIT 1";
        if (above) next.args.emplace_back(*above);
        return db.queryValue(next.text, next.args);
    };
    std::vector<std::string> values;
    long long covered = 0;
    for (auto next = nextBelow(std::nullopt); next && !next->isNull() && covered < reach;) {
        const auto* value = std::get_if<std::string>(&next->storage());
        if (!value || value->empty()) return std::nullopt;
        if (std::any_of(value->begin(), value->end(), [](char c) { return c >= 'A' && c <= 'z'; })) return std::nullopt;
        MemberSql holders{"SELECT COUNT(*) FROM (SELECT 1 FROM members m ", {}};
        appendMemberSql(holders, where);
        holders.text += " AND " + e + " = ? LIMIT ?)";
        holders.args.emplace_back(*value);
        holders.args.emplace_back(reach - covered);
        const auto holding = db.queryValue(holders.text, holders.args);
        if (!holding || !std::holds_alternative<std::int64_t>(holding->storage())) return std::nullopt;
        covered += std::get<std::int64_t>(holding->storage());
        values.push_back(*value);
        next = nextBelow(values.back());
    }
    return values;
}

}  // namespace shelvora::members

#include "core/database/sqlite/modules/members/member_sort_groups.h"

#include <algorithm>
#include <tuple>
#include <variant>

namespace shelvora::members {

namespace {

// More distinct ids than this are sorted as a whole list (each group costs one read per page).
constexpr std::size_t kMostSortGroups = 64;

// The engine's NOCASE folds ASCII letters only.
std::string foldedAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

std::string_view memberSortGroupColumn(std::string_view sortKey) {
    if (sortKey == "member_type") return "member_type_id";
    if (sortKey == "membership_plan") return "membership_plan_id";
    if (sortKey == "status") return "status";
    return {};
}

std::optional<std::vector<MemberSortGroup>> memberSortGroups(sqlite::Connection& db, const std::string& organization,
                                                             std::string_view sortKey, bool sortAsc) {
    const std::string column(memberSortGroupColumn(sortKey));
    if (column.empty()) return std::nullopt;
    // A type or plan sorts by the name of its row; a status by itself.
    const std::string names = sortKey == "member_type" ? "member_types" : sortKey == "membership_plan" ? "membership_plans" : "";
    // The distinct ids, one step of the (organization, id, ...) index each.
    std::vector<sqlite::Value> ids;
    if (db.queryOne("SELECT 1 FROM members WHERE tenant_id = ? AND " + column + " IS NULL LIMIT 1", {organization})) {
        ids.emplace_back(nullptr);
    }
    auto next = db.queryValue("SELECT " + column + " FROM members WHERE tenant_id = ? AND " + column +
                                  " IS NOT NULL ORDER BY " + column + " LIMIT 1",
                              {organization});
    while (next && !next->isNull()) {
        ids.push_back(*next);
        if (ids.size() > kMostSortGroups) return std::nullopt;
        next = db.queryValue("SELECT " + column + " FROM members WHERE tenant_id = ? AND " + column + " > ? ORDER BY " +
                                 column + " LIMIT 1",
                             {organization, *next});
    }
    // Sort keys as the list's ORDER BY has them: a missing name last, then a blank one, then the
    // names without regard to ASCII letter case.
    using Key = std::tuple<bool, bool, std::string>;
    std::vector<std::pair<Key, sqlite::Value>> keyed;
    for (auto& id : ids) {
        std::optional<sqlite::Value> name;
        if (names.empty()) {
            name = id;
        } else if (!id.isNull()) {
            name = db.queryValue("SELECT name FROM " + names + " WHERE id = ?", {id});
        }
        if (!name || name->isNull()) {
            keyed.push_back({{true, false, {}}, std::move(id)});
            continue;
        }
        const auto* text = std::get_if<std::string>(&name->storage());
        if (!text) return std::nullopt;
        keyed.push_back({{false, text->empty(), foldedAscii(*text)}, std::move(id)});
    }
    const auto before = [&](const Key& a, const Key& b) {
        if (std::get<0>(a) != std::get<0>(b)) return !std::get<0>(a);
        if (std::get<1>(a) != std::get<1>(b)) return !std::get<1>(a);
        if (std::get<0>(a)) return false;
        return sortAsc ? std::get<2>(a) < std::get<2>(b) : std::get<2>(b) < std::get<2>(a);
    };
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) { return before(a.first, b.first); });
    std::vector<MemberSortGroup> groups;
    int rank = 0;
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        if (i > 0 && before(keyed[i - 1].first, keyed[i].first)) ++rank;
        groups.push_back({std::move(keyed[i].second), rank});
    }
    return groups;
}

}  // namespace shelvora::members

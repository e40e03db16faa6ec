#include "core/database/sqlite/modules/members/member_library_sort.h"

#include <algorithm>
#include <map>
#include <variant>

#include "core/database/sqlite/modules/members/member_values.h"

namespace shelvora::members {

namespace {

// More libraries than this among the organization's links, and the list is sorted as a whole.
constexpr std::size_t kMostLibraries = 64;
// The members of the libraries other than the large one are read as a list up to this many links
// (each costs its member row and links); a second library past it is a second large one.
constexpr long long kMostListedLinks = 1024;

constexpr const char* kLinksByLibrary = "member_libraries INDEXED BY idx_member_libraries_tenant_library_member";

std::optional<std::string> textOf(const std::optional<sqlite::Value>& value) {
    if (!value) return std::nullopt;
    const auto* text = std::get_if<std::string>(&value->storage());
    if (!text) return std::nullopt;
    return *text;
}

long long countOf(sqlite::Connection& db, std::string_view sql, const sqlite::Params& args) {
    const auto value = db.queryValue(sql, args);
    if (!value || !std::holds_alternative<std::int64_t>(value->storage())) return 0;
    return std::get<std::int64_t>(value->storage());
}

// The library ids of the organization's links, one index step each; nothing past the few.
std::optional<std::vector<std::string>> linkedLibraries(sqlite::Connection& db, const std::string& organization) {
    std::vector<std::string> libraries;
    auto next = db.queryValue(std::string("SELECT library_id FROM ") + kLinksByLibrary +
                                  " WHERE tenant_id = ? AND library_id IS NOT NULL ORDER BY library_id LIMIT 1",
                              {organization});
    while (next && !next->isNull()) {
        const auto id = textOf(next);
        if (!id || libraries.size() == kMostLibraries) return std::nullopt;
        libraries.push_back(*id);
        next = db.queryValue(std::string("SELECT library_id FROM ") + kLinksByLibrary +
                                 " WHERE tenant_id = ? AND library_id > ? ORDER BY library_id LIMIT 1",
                             {organization, *id});
    }
    return libraries;
}

long long linksUpTo(sqlite::Connection& db, const std::string& organization, const std::string& library, long long most) {
    return countOf(db,
                   std::string("SELECT COUNT(*) FROM (SELECT 1 FROM ") + kLinksByLibrary +
                       " WHERE tenant_id = ? AND library_id = ? LIMIT ?)",
                   {organization, library, most});
}

// A sort text as the list orders it, and whether it is one of the blank texts listed last.
struct SortText {
    std::string lowered;
    bool blank = false;
};

std::optional<SortText> sortTextOf(const sqlite::Row& row) {
    const auto lowered = row.find("sort_text");
    const auto blank = row.find("blank");
    if (lowered == row.end() || !lowered->is_string() || blank == row.end() || !blank->is_number_integer()) {
        return std::nullopt;
    }
    return SortText{lowered->get<std::string>(), blank->get<long long>() != 0};
}

}  // namespace

std::string memberLibrariesSortText() {
    return "TRIM(COALESCE((SELECT GROUP_CONCAT(sorted_l.name, ', ') FROM (SELECT l.name AS name FROM member_libraries ml "
           "INNER JOIN libraries l ON l.id = ml.library_id WHERE ml.member_id = m.id ORDER BY l.name COLLATE NOCASE) "
           "sorted_l), ''))";
}

std::optional<std::vector<std::string>> memberPageIdsByLibraries(sqlite::Connection& db,
                                                                 const std::string& organization, bool sortAsc,
                                                                 long long offset, long long limit) {
    offset = std::max(0LL, offset);
    if (limit < 1) return std::nullopt;
    const long long reach = offset + limit;
    const auto libraries = linkedLibraries(db, organization);
    if (!libraries) return std::nullopt;
    std::optional<std::string> large;
    std::vector<std::string> small;
    long long listedLinks = 0;
    for (const auto& library : *libraries) {
        const long long links = linksUpTo(db, organization, library, kMostListedLinks + 1);
        if (links > kMostListedLinks) {
            if (large) return std::nullopt;
            large = library;
        } else {
            small.push_back(library);
            listedLinks += links;
        }
    }
    if (listedLinks > kMostListedLinks) return std::nullopt;

    // The small libraries' members with their texts, each text's members in the creation order.
    const std::string text = memberLibrariesSortText();
    std::map<std::string, std::vector<std::string>> listed;
    long long listedMembers = 0;
    if (!small.empty()) {
        sqlite::Params args{organization};
        args.insert(args.end(), small.begin(), small.end());
        args.emplace_back(organization);
        const auto rows = db.query(
            "SELECT id, LOWER(t) AS sort_text, t IN ('', '-') AS blank FROM (SELECT m.id AS id, m.created_at AS c, " +
                text + " AS t FROM (SELECT DISTINCT ml.member_id FROM member_libraries ml INDEXED BY "
                "idx_member_libraries_tenant_library_member WHERE ml.tenant_id = ? AND ml.library_id IN (" + placeholders(small.size()) +
                ")) listed CROSS JOIN members m ON m.id = listed.member_id WHERE +m.tenant_id = ?) ORDER BY c, id",
            args);
        for (const auto& row : rows) {
            const auto sorted = sortTextOf(row);
            if (!sorted || !row["id"].is_string()) return std::nullopt;
            ++listedMembers;
            if (!sorted->blank) listed[sorted->lowered].push_back(row["id"].get<std::string>());
        }
    }

    // The large library's text: its members with no other library hold it, and the walk of the
    // creation order finds them (and any listed member whose libraries' names come to the same, so
    // the list's own members of that text are not taken).
    std::optional<std::string> largeText;
    if (large) {
        const auto row = db.queryOne("SELECT LOWER(t) AS sort_text, t IN ('', '-') AS blank FROM (SELECT TRIM(COALESCE(("
                                     "SELECT GROUP_CONCAT(sorted_l.name, ', ') FROM (SELECT l.name AS name FROM libraries "
                                     "l WHERE l.id = ? ORDER BY l.name COLLATE NOCASE) sorted_l), '')) AS t)",
                                     {*large});
        const auto sorted = row ? sortTextOf(*row) : std::nullopt;
        if (!sorted || sorted->blank) return std::nullopt;
        largeText = sorted->lowered;
        // Those members number at least its links less the listed members: enough for the page,
        // or its walk could pass every member.
        const long long needed = listedMembers + reach;
        if (needed > kMostListedLinks && linksUpTo(db, organization, *large, needed) < needed) return std::nullopt;
        listed.try_emplace(*largeText);
    }

    std::vector<std::string> ids;
    const auto take = [&](const std::string& sortText, std::vector<std::string>& members) {
        if (largeText && sortText == *largeText) {
            const auto rows = db.query("SELECT m.id AS id FROM members m INDEXED BY idx_members_tenant_created_search "
                                       "WHERE m.tenant_id = ? AND LOWER(" + text +
                                           ") = ? ORDER BY m.created_at ASC, m.id ASC LIMIT ?",
                                       {organization, sortText, reach - static_cast<long long>(ids.size())});
            for (const auto& row : rows) ids.push_back(row["id"].get<std::string>());
            return;
        }
        for (auto& id : members) {
            if (static_cast<long long>(ids.size()) == reach) return;
            ids.push_back(std::move(id));
        }
    };
    if (sortAsc) {
        for (auto& [sortText, members] : listed) {
            if (static_cast<long long>(ids.size()) >= reach) break;
            take(sortText, members);
        }
    } else {
        for (auto it = listed.rbegin(); it != listed.rend() && static_cast<long long>(ids.size()) < reach; ++it) {
            take(it->first, it->second);
        }
    }
    // The page reaches the members without a library (or with blank names): sorted as a whole.
    if (static_cast<long long>(ids.size()) < reach) return std::nullopt;
    return std::vector<std::string>(ids.begin() + offset, ids.begin() + reach);
}

}  // namespace shelvora::members

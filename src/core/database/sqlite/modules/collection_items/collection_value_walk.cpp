#include "core/database/sqlite/modules/collection_items/collection_value_walk.h"

#include <algorithm>

#include "core/database/sqlite/modules/collection_items/accession_register_groups.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

// Holdings by (organization, type, library); each type's holdings in library order, then by row.
constexpr const char* kTypeIndex = "idx_library_catalogs_material_scope";
// Live holdings by (organization, library, list title); each library's in title order, then by row.
constexpr const char* kLibraryTitleIndex = "library_catalogs_library_list_title";
// Holdings by (organization, library, deletion): the libraries that hold anything, one probe each.
constexpr const char* kLibraryIndex = "idx_library_catalog_library_deleted_lookup";
// Past this many values a walk is no longer a few probes: the page sorts every match instead.
constexpr std::size_t kMostValues = 200;

std::string boundList(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
    return text;
}

// The distinct non-null values of the index's second column for the organization, in SQLite's
// order, one probe each (the register's value walk); none past kMostValues of them.
std::optional<std::vector<sqlite::Value>> distinctIndexedValues(sqlite::Connection& db, const std::string& tenantId,
                                                                const char* index, const char* column) {
    const std::string from = std::string(" FROM library_catalogs INDEXED BY ") + index + " WHERE tenant_id = ?";
    const RegisterGroupColumn walked{column, index, from.c_str()};
    RegisterValueWalk walk(db, walked, tenantId, true);
    std::vector<sqlite::Value> values;
    while (const auto value = walk.next()) {
        if (!*value) continue;  // holdings without a value form no group here
        if (values.size() == kMostValues) return std::nullopt;
        values.push_back(**value);
    }
    return values;
}

// Whether the filter's type terms leave the value in (the filter itself still applies).
bool typeMayMatch(const CollectionListFilter& filter, const sqlite::Value& value) {
    const auto* text = std::get_if<std::string>(&value.storage());
    if (!text) return true;
    const auto chosen = trim(filter.materialType.value_or(""));
    if (!chosen.empty()) return *text == chosen;
    const auto keys = normalizedCollectionMaterialTypeKeys(filter.materialTypeKeys);
    if (keys.empty()) return true;
    const bool named = std::find(keys.begin(), keys.end(), *text) != keys.end();
    return named != (trim(filter.materialTypeMode.value_or("")) == "exclude");
}

// One value's holdings: a condition over lc beside the page's filter, and the index and order
// that read them.
struct ValueGroup {
    std::string condition;
    sqlite::Params args;
};

struct GroupWalk {
    const char* index;
    std::string order;
    std::vector<ValueGroup> groups;
};

std::optional<GroupWalk> typeGroups(sqlite::Connection& db, const CollectionValueWalkPage& page,
                                    const std::string& direction) {
    // A holding without its own type shows its record's: the type index does not order it.
    if (db.queryValue(std::string("SELECT 1 FROM library_catalogs INDEXED BY ") + kTypeIndex +
                          " WHERE tenant_id = ? AND material_type_key IS NULL AND deleted_at IS NULL LIMIT 1",
                      {page.tenantId})) {
        return std::nullopt;
    }
    auto values = distinctIndexedValues(db, page.tenantId, kTypeIndex, "material_type_key");
    if (!values) return std::nullopt;
    GroupWalk walk{kTypeIndex, "ORDER BY lc.library_id" + direction + ", lc.rowid" + direction, {}};
    // A restricted librarian's libraries are sought within each type, in the index's order.
    std::string libraries;
    sqlite::Params libraryArgs;
    if (*page.accessibleLibraryIds) {
        const auto ids = normalizedCollectionMaterialTypeKeys(**page.accessibleLibraryIds);
        if (ids.empty()) return walk;
        libraries = " AND lc.library_id IN (" + boundList(ids.size()) + ")";
        libraryArgs.assign(ids.begin(), ids.end());
    }
    for (const auto& value : *values) {
        if (!typeMayMatch(*page.filter, value)) continue;
        ValueGroup group{"AND lc.material_type_key = ?" + libraries, {value}};
        group.args.insert(group.args.end(), libraryArgs.begin(), libraryArgs.end());
        walk.groups.push_back(std::move(group));
    }
    return walk;
}

std::optional<GroupWalk> libraryGroups(sqlite::Connection& db, const CollectionValueWalkPage& page,
                                       const std::string& direction) {
    auto ids = distinctIndexedValues(db, page.tenantId, kLibraryIndex, "library_id");
    if (!ids) return std::nullopt;
    // The libraries in the list's order (by name, one name's by id; a holding whose library is
    // gone has no name), as the engine compares them.
    sqlite::Row listed = sqlite::Row::array();
    for (const auto& id : *ids) listed.push_back(id.toJson());
    const auto ordered = db.query(
        "SELECT listed.value AS id FROM json_each(?) listed LEFT JOIN libraries l ON l.id = listed.value "
        "ORDER BY l.name" + direction + ", listed.value" + direction,
        {listed.dump()});
    std::optional<std::vector<std::string>> accessible;
    if (*page.accessibleLibraryIds) accessible = normalizedCollectionMaterialTypeKeys(**page.accessibleLibraryIds);
    GroupWalk walk{kLibraryTitleIndex, "ORDER BY lc.list_sort_title" + direction + ", lc.rowid" + direction, {}};
    for (const auto& row : ordered) {
        const sqlite::Row& id = row["id"];
        // A restricted librarian sees only rows of the libraries given (a gone library's never).
        if (accessible && (!id.is_string() || std::find(accessible->begin(), accessible->end(),
                                                        id.get<std::string>()) == accessible->end())) {
            continue;
        }
        sqlite::Value bound = id.is_string() ? sqlite::Value(id.get<std::string>())
                                             : id.is_number_integer() ? sqlite::Value(id.get<long long>())
                                                                      : sqlite::Value();
        if (bound.isNull()) return std::nullopt;
        walk.groups.push_back({"AND lc.library_id = ?", {std::move(bound)}});
    }
    return walk;
}

}  // namespace

bool collectionOrderWalksValues(const std::optional<std::string>& sortKey) {
    return sortKey && (*sortKey == "type" || *sortKey == "libraryAccess");
}

std::optional<std::vector<sqlite::Row>> walkCollectionValues(sqlite::Connection& db, const CollectionValueWalkPage& page) {
    const bool byType = page.sortKey == "type";
    if (!byType && page.sortKey != "libraryAccess") return std::nullopt;
    // Past the type terms a filter may match few of a value's holdings, and walking them all
    // through an index costs more than sorting the matches (a status no copy has: 1.5 s against
    // 0.6 s at 250k holdings).
    if (!collectionTypeOnlySelection(*page.filter)) return std::nullopt;
    const char* index = byType ? kTypeIndex : kLibraryTitleIndex;
    if (!db.schemaObjectExists("index", index) || (!byType && !db.schemaObjectExists("index", kLibraryIndex))) {
        return std::nullopt;
    }
    const std::string direction = page.sortAsc ? " ASC" : " DESC";
    auto walk = byType ? typeGroups(db, page, direction) : libraryGroups(db, page, direction);
    if (!walk) return std::nullopt;
    if (!page.sortAsc && byType) std::reverse(walk->groups.begin(), walk->groups.end());

    const std::string select = selectFromAllLibrariesThrough(page.columns, walk->index) + " " + page.where->sql + " ";
    std::vector<sqlite::Row> rows;
    // The rows before the page are passed over by the engine, never made into rows here: at most
    // the offset's worth in all. A value wholly before the page is counted to carry the offset on.
    std::size_t skip = static_cast<std::size_t>(std::max(page.offset, 0));
    std::size_t need = static_cast<std::size_t>(std::max(page.limit, 0));
    for (const auto& group : walk->groups) {
        if (need == 0) break;
        sqlite::Params args{page.tenantId};
        args.insert(args.end(), page.where->args.begin(), page.where->args.end());
        args.insert(args.end(), group.args.begin(), group.args.end());
        const std::string groupSql = select + group.condition + " " + walk->order;
        sqlite::Params pageArgs = args;
        pageArgs.emplace_back(static_cast<long long>(need));
        pageArgs.emplace_back(static_cast<long long>(skip));
        auto found = db.query(groupSql + " LIMIT ? OFFSET ?", pageArgs);
        if (found.empty() && skip > 0) {
            args.emplace_back(static_cast<long long>(skip));
            const auto passed = db.queryValue("SELECT COUNT(*) FROM (" + groupSql + " LIMIT ?)", args);
            skip -= passed ? static_cast<std::size_t>(passed->toJson().get<long long>()) : 0;
            continue;
        }
        need -= std::min(found.size(), need);
        skip = 0;
        rows.insert(rows.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return rows;
}

}  // namespace shelvora::collection

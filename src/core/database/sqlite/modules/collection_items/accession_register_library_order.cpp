#include "core/database/sqlite/modules/collection_items/accession_register_library_order.h"

#include "core/database/sqlite/modules/collection_items/accession_register_groups.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/copy_register_count.h"
#include "core/database/sqlite/modules/collection_items/copy_register_status_index.h"

namespace shelvora::collection {

namespace {

// The libraries of one name in the walk: their ids, and whether copies of no library belong with
// them (the group without a name).
struct NamedLibraries {
    std::optional<Json> name;
    std::vector<std::string> ids;
    bool withoutLibrary = false;
};

std::vector<NamedLibraries> librariesInNameOrder(sqlite::Connection& db, const std::string& tenantId, bool ascending) {
    std::vector<NamedLibraries> groups;
    const auto rows = db.query(std::string("SELECT counted.library_id AS library_id, l.name AS name FROM (SELECT "
                                           "library_id FROM ") +
                                   kCopyRegisterCountTable +
                                   " WHERE tenant_id = ? GROUP BY library_id HAVING SUM(copy_count) > 0) counted "
                                   "LEFT JOIN libraries l ON l.id = counted.library_id ORDER BY l.name" +
                                   (ascending ? " ASC" : " DESC"),
                               {tenantId});
    for (const auto& row : rows) {
        const Json& name = row["name"];
        // A library id that names no library, or a library without a name, sorts as NULL.
        std::optional<Json> key;
        if (!name.is_null()) key = name;
        if (groups.empty() || groups.back().name != key) groups.push_back({key, {}, false});
        const Json& id = row["library_id"];
        if (id.is_string()) {
            groups.back().ids.push_back(id.get<std::string>());
        } else {
            groups.back().withoutLibrary = true;
        }
    }
    return groups;
}

RegisterGroup groupOf(const NamedLibraries& libraries) {
    // The live copies of a library by accession number; "> ''" starts the range past the copies not
    // yet numbered (NULL), which the register never lists, and is "<> ''" for a TEXT column.
    RegisterGroup group{std::string("copies cp INDEXED BY ") + kCopiesLiveAccessionIndex, {}, {}};
    std::vector<std::string> tests;
    if (libraries.ids.size() == 1) {
        tests.push_back("cp.library_id = ?");
        group.args.emplace_back(libraries.ids.front());
    } else if (!libraries.ids.empty()) {
        std::string in;
        for (const auto& id : libraries.ids) {
            in += in.empty() ? "?" : ", ?";
            group.args.emplace_back(id);
        }
        tests.push_back("cp.library_id IN (" + in + ")");
    }
    if (libraries.withoutLibrary) tests.push_back("cp.library_id IS NULL");
    std::string test = tests.front();
    for (std::size_t i = 1; i < tests.size(); ++i) test += " OR " + tests[i];
    group.test = "(" + test + ") AND cp.accession_number > ''";
    return group;
}

}  // namespace

std::optional<std::vector<std::int64_t>> registerLibraryPage(sqlite::Connection& db, const std::string& tenantId,
                                                             bool ascending, const std::string& where,
                                                             const sqlite::Params& args, int limit, int offset) {
    if (!copyRegisterCountReady(db)) return std::nullopt;
    const auto libraries = librariesInNameOrder(db, tenantId, ascending);
    std::size_t at = 0;
    const auto next = [&]() -> std::optional<RegisterGroup> {
        if (at == libraries.size()) return std::nullopt;
        return groupOf(libraries[at++]);
    };
    return registerGroupsPage(db, next, where, args, limit, offset);
}

}  // namespace shelvora::collection

#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// The fixed catalogue of what the transfer of an organization's data between the local database
// and the cloud service can move: the data categories in their canonical order, what each needs,
// and each one's tables in transfer order. Holds no state and touches no database.
class DataMigrationManifest {
public:
    // Category to the categories it needs, in canonical order (an object of string arrays).
    static const nlohmann::ordered_json& categoryPrerequisites();
    // Category to its tables in transfer order, in canonical order (an object of string arrays).
    static const nlohmann::ordered_json& categoryTables();

    // The given categories with everything they need, directly or indirectly, in canonical order,
    // without repeats. Throws std::invalid_argument "Unsupported migration category." for a name
    // that is not a category.
    static std::vector<std::string> normalizeCategories(const std::vector<std::string>& categories);
    // The tables of the normalized categories, category by category in transfer order, each table
    // once at its first place.
    static std::vector<std::string> tablesFor(const std::vector<std::string>& categories);
    // The order in which a transfer moves the tables of the categories: tablesFor with "users"
    // first, so that the accounts every other table names (created_by, user_id) are mapped
    // before the records that name them arrive.
    static std::vector<std::string> transferOrder(const std::vector<std::string>& categories);
    // The categories to ask the cloud service for: "legacy_provenance" is taken out of the input
    // and the rest normalized; with legacyProvenance and any of "members", "collection" or
    // "circulation" in the result, "legacy_provenance" is added back.
    static std::vector<std::string> negotiatedCategories(const std::vector<std::string>& categories,
                                                         bool legacyProvenance = false);
    // True when some category names the table.
    static bool supportsTable(const std::string& table);
    // The column by which a table is paged in a stable order.
    static std::string cursorColumn(const std::string& table);
    // The local name of a transfer table.
    static std::string localTable(const std::string& table);
};

}  // namespace shelvora

#include "core/database/legacy_migration/legacy_canonical_bundle.h"

namespace shelvora::legacy_migration {

void LegacyCanonicalBundle::addRow(const std::string& table, Json row) {
    if (!tables.contains(table)) tables[table] = Json::array();
    tables[table].push_back(std::move(row));
}

const Json& LegacyCanonicalBundle::rows(const std::string& table) const {
    static const Json none = Json::array();
    const auto found = tables.find(table);
    return found == tables.end() ? none : *found;
}

Json LegacyCanonicalBundle::toDoorBundle() const {
    Json door = Json::object();
    door["run"] = run;
    door["tables"] = tables;
    door["mappings"] = mappings;
    door["source_records"] = sourceRecords;
    door["messages"] = messages;
    door["report"] = report;
    return door;
}

}  // namespace shelvora::legacy_migration

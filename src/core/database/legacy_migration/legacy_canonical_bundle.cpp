#include "core/database/legacy_migration/legacy_canonical_bundle.h"

#include <stdexcept>

#include "core/database/legacy_migration/legacy_bundle_spool.h"

namespace shelvora::legacy_migration {

namespace {

const char* const kMappings = "mappings";
const char* const kMessages = "messages";
const char* const kSourceRecords = "source_records";

std::string tableList(const std::string& table) { return "table:" + table; }

}  // namespace

void LegacyCanonicalBundle::spill(const std::string& list, Json& rows) {
    if (!spool || rows.size() < spool->rowsInMemory()) return;
    spool->append(list, rows);
    rows = Json::array();
}

bool LegacyCanonicalBundle::spoolRow(const std::string& list, const Json& row) {
    // Once a list has reached its file, each later row goes there as it comes: written while it is
    // fresh, and never gathered into a list that is then freed in one go.
    if (!spool || spool->count(list) == 0) return false;
    spool->appendRow(list, row);
    return true;
}

void LegacyCanonicalBundle::addRow(const std::string& table, Json row) {
    if (!tables.contains(table)) tables[table] = Json::array();
    if (observer) observer->rowAdded(table, row);
    const std::string list = tableList(table);
    if (spoolRow(list, row)) return;
    Json& rows = tables[table];
    rows.push_back(std::move(row));
    spill(list, rows);
}

void LegacyCanonicalBundle::addMapping(Json row) {
    if (observer) observer->mappingAdded(row);
    const auto target = row.find("target_table");
    if (target != row.end() && target->is_string()) ++_mappingsInto[target->get<std::string>()];
    if (spoolRow(kMappings, row)) return;
    mappings.push_back(std::move(row));
    spill(kMappings, mappings);
}

void LegacyCanonicalBundle::addMessage(Json row) {
    if (spoolRow(kMessages, row)) return;
    messages.push_back(std::move(row));
    spill(kMessages, messages);
}

void LegacyCanonicalBundle::addSourceRecord(Json row) {
    if (spoolRow(kSourceRecords, row)) return;
    sourceRecords.push_back(std::move(row));
    spill(kSourceRecords, sourceRecords);
}

const Json& LegacyCanonicalBundle::rows(const std::string& table) const {
    static const Json none = Json::array();
    const auto found = tables.find(table);
    return found == tables.end() ? none : *found;
}

std::vector<std::string> LegacyCanonicalBundle::tableNames() const {
    std::vector<std::string> names;
    for (const auto& [name, rows] : tables.items()) names.push_back(name);
    return names;
}

std::int64_t LegacyCanonicalBundle::countOf(const std::string& list, const Json& rows) const {
    return (spool ? spool->count(list) : 0) + static_cast<std::int64_t>(rows.size());
}

void LegacyCanonicalBundle::visit(const std::string& list, const Json& rows, const Visit& visitRow) const {
    if (spool) spool->forEach(list, visitRow);
    for (const auto& row : rows) visitRow(row);
}

void LegacyCanonicalBundle::visitText(const std::string& list, const Json& rows, const VisitText& text,
                                      const Visit& row) const {
    if (spool) spool->forEachLine(list, text);
    for (const auto& held : rows) row(held);
}

std::int64_t LegacyCanonicalBundle::rowCount(const std::string& table) const {
    return countOf(tableList(table), rows(table));
}
std::int64_t LegacyCanonicalBundle::mappingCount() const { return countOf(kMappings, mappings); }
std::int64_t LegacyCanonicalBundle::messageCount() const { return countOf(kMessages, messages); }
std::int64_t LegacyCanonicalBundle::sourceRecordCount() const { return countOf(kSourceRecords, sourceRecords); }

void LegacyCanonicalBundle::forEachRow(const std::string& table, const Visit& visitRow) const {
    visit(tableList(table), rows(table), visitRow);
}
void LegacyCanonicalBundle::forEachMapping(const Visit& visitRow) const { visit(kMappings, mappings, visitRow); }
void LegacyCanonicalBundle::forEachMessage(const Visit& visitRow) const { visit(kMessages, messages, visitRow); }
void LegacyCanonicalBundle::forEachSourceRecord(const Visit& visitRow) const {
    visit(kSourceRecords, sourceRecords, visitRow);
}

void LegacyCanonicalBundle::forEachRowText(const std::string& table, const VisitText& text, const Visit& row) const {
    visitText(tableList(table), rows(table), text, row);
}
void LegacyCanonicalBundle::forEachMappingText(const VisitText& text, const Visit& row) const {
    visitText(kMappings, mappings, text, row);
}
void LegacyCanonicalBundle::forEachMessageText(const VisitText& text, const Visit& row) const {
    visitText(kMessages, messages, text, row);
}
void LegacyCanonicalBundle::forEachSourceRecordText(const VisitText& text, const Visit& row) const {
    visitText(kSourceRecords, sourceRecords, text, row);
}

void LegacyCanonicalBundle::removeTable(const std::string& table) {
    tables.erase(table);
    if (spool) spool->drop(tableList(table));
}

void LegacyCanonicalBundle::retainMappings(const std::function<bool(const Json&)>& keep) {
    if (spool) spool->retain(kMappings, keep);
    Json kept = Json::array();
    for (auto& row : mappings) {
        if (keep(row)) kept.push_back(std::move(row));
    }
    mappings = std::move(kept);
}

void LegacyCanonicalBundle::retainTables(const std::set<std::string>& allowed) {
    for (const auto& table : tableNames()) {
        if (allowed.count(table)) continue;
        removeTable(table);
        if (observer) observer->tableRemoved(table);
    }
    bool mappingsGo = false;
    for (auto into = _mappingsInto.begin(); into != _mappingsInto.end();) {
        if (allowed.count(into->first)) {
            ++into;
            continue;
        }
        if (observer) observer->tableRemoved(into->first);
        mappingsGo = true;
        into = _mappingsInto.erase(into);
    }
    if (!mappingsGo) return;
    retainMappings([&](const Json& mapping) {
        const auto target = mapping.find("target_table");
        return target != mapping.end() && target->is_string() && allowed.count(target->get<std::string>()) > 0;
    });
}

void LegacyCanonicalBundle::removeRowsWithId(const std::string& table, const std::string& id) {
    if (spool && spool->count(tableList(table)) > 0) {
        throw std::logic_error("Rows of a spooled bundle table cannot be replaced.");
    }
    const auto found = tables.find(table);
    if (found == tables.end()) return;
    Json kept = Json::array();
    for (auto& row : *found) {
        if (!(row.contains("id") && row["id"] == id)) kept.push_back(std::move(row));
    }
    *found = std::move(kept);
}

Json LegacyCanonicalBundle::toDoorBundle() const {
    const auto all = [&](const auto& forEach) {
        Json rows = Json::array();
        forEach([&](const Json& row) { rows.push_back(row); });
        return rows;
    };
    Json door = Json::object();
    door["run"] = run;
    if (spool) {
        Json everyTable = Json::object();
        for (const auto& name : tableNames()) {
            everyTable[name] = all([&](const Visit& v) { forEachRow(name, v); });
        }
        door["tables"] = std::move(everyTable);
        door["mappings"] = all([&](const Visit& v) { forEachMapping(v); });
        door["source_records"] = all([&](const Visit& v) { forEachSourceRecord(v); });
        door["messages"] = all([&](const Visit& v) { forEachMessage(v); });
    } else {
        door["tables"] = tables;
        door["mappings"] = mappings;
        door["source_records"] = sourceRecords;
        door["messages"] = messages;
    }
    door["report"] = report;
    return door;
}

}  // namespace shelvora::legacy_migration

#include "core/database/sqlite/modules/legacy_migration/legacy_publication_source.h"

#include "core/database/legacy_migration/legacy_canonical_bundle.h"

namespace shelvora::legacy_store {

void PublicationSource::forEachFields(BundleList list, const std::string& table, const VisitFields& visit) const {
    RowFields fields;
    const Visit parsed = [&](const Json& row) {
        readRowFields(row, fields);
        visit(fields);
    };
    switch (list) {
        case BundleList::tableRows: forEachRow(table, parsed); return;
        case BundleList::mappings: forEachMapping(parsed); return;
        case BundleList::messages: forEachMessage(parsed); return;
        case BundleList::sourceRecords: forEachSourceRecord(parsed); return;
    }
}

const Json& DoorBundleSource::objectAt(const char* key) const {
    static const Json none = Json::object();
    const auto found = _bundle.is_object() ? _bundle.find(key) : _bundle.end();
    return found != _bundle.end() && found->is_object() ? *found : none;
}

const Json& DoorBundleSource::listAt(const Json& parent, const std::string& key) {
    static const Json none = Json::array();
    if (!parent.is_object()) return none;
    const auto found = parent.find(key);
    return found != parent.end() && found->is_array() ? *found : none;
}

void DoorBundleSource::visitList(const Json& rows, const Visit& visit) {
    for (const auto& row : rows) visit(row);
}

std::vector<std::string> DoorBundleSource::tableNames() const {
    std::vector<std::string> names;
    const Json& tables = objectAt("tables");
    for (const auto& [name, rows] : tables.items()) names.push_back(name);
    return names;
}

std::int64_t DoorBundleSource::rowCount(const std::string& table) const {
    return static_cast<std::int64_t>(listAt(objectAt("tables"), table).size());
}

void DoorBundleSource::forEachRow(const std::string& table, const Visit& visit) const {
    visitList(listAt(objectAt("tables"), table), visit);
}

const Json& CanonicalBundleSource::run() const { return _bundle.run; }
const Json& CanonicalBundleSource::report() const { return _bundle.report; }
std::vector<std::string> CanonicalBundleSource::tableNames() const { return _bundle.tableNames(); }
std::int64_t CanonicalBundleSource::rowCount(const std::string& table) const { return _bundle.rowCount(table); }
std::int64_t CanonicalBundleSource::mappingCount() const { return _bundle.mappingCount(); }
void CanonicalBundleSource::forEachRow(const std::string& table, const Visit& visit) const {
    _bundle.forEachRow(table, visit);
}
void CanonicalBundleSource::forEachMapping(const Visit& visit) const { _bundle.forEachMapping(visit); }
void CanonicalBundleSource::forEachMessage(const Visit& visit) const { _bundle.forEachMessage(visit); }
void CanonicalBundleSource::forEachSourceRecord(const Visit& visit) const { _bundle.forEachSourceRecord(visit); }

void CanonicalBundleSource::forEachFields(BundleList list, const std::string& table, const VisitFields& visit) const {
    RowFields fields;
    const legacy_migration::LegacyCanonicalBundle::VisitText text = [&](std::string_view line) {
        if (!readRowFieldsOfText(line, fields)) return false;
        visit(fields);
        return true;
    };
    const Visit parsed = [&](const Json& row) {
        readRowFields(row, fields);
        visit(fields);
    };
    switch (list) {
        case BundleList::tableRows: _bundle.forEachRowText(table, text, parsed); return;
        case BundleList::mappings: _bundle.forEachMappingText(text, parsed); return;
        case BundleList::messages: _bundle.forEachMessageText(text, parsed); return;
        case BundleList::sourceRecords: _bundle.forEachSourceRecordText(text, parsed); return;
    }
}

}  // namespace shelvora::legacy_store

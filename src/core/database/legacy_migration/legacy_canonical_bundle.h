#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/legacy_migration/legacy_migration_models.h"

namespace shelvora::legacy_migration {

class LegacyBundleSpool;

// Told of every row and mapping as it is added, so figures over the whole bundle need no second
// read of a spooled list.
class LegacyBundleObserver {
public:
    virtual ~LegacyBundleObserver() = default;
    virtual void rowAdded(const std::string& table, const Json& row) = 0;
    virtual void mappingAdded(const Json& mapping) = 0;
    // The table's rows and the mappings that point into it left the bundle.
    virtual void tableRemoved(const std::string& table) = 0;
};

// Every row one transformation will write, grouped by target table, with the mapping of each legacy
// row to the record it became, preserved auxiliary rows, warnings, the report and the run row.
// The one format between the conversion and the store: nothing is written while it is built.
//
// With a spool, each list keeps at most a few thousand rows in memory: a list that outgrows them
// moves to the spool's files, its later rows go straight there, and `tables`, `mappings`,
// `sourceRecords` and `messages` hold only the rows not yet moved. Read a
// spooled bundle through rowCount/forEachRow/forEachMapping/...; these read every row in order, with
// or without a spool. toDoorBundle gives everything in one map.
struct LegacyCanonicalBundle {
    Json run = Json::object();
    // Table name to list of rows; a table appears with its first row, so the order is first use.
    Json tables = Json::object();
    Json mappings = Json::array();
    Json sourceRecords = Json::array();
    Json messages = Json::array();
    Json report = Json::object();
    std::int64_t mediaDetected = 0;
    std::int64_t mediaExported = 0;
    std::int64_t mediaSkipped = 0;
    // Image values that named a file beside the legacy database (see LegacyMediaExporter).
    std::int64_t mediaFilesBesideSource = 0;
    // Where long lists go; none keeps every row in memory.
    std::shared_ptr<LegacyBundleSpool> spool;
    LegacyBundleObserver* observer = nullptr;

    using Visit = std::function<void(const Json&)>;

    void addRow(const std::string& table, Json row);
    void addMapping(Json row);
    void addMessage(Json row);
    void addSourceRecord(Json row);

    // The rows of a table still in memory (all of them when nothing was spooled).
    const Json& rows(const std::string& table) const;
    // The target tables in order of first use.
    std::vector<std::string> tableNames() const;
    bool hasTable(const std::string& table) const { return tables.contains(table); }
    std::int64_t rowCount(const std::string& table) const;
    std::int64_t mappingCount() const;
    std::int64_t messageCount() const;
    std::int64_t sourceRecordCount() const;
    void forEachRow(const std::string& table, const Visit& visit) const;
    void forEachMapping(const Visit& visit) const;
    void forEachMessage(const Visit& visit) const;
    void forEachSourceRecord(const Visit& visit) const;
    // As the four above, but a row read back from the spool comes as its JSON text, unparsed (the
    // visit returns false when the text does not read), and a row held in memory as it is.
    using VisitText = std::function<bool(std::string_view)>;
    void forEachRowText(const std::string& table, const VisitText& text, const Visit& row) const;
    void forEachMappingText(const VisitText& text, const Visit& row) const;
    void forEachMessageText(const VisitText& text, const Visit& row) const;
    void forEachSourceRecordText(const VisitText& text, const Visit& row) const;

    void removeTable(const std::string& table);
    void retainMappings(const std::function<bool(const Json&)>& keep);
    // Keeps only the rows of the tables named and the mappings into them (the mapping list is
    // rewritten only when a mapping goes).
    void retainTables(const std::set<std::string>& allowed);
    // Removes the rows of a table whose "id" is the id; only for a table that was never spooled
    // (a short one, such as the material types).
    void removeRowsWithId(const std::string& table, const std::string& id);

    // "run", "tables", "mappings", "source_records", "messages", "report", in this order.
    Json toDoorBundle() const;

private:
    void spill(const std::string& list, Json& rows);
    bool spoolRow(const std::string& list, const Json& row);
    std::int64_t countOf(const std::string& list, const Json& rows) const;
    void visit(const std::string& list, const Json& rows, const Visit& visit) const;
    void visitText(const std::string& list, const Json& rows, const VisitText& text, const Visit& row) const;

    std::map<std::string, std::int64_t> _mappingsInto;
};

}  // namespace shelvora::legacy_migration

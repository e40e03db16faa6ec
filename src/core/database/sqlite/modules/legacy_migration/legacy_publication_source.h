#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/legacy_migration/legacy_row_fields.h"

namespace shelvora::legacy_migration {
struct LegacyCanonicalBundle;
}

// Where a publication reads its bundle from: every list is visited row by row, in order, so a
// bundle kept in spool files is published without being gathered into memory first.
namespace shelvora::legacy_store {

// The lists of a bundle that a publication writes row by row.
enum class BundleList { tableRows, mappings, messages, sourceRecords };

class PublicationSource {
public:
    using Visit = std::function<void(const Json&)>;
    using VisitFields = std::function<void(RowFields&)>;

    virtual ~PublicationSource() = default;

    virtual const Json& run() const = 0;
    virtual const Json& report() const = 0;
    // The bundle's target tables in order of first use, with those that hold no rows.
    virtual std::vector<std::string> tableNames() const = 0;
    virtual std::int64_t rowCount(const std::string& table) const = 0;
    virtual std::int64_t mappingCount() const = 0;
    virtual void forEachRow(const std::string& table, const Visit& visit) const = 0;
    virtual void forEachMapping(const Visit& visit) const = 0;
    virtual void forEachMessage(const Visit& visit) const = 0;
    virtual void forEachSourceRecord(const Visit& visit) const = 0;
    // Each row of the list (of `table` for tableRows) as the values its insert binds, in order.
    // One RowFields serves every row: it holds the row only during its visit, which may move its
    // values out.
    virtual void forEachFields(BundleList list, const std::string& table, const VisitFields& visit) const;
};

// A bundle held whole as one map: "run", "tables", "mappings", "source_records", "messages",
// "report". A list that is missing or not a list reads as empty.
class DoorBundleSource final : public PublicationSource {
public:
    explicit DoorBundleSource(const Json& bundle) : _bundle(bundle) {}

    const Json& run() const override { return objectAt("run"); }
    const Json& report() const override { return objectAt("report"); }
    std::vector<std::string> tableNames() const override;
    std::int64_t rowCount(const std::string& table) const override;
    std::int64_t mappingCount() const override {
        return static_cast<std::int64_t>(listAt(_bundle, "mappings").size());
    }
    void forEachRow(const std::string& table, const Visit& visit) const override;
    void forEachMapping(const Visit& visit) const override { visitList(listAt(_bundle, "mappings"), visit); }
    void forEachMessage(const Visit& visit) const override { visitList(listAt(_bundle, "messages"), visit); }
    void forEachSourceRecord(const Visit& visit) const override {
        visitList(listAt(_bundle, "source_records"), visit);
    }

private:
    const Json& objectAt(const char* key) const;
    static const Json& listAt(const Json& parent, const std::string& key);
    static void visitList(const Json& rows, const Visit& visit);

    const Json& _bundle;
};

// A bundle as the conversion made it, its long lists read back from the spool as they are
// published. A spool file that holds fewer rows than were written to it fails the read.
class CanonicalBundleSource final : public PublicationSource {
public:
    explicit CanonicalBundleSource(const legacy_migration::LegacyCanonicalBundle& bundle) : _bundle(bundle) {}

    const Json& run() const override;
    const Json& report() const override;
    std::vector<std::string> tableNames() const override;
    std::int64_t rowCount(const std::string& table) const override;
    std::int64_t mappingCount() const override;
    void forEachRow(const std::string& table, const Visit& visit) const override;
    void forEachMapping(const Visit& visit) const override;
    void forEachMessage(const Visit& visit) const override;
    void forEachSourceRecord(const Visit& visit) const override;
    // A spooled row is read straight from its text, without the parsed row.
    void forEachFields(BundleList list, const std::string& table, const VisitFields& visit) const override;

private:
    const legacy_migration::LegacyCanonicalBundle& _bundle;
};

}  // namespace shelvora::legacy_store

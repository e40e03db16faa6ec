#pragma once

#include <string>

#include "core/database/sqlite/modules/collection_items/summary_seed.h"
#include "core/database/sqlite/modules/library_location_module.h"

namespace shelvora::testing {

// A catalogue store with helpers to put copies on shelves and read back what the shelf location
// store made of them.
class LocationStoreTest : public DerivedRowsStoreTest {
protected:
    LibraryLocationModule& locations() { return store().libraryLocations(); }

    // One record with one holding and a copy on the shelf; answers the holding id.
    std::string shelvedCopy(const std::string& copyId, const sqlite::Value& shelf, const CopySeed& seed = {}) {
        const std::string holding = "h-" + copyId;
        addRecord("r-" + copyId, "Title " + copyId);
        addHolding(holding, "r-" + copyId);
        CopySeed copy = seed;
        copy.id = copyId;
        copy.shelf = shelf;
        if (copy.accession.isNull()) copy.accession = "ACC-" + copyId;
        addCopy(holding, copy);
        return holding;
    }

    Json createLocation(const std::string& code, const std::string& library = kLibrary, const Json& extra = {}) {
        Json values{{"tenant_id", kTenant}, {"library_id", library}, {"code", code}};
        if (extra.is_object()) {
            for (const auto& [key, value] : extra.items()) values[key] = value;
        }
        return locations().createLibraryLocationRow(values);
    }

    std::string copyText(const std::string& copyId, const std::string& column) {
        const auto value = row("SELECT " + column + " AS v FROM copies WHERE id = ?", {copyId});
        return value && (*value)["v"].is_string() ? (*value)["v"].get<std::string>() : std::string("(null)");
    }
    long long audits(const std::string& type) {
        return countWhere("SELECT COUNT(*) FROM audit_logs WHERE auditable_type = ?", {type});
    }
};

}  // namespace shelvora::testing

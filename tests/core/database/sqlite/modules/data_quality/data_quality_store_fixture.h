#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_store_fixture.h"
#include "core/database/sqlite/modules/data_quality_module.h"

namespace shelvora::testing {

// A store with two libraries of one organization and helpers that seed members, catalogue
// records and copies straight into the tables, for the data-quality review's tests.
class DataQualityStoreTest : public CollectionStoreTest {
protected:
    static constexpr const char* kOrg = "org-1";

    DataQualityStoreTest() : DataQualityStoreTest(nullptr) {}
    // A store whose modules read the time from the given clock (the system clock when none).
    explicit DataQualityStoreTest(std::shared_ptr<const Clock> clock) : CollectionStoreTest(std::move(clock)) {
        exec("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES ('L1', ?, 'Main', 'x'), "
             "('L2', ?, 'Branch', 'x'), ('X9', 'org-2', 'Elsewhere', 'x')",
             {kOrg, kOrg});
    }

    DataQualityModule& quality() { return store().dataQuality(); }

    // Review and edit rights on the libraries given (each list the same unless told).
    static Json accessTo(const std::vector<std::string>& members, const std::vector<std::string>& collections,
                         const std::vector<std::string>& memberEdit = {}, const std::vector<std::string>& catalogEdit = {}) {
        return {{"memberLibraryIds", members},
                {"collectionLibraryIds", collections},
                {"memberEditLibraryIds", memberEdit},
                {"catalogEditLibraryIds", catalogEdit}};
    }
    static Json fullAccess() { return accessTo({"L1"}, {"L1"}, {"L1"}, {"L1"}); }

    struct MemberSeed {
        std::string name;
        sqlite::Value card = nullptr;
        sqlite::Value email = nullptr;
        std::vector<std::string> libraries = {"L1"};
    };
    void addMember(const std::string& id, const MemberSeed& seed) {
        exec("INSERT INTO members (id, tenant_id, user_id, membership_plan_id, member_type_id, full_name, email, library_card_number, "
             "status, created_at, updated_at) VALUES (?, ?, ?, 'mp', 'type-1', ?, ?, ?, 'active', 'x', 'x')",
             {id, kOrg, "user-" + id, seed.name, seed.email, seed.card});
        for (const auto& library : seed.libraries) {
            exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES (?, ?, ?, ?)",
                 {id + "-" + library, kOrg, id, library});
        }
    }

    struct RecordSeed {
        std::string title;
        sqlite::Value isbn10 = nullptr;
        sqlite::Value isbn13 = nullptr;
        sqlite::Value cover = "cover.jpg";
        sqlite::Value metadata = nullptr;
        std::string library = "L1";
        sqlite::Value deletedAt = nullptr;
    };
    // A catalogue record `record` held by the library as `holding`.
    void addRecord(const std::string& holding, const RecordSeed& seed, const std::string& record = "") {
        const std::string catalogId = record.empty() ? "cat-" + holding : record;
        exec("INSERT OR IGNORE INTO catalogs (id, catalog_uuid, primary_title, isbn_10, isbn_13, cover_url, created_at, "
             "updated_at) VALUES (?, ?, ?, ?, ?, ?, 'x', 'x')",
             {catalogId, catalogId, seed.title, seed.isbn10, seed.isbn13, seed.cover});
        exec("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
             "material_type_key, local_metadata_json, deleted_at, created_at, updated_at) "
             "VALUES (?, ?, ?, ?, ?, 'book', ?, ?, 'x', 'x')",
             {holding, holding, kOrg, seed.library, catalogId, seed.metadata, seed.deletedAt});
    }
    void addCopy(const std::string& id, const std::string& holding, const std::string& library = "L1") {
        exec("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, status, "
             "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 'available', 'x', 'x')",
             {id, "uuid-" + id, kOrg, library, holding, "A-" + id});
    }

    Json start(const Json& access = fullAccess()) { return quality().startDataQualityScan(kOrg, access)["scan"]; }
    Json process(const std::string& scanId, const Json& access = fullAccess()) {
        return quality().processDataQualityScan(kOrg, scanId, access)["scan"];
    }
    // Processes until the scan stops; answers the last scan and how many calls it took.
    std::pair<Json, int> runToEnd(const std::string& scanId, const Json& access = fullAccess()) {
        Json scan;
        int calls = 0;
        do {
            scan = process(scanId, access);
            ++calls;
        } while (scan["status"] == "running" && calls < 10000);
        return {scan, calls};
    }
    Json findings(const std::string& scanId, std::optional<std::string> category = std::nullopt, long long page = 1,
                  const Json& access = fullAccess()) {
        return quality().getDataQualityFindings(kOrg, scanId, access, category, page);
    }
    // "rule:count" of every visible finding in page order.
    std::vector<std::string> visibleRules(const std::string& scanId, std::optional<std::string> category = std::nullopt) {
        std::vector<std::string> rules;
        const Json page = findings(scanId, category);
        for (const auto& item : page["items"]) {
            rules.push_back(item["rule"].get<std::string>() + ":" + std::to_string(item["count"].get<long long>()));
        }
        return rules;
    }
    static long long summaryTotal(const Json& scan, const std::string& category) {
        for (const auto& entry : scan["summary"]) {
            if (entry["category"] == category) return entry["total"].get<long long>();
        }
        return -1;
    }
    std::string failureOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "(no error)";
    }
};

}  // namespace shelvora::testing

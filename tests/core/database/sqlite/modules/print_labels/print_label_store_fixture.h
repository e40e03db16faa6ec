#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/database/sqlite/modules/print_label_module.h"

namespace shelvora::testing {

// The label store over a catalogue of one organization ("local-organization", libraries L1 and
// L2), with helpers to catalogue records and read their copies.
class PrintLabelStoreTest : public ItemCreationStoreTest {
protected:
    PrintLabelModule& labels() { return store().printLabels(); }

    // Catalogues a record in L1 with the given accession numbers; answers its copy ids in
    // accession order. The record has a subtitle, an author, an ISBN-13, an ISSN and a call number.
    std::vector<std::string> catalogue(const std::string& title, const std::vector<std::string>& accessions,
                                       const std::string& callNumber = "823 HER") {
        Json copies = Json::array();
        for (const auto& accession : accessions) copies.push_back(copyRow(accession));
        Json item = payload(title, {"L1"}, std::move(copies));
        item["dataFields"]["basic"]["subtitle"] = title + " subtitle";
        item["dataFields"]["basic"]["issn"] = "1234-5679";
        item["dataFields"]["classification"] = Json{{"callNumber", callNumber}};
        const std::string libraryCatalogId = creation().createCollectionItemRow(item)["id"].get<std::string>();
        std::vector<std::string> ids;
        for (const auto& copy : rows("SELECT id FROM copies WHERE library_catalog_id = ? ORDER BY accession_number",
                                      {libraryCatalogId})) {
            ids.push_back(copy["id"].get<std::string>());
        }
        return ids;
    }

    // The organization's list of the copies; answers the new list's id.
    std::string makeList(const std::vector<std::string>& copyIds, const std::string& name = "Spines",
                         const std::string& tenantId = kTenant) {
        Json payload = Json::object();
        payload["tenant_id"] = tenantId;
        payload["name"] = name;
        payload["copy_ids"] = copyIds;
        return labels().createPrintLabelListRow(payload)["list"]["id"].get<std::string>();
    }

    // Acts as an administrator of another organization for the life of the object.
    struct OtherOrganization {
        explicit OtherOrganization(SqliteDatabase& database) : _database(database) {
            _database.setCurrentActorContext(true, {}, std::string("other-admin"), std::nullopt,
                                             std::string("other-org"));
        }
        ~OtherOrganization() { _database.setCurrentActorContext(true, {}, std::string("local-admin")); }
        SqliteDatabase& _database;
    };
};

}  // namespace shelvora::testing

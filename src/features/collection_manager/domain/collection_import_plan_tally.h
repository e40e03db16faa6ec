#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_import_copies.h"

// The preview summary of an import kept up to date row by row: a fix of one row among 100,000
// changes the summary without reading the other rows' plans again. Rows of one sheet mostly map
// their columns alike, so each distinct mapping list is held once with the rows that have it.
namespace shelvora {

class CollectionImportPlanTally {
public:
    CollectionImportPlanTally() = default;
    explicit CollectionImportPlanTally(const std::vector<CollectionImportPlannedRow>& rows);

    std::size_t size() const { return _rows.size(); }
    // The row at `position` (below size()) becomes `row`; the tally keeps no pointer into it.
    void set(std::size_t position, const CollectionImportPlannedRow& row);
    // {"catalogueRows", "requestedCopies", "modes", "mappings"} as collectionImportPreviewSummary
    // gives for the rows as they stand.
    nlohmann::ordered_json summary() const;

private:
    struct Entry {
        bool valid = false;
        long long copies = 0;  // counted only for a valid row
        int mode = -1;         // none: no mode text
        int mappings = -1;     // none: no mapping list

        bool operator==(const Entry&) const = default;
    };
    struct Group {
        nlohmann::ordered_json value;
        std::set<std::size_t> positions;
    };

    Entry entryOf(const CollectionImportPlannedRow& row, int previousMappings);
    void add(std::size_t position, const Entry& entry);
    void remove(std::size_t position, const Entry& entry);
    static int intern(std::vector<Group>& groups, std::unordered_map<std::string, int>& ids, const std::string& key,
                      const nlohmann::ordered_json& value);

    std::vector<Entry> _rows;
    long long _catalogueRows = 0;
    long long _requestedCopies = 0;
    std::vector<Group> _modes;
    std::unordered_map<std::string, int> _modeIds;
    std::vector<Group> _mappings;
    std::unordered_map<std::string, int> _mappingIds;
};

}  // namespace shelvora

#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_import_copies.h"

// The accessions that the rows of an import file give to copies, per library, kept up to date row
// by row: after a fix only the rows that share an accession with the fixed row are read again.
namespace shelvora {

// What the index reads of a payload: its "libraryIds" and its copies' "accessionNumber", or null
// when it gives no accession to a library.
nlohmann::ordered_json collectionImportConflictPart(const nlohmann::ordered_json& payload);

class CollectionImportConflictIndex {
public:
    CollectionImportConflictIndex() = default;
    explicit CollectionImportConflictIndex(const std::vector<CollectionImportConflictRow>& rows);

    std::size_t size() const { return _rows.size(); }
    // The row at `position` (below size()) takes `payload` (none: no payload); the index keeps no
    // pointer into it. The accessions the row gave before and gives now are added to `keys`.
    void set(std::size_t position, const nlohmann::ordered_json* payload, std::vector<int>& keys);
    // The rows that give one of `keys`, ascending: those whose conflicts may have changed.
    std::vector<std::size_t> rowsGiving(std::vector<int> keys) const;
    // The conflicts of the row at `position` as collectionImportFileConflicts gives them.
    std::vector<CollectionImportFileConflict> conflictsOf(std::size_t position) const;
    long long rowNumberAt(std::size_t position) const { return _rows[position].rowNumber; }

private:
    // One (library, accession) pair a row gives, with the accession as the row first writes it.
    struct Use {
        int key = 0;
        std::string accession;
    };
    struct Row {
        long long rowNumber = 0;
        std::vector<Use> uses;  // distinct keys, in the order the row gives them
    };
    struct Key {
        std::string identifier;
        std::set<std::size_t> positions;
    };

    std::vector<Use> usesOf(const nlohmann::ordered_json* payload);
    const Use& firstUse(const Key& key, int id) const;

    std::vector<Row> _rows;
    std::vector<Key> _keys;
    std::unordered_map<std::string, int> _keyIds;
};

}  // namespace shelvora

#include "features/collection_manager/domain/collection_import_conflict_index.h"

#include <algorithm>
#include <tuple>

#include "core/utils/text.h"
#include "features/collection_manager/domain/collection_import_columns.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kConflictShownRows = 6;  // the first rows of an accession, of which a row shows 5 others

}  // namespace

Json collectionImportConflictPart(const Json& payload) {
    if (!payload.is_object()) return nullptr;
    const auto ids = payload.find("libraryIds");
    const auto copies = payload.find("copyRows");
    if (ids == payload.end() || !ids->is_array() || ids->empty() || copies == payload.end() || !copies->is_array()) {
        return nullptr;
    }
    Json kept = Json::array();
    for (const auto& copy : *copies) {
        if (!copy.is_object()) continue;
        const auto number = copy.find("accessionNumber");
        if (number != copy.end()) kept.push_back(Json{{"accessionNumber", *number}});
    }
    if (kept.empty()) return nullptr;
    return Json{{"libraryIds", *ids}, {"copyRows", std::move(kept)}};
}

CollectionImportConflictIndex::CollectionImportConflictIndex(const std::vector<CollectionImportConflictRow>& rows) {
    _rows.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row row{rows[i].rowNumber, usesOf(rows[i].payload)};
        for (const auto& use : row.uses) _keys[static_cast<std::size_t>(use.key)].positions.insert(i);
        _rows.push_back(std::move(row));
    }
}

std::vector<CollectionImportConflictIndex::Use> CollectionImportConflictIndex::usesOf(const Json* payload) {
    std::vector<Use> uses;
    if (!payload || !payload->is_object()) return uses;
    std::vector<std::string> libraries;
    const auto ids = payload->find("libraryIds");
    if (ids != payload->end() && ids->is_array()) {
        for (const auto& id : *ids) {
            std::string text = collectionImportCellText(id);
            if (std::find(libraries.begin(), libraries.end(), text) == libraries.end()) libraries.push_back(std::move(text));
        }
    }
    const auto copies = payload->find("copyRows");
    if (libraries.empty() || copies == payload->end() || !copies->is_array()) return uses;
    std::string key;
    for (const auto& copy : *copies) {
        if (!copy.is_object()) continue;
        const auto number = copy.find("accessionNumber");
        if (number == copy.end()) continue;
        const std::string accession(trimUnicodeSpace(collectionImportCellText(*number)));
        if (accession.empty()) continue;
        const std::string identifier = normalizeCollectionImportIdentifier(accession);
        for (const auto& library : libraries) {
            // The library's length first keeps (library, accession) pairs apart.
            key.clear();
            key += std::to_string(library.size());
            key += ':';
            key += library;
            key += identifier;
            auto [found, added] = _keyIds.try_emplace(key, static_cast<int>(_keys.size()));
            if (added) _keys.push_back({identifier, {}});
            const int id = found->second;
            if (std::none_of(uses.begin(), uses.end(), [id](const Use& use) { return use.key == id; })) {
                uses.push_back({id, accession});
            }
        }
    }
    return uses;
}

void CollectionImportConflictIndex::set(std::size_t position, const Json* payload, std::vector<int>& keys) {
    if (position >= _rows.size()) return;
    Row& row = _rows[position];
    for (const auto& use : row.uses) {
        _keys[static_cast<std::size_t>(use.key)].positions.erase(position);
        keys.push_back(use.key);
    }
    row.uses = usesOf(payload);
    for (const auto& use : row.uses) {
        _keys[static_cast<std::size_t>(use.key)].positions.insert(position);
        keys.push_back(use.key);
    }
}

std::vector<std::size_t> CollectionImportConflictIndex::rowsGiving(std::vector<int> keys) const {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<std::size_t> positions;
    for (const int key : keys) {
        const auto& giving = _keys[static_cast<std::size_t>(key)].positions;
        positions.insert(positions.end(), giving.begin(), giving.end());
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

const CollectionImportConflictIndex::Use& CollectionImportConflictIndex::firstUse(const Key& key, int id) const {
    const Row& first = _rows[*key.positions.begin()];
    return *std::find_if(first.uses.begin(), first.uses.end(), [id](const Use& use) { return use.key == id; });
}

std::vector<CollectionImportFileConflict> CollectionImportConflictIndex::conflictsOf(std::size_t position) const {
    std::vector<CollectionImportFileConflict> conflicts;
    if (position >= _rows.size()) return conflicts;
    // The row's shared accessions in the order the file first gives them: by their first row,
    // then by their place in that row.
    struct Shared {
        std::size_t firstRow;
        std::size_t place;
        int key;
    };
    std::vector<Shared> shared;
    for (const auto& use : _rows[position].uses) {
        const Key& key = _keys[static_cast<std::size_t>(use.key)];
        if (key.positions.size() < 2) continue;
        const std::size_t firstRow = *key.positions.begin();
        const auto& uses = _rows[firstRow].uses;
        const auto place = static_cast<std::size_t>(
            std::find_if(uses.begin(), uses.end(), [&use](const Use& other) { return other.key == use.key; }) - uses.begin());
        shared.push_back({firstRow, place, use.key});
    }
    std::sort(shared.begin(), shared.end(),
              [](const Shared& a, const Shared& b) { return std::tie(a.firstRow, a.place) < std::tie(b.firstRow, b.place); });
    std::vector<const std::string*> listed;
    for (const auto& entry : shared) {
        const Key& key = _keys[static_cast<std::size_t>(entry.key)];
        // The same accession for two libraries is named once.
        if (std::any_of(listed.begin(), listed.end(), [&key](const std::string* identifier) { return *identifier == key.identifier; })) {
            continue;
        }
        listed.push_back(&key.identifier);
        CollectionImportFileConflict conflict{firstUse(key, entry.key).accession, {}};
        std::size_t shown = 0;
        for (auto it = key.positions.begin(); it != key.positions.end() && shown < kConflictShownRows; ++it, ++shown) {
            if (*it != position && conflict.rows.size() < 5) conflict.rows.push_back(_rows[*it].rowNumber);
        }
        std::sort(conflict.rows.begin(), conflict.rows.end());
        conflicts.push_back(std::move(conflict));
    }
    return conflicts;
}

}  // namespace shelvora

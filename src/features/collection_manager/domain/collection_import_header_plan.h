#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_import_copies.h"
#include "features/collection_manager/domain/collection_import_field_mapping.h"

// What the headers of an import row settle by themselves, worked out once for every row that has
// the same headers (a sheet repeats its headers on each row): the column holding each normalised
// key, the copy columns and their ambiguities, and for each material type's fields which column
// fills which field. Rows are then read by column position instead of by searching their headers.
namespace shelvora {

// Which column fills each field of one material type, with the issues and mappings that follow
// from the headers alone. Fields are resolved in order: the data groups, then the copy fields
// (these only when the payload has copies).
struct CollectionImportColumnMapping {
    struct Use {
        const CollectionImportFieldPlan::Field* field = nullptr;
        std::size_t slot = 0;   // fields naming the same key and label share one resolved value
        bool first = false;     // the first use of its slot resolves it
        bool last = false;      // no later use reads its slot
        std::optional<std::size_t> column;               // first use: the column that fills it
        std::vector<CollectionImportFieldIssue> issues;  // first use: its columns' ambiguities
    };

    CollectionImportColumnMapping(const CollectionImportFieldPlan& plan, const std::vector<std::string>& headers);

    std::vector<std::pair<std::string, std::size_t>> groups;  // each data group and its number of uses
    std::vector<Use> dataUses;  // group after group
    std::vector<Use> copyUses;
    std::size_t slotCount = 0;
    nlohmann::ordered_json dataMappings = nlohmann::ordered_json::array();  // [{"column", "field"}]
    nlohmann::ordered_json copyMappings = nlohmann::ordered_json::array();
};

// The copy-related columns of a header list (see inspectCollectionImportCopies).
struct CollectionImportCopyColumns {
    std::shared_ptr<const CollectionImportCopyInspection::ColumnsByField> byField;
    std::vector<CollectionImportCopyIssue> ambiguities;  // a field named by several columns
    std::optional<CollectionImportCopyIssue> listedAndNumbered;  // accession columns of both kinds
    std::vector<std::size_t> numbered;           // numbered accession columns, in number order
    std::optional<std::size_t> accessionColumn;  // the first accession list column
    std::optional<std::size_t> countColumn;      // the first copy count column
};

class CollectionImportHeaderPlan {
public:
    explicit CollectionImportHeaderPlan(std::vector<std::string> headers);
    // The headers of a row (none for a row that is no object).
    static std::shared_ptr<const CollectionImportHeaderPlan> of(const nlohmann::ordered_json& row);

    // Whether the row has exactly these headers in this order (a row that is no object has none).
    bool fits(const nlohmann::ordered_json& row) const;

    const std::vector<std::string>& headers() const { return _headers; }
    // The column of a key in the lookup's normal form: the later column of a shared form.
    std::optional<std::size_t> columnOfKey(std::string_view key) const;
    // The lookup's normal forms of the headers, each once, in row order.
    const std::vector<std::string>& keys() const { return _keys; }
    // The columns of the keys that are numbered accession columns ("accession2"), keys in text order.
    const std::vector<std::size_t>& numberedKeyColumns() const { return _numberedKeyColumns; }
    const CollectionImportCopyColumns& copyColumns() const { return _copyColumns; }
    // Made when first asked for and kept while the plan lives; the field plan must outlive it.
    const CollectionImportColumnMapping& mappingFor(const CollectionImportFieldPlan& fields) const;

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    std::vector<std::string> _headers;
    std::vector<std::string> _keys;
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> _columnOfKey;
    std::vector<std::size_t> _numberedKeyColumns;
    CollectionImportCopyColumns _copyColumns;
    mutable std::mutex _mutex;
    mutable std::map<const CollectionImportFieldPlan*, std::unique_ptr<CollectionImportColumnMapping>> _mappings;
};

// The header plans of one pass over many rows, shared by the threads of the pass: rows with the
// headers of an earlier row get its plan.
class CollectionImportHeaderPlans {
public:
    std::shared_ptr<const CollectionImportHeaderPlan> of(const nlohmann::ordered_json& row) const;

private:
    static constexpr std::size_t kKept = 64;
    mutable std::mutex _mutex;
    mutable std::vector<std::shared_ptr<const CollectionImportHeaderPlan>> _plans;
};

}  // namespace shelvora

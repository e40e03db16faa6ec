#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

// The copy rules of one spreadsheet import row and of the whole file: which accessions a row
// supplies and how many copies it asks for, the automatic numbering settings, fixes written back
// into a row, the row plan, the preview summary and accessions used twice in one library. Pure
// functions: none reads storage, and a bad row is reported, never raised.
namespace shelvora {

class CollectionImportLookup;

inline constexpr long long kCollectionImportMaxCopies = 1000;

struct CollectionImportCopyIssue {
    CollectionImportCopyIssue() = default;
    CollectionImportCopyIssue(std::string code, std::string field, std::string value,
                              std::optional<long long> count = {}, std::optional<long long> accessionCount = {})
        : code(std::move(code)), field(std::move(field)), value(std::move(value)), count(count),
          accessionCount(accessionCount) {}

    std::string code;
    std::string field;
    std::string value;
    // Only for "copy_count_accession_mismatch": the count in force and the accessions supplied.
    std::optional<long long> count;
    std::optional<long long> accessionCount;

    bool operator==(const CollectionImportCopyIssue&) const = default;
};

struct CollectionImportCopyInspection {
    using ColumnsByField = std::vector<std::pair<std::string, std::vector<std::string>>>;
    // Alias field key to the row's headers (as written, row order) naming it, fields in the order
    // first met; shared by the rows with the same headers. Never null.
    std::shared_ptr<const ColumnsByField> columnsByField = std::make_shared<const ColumnsByField>();
    std::vector<CollectionImportCopyIssue> issues;
    std::vector<std::string> accessions;  // trimmed, as written, repeats and malformed ones kept
    long long copyCount = 0;              // at most 1000
    // "periodical_master", "auto_preserve_supplied", "periodical_optional" or "explicit_accessions"
    std::string strategy;

    const std::vector<std::string>* columnsOf(const std::string& field) const;
};

// "master" (a periodical title without copies), "manual", "optional" or "auto".
CollectionImportCopyInspection inspectCollectionImportCopies(const nlohmann::ordered_json& sourceRow,
                                                             bool autoAccessions, bool periodical,
                                                             const std::string& periodicalAccessionPolicy = "master");
// The same over a row read through its header plan.
CollectionImportCopyInspection inspectCollectionImportRowCopies(const CollectionImportLookup& row, bool autoAccessions,
                                                             bool periodical,
                                                             const std::string& periodicalAccessionPolicy = "master");

// A copy count cell: digits, optionally "." and zeros ("3", "3.0"), from 1 to 2^53 - 1.
std::optional<unsigned long long> parseCollectionImportCopyCount(std::string_view text);

// True for the keys "journal", "magazine", "newspaper" and "periodical" (trimmed, any case).
bool isCollectionImportPeriodicalMaterialType(const std::string& key);

// None unless `accessionMode` is "auto"; else the settings (or the built-in defaults) with "mode" "auto".
std::optional<nlohmann::ordered_json> collectionImportAutoAccessionSettings(
    const std::optional<nlohmann::ordered_json>& accessionSettings, const std::string& accessionMode);

// A copy of the row with each update (header or field key to value) written into the column that
// holds the field: the first existing column takes the value, the others are removed; without
// one the value is stored under the update's key.
nlohmann::ordered_json applyCollectionImportColumnUpdates(const nlohmann::ordered_json& sourceRow,
                                                          const nlohmann::ordered_json& updates,
                                                          const nlohmann::ordered_json& mappings);

// {"mode", "copies", "mappings"}; `payload` may be null. The extra mappings follow the copy
// columns' own (taken by value: a caller done with them moves them in).
nlohmann::ordered_json collectionImportRowPlan(const CollectionImportCopyInspection& inspection,
                                               const nlohmann::ordered_json& payload,
                                               nlohmann::ordered_json extraMappings);

// `rows`: objects {"valid", "plan"}. Returns {"catalogueRows", "requestedCopies", "modes", "mappings"}.
nlohmann::ordered_json collectionImportPreviewSummary(const std::vector<nlohmann::ordered_json>& rows);

// One checked row as the summary reads it: whether it is valid and its plan (none: no plan),
// which the caller keeps alive.
struct CollectionImportPlannedRow {
    bool valid = false;
    const nlohmann::ordered_json* plan = nullptr;
};
// The same summary, read in place from rows that already hold their plans.
nlohmann::ordered_json collectionImportPreviewSummary(const std::vector<CollectionImportPlannedRow>& rows);

struct CollectionImportFileConflict {
    std::string accession;        // as first written in the file
    std::vector<long long> rows;  // up to 5 other rows, ascending
    bool operator==(const CollectionImportFileConflict&) const = default;
};

struct CollectionImportConflictRow {
    long long rowNumber = 0;
    const nlohmann::ordered_json* payload = nullptr;  // none for a row without payload
};

// Accessions given to copies of two or more rows for the same library, per row number.
std::map<long long, std::vector<CollectionImportFileConflict>> collectionImportFileConflicts(
    const std::vector<CollectionImportConflictRow>& rows);

}  // namespace shelvora

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "features/collection_manager/domain/collection_import_attempt.h"
#include "features/collection_manager/domain/collection_import_rows.h"
#include "features/collection_manager/domain/collection_import_shared_plans.h"
#include "features/collection_manager/domain/collection_import_source_row.h"
#include "core/domain/collection/collection_material_type_preset.h"

// The check of every row of an import file before anything is imported: each row becomes a
// preview row with its payload, its plan and its issues (errors block the import, warnings ask for
// a decision), messages in the user's language. A pure computation over the dialog's inputs, run
// on a worker; the screen receives one finished result.
namespace shelvora {

class AppLocalizations;
struct CollectionImportAttachmentNeeds;
struct CollectionImportFileConflict;
struct CollectionImportPreviewIndex;

struct CollectionImportIssue {
    std::string code;
    std::string severity;  // "error" or "warning"
    std::string field;
    std::string value;
    std::string message;
    std::string fixType;  // "text", "library", "cover" or "digital"
    bool ignorable = false;
};

struct CollectionImportPreviewRow {
    long long rowNumber = 0;  // the row's position in the file's rows plus 2
    std::string title;
    std::string isbn;
    std::string issn;
    std::string libraryText;
    std::string coverName;
    std::string digitalFileName;
    std::vector<CollectionImportIssue> issues;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    // The payload is made again from the source row when the row is sent (payloadsOf): a file of
    // 100,000 rows would otherwise hold every payload from its check to its end. The row keeps
    // what the other readers take from it.
    bool hasPayload = false;         // none for a row without title, ISBN and ISSN
    bool rebuilt = false;            // made by a fix: its files went into the payload before its columns
    bool coverAsset = false;         // the payload carries a cover image to upload
    bool periodicalPayload = false;  // the payload's type is a periodical one
    // What the file's accession check reads of the payload (collectionImportConflictPart).
    nlohmann::ordered_json accessions;
    // This row as checked: a check again or a fix makes another; a run knows its rows by it.
    std::uint64_t key = 0;
    CollectionImportSourceRow sourceRow;
    // {"mode", "copies", "mappings"}, shared with the rows of the same kind; none only for a row
    // never checked.
    CollectionImportSharedPlan plan;

    bool valid() const { return errors.empty() && hasPayload; }
};

// What the import dialog holds when it validates.
struct CollectionImportValidationInputs {
    std::vector<CollectionMaterialTypePreset> materialTypes;
    std::vector<Library> libraries;
    nlohmann::ordered_json entryPreferences = nlohmann::ordered_json::object();
    std::string globalAccessionMode;
    bool periodicalMode = false;
    std::string materialTypeKey;  // the selected type
    std::string datePattern = "d/m/Y";
    std::string today;  // "YYYY-MM-DD", the organization's day
    // Cover base name -> staged path, "data:image/..." text or the cloud service's entry.
    std::map<std::string, nlohmann::ordered_json> coverImageReferences;
    std::optional<std::string> coverZipName;
    std::set<std::string> digitalFileNames;
    std::optional<std::string> digitalZipName;
};

// The rows checked stay with the caller (they become the dialog's rows read); each preview row also
// holds its own source row, which fixes edit.
struct CollectionImportValidationResult {
    std::vector<CollectionImportPreviewRow> previewRows;
    nlohmann::ordered_json summary;
    std::string infoMessage;
    // The summary and the file's accessions of the rows, which later fixes keep up to date.
    std::shared_ptr<CollectionImportPreviewIndex> index;
};

// The rows to check again after fixes: `parsedRows` with the rows the fixes changed (those of `rows`
// that no longer read their cells from it) in place of theirs. Rows of another reading are all
// taken as changed.
std::shared_ptr<const CollectionImportRows> collectionImportRowsAfterFixes(
    const std::vector<CollectionImportPreviewRow>& rows, std::shared_ptr<const CollectionImportRows> parsedRows);

// Rows per chunk of a validation pass: ceil(rows / 40), at least 500 and at most 5000.
std::size_t collectionImportValidationChunkSize(std::size_t rows);

class CollectionImportValidator {
public:
    // (rows done, total) after each chunk.
    using Progress = std::function<void(std::size_t processed, std::size_t total)>;

    CollectionImportValidator(CollectionImportValidationInputs inputs, const AppLocalizations& localizations);

    // Every row a preview row, in file order and in chunks, with the file's accession conflicts.
    CollectionImportValidationResult validate(const CollectionImportRows& rows, const Progress& progress = {}) const;
    // The same, each checked row reading its cells from `rows` (which it keeps) rather than holding
    // a copy of them.
    CollectionImportValidationResult validate(std::shared_ptr<const CollectionImportRows> rows,
                                              const Progress& progress = {}) const;
    CollectionImportValidationResult validate(const std::vector<nlohmann::ordered_json>& rows,
                                              const Progress& progress = {}) const;

    // The row rebuilt after a fix's column updates (header or field key -> value). The attachment
    // needs are those of `currentRows`; file conflicts are left to applyFileConflicts.
    CollectionImportPreviewRow buildPreviewRow(const CollectionImportPreviewRow& row,
                                               const nlohmann::ordered_json& columnUpdates,
                                               const std::vector<CollectionImportPreviewRow>& currentRows) const;

    // The rows at `positions` of `rows` rebuilt after one fix, in the order of `positions`; the
    // attachment needs are those given, else read once from all rows. `afterGroup` gets the number
    // of positions done after every `group` of them.
    std::vector<CollectionImportPreviewRow> rebuiltPreviewRows(const std::vector<CollectionImportPreviewRow>& rows,
                                                               const std::vector<std::size_t>& positions,
                                                               const nlohmann::ordered_json& columnUpdates,
                                                               std::size_t group,
                                                               const std::function<void(std::size_t done)>& afterGroup,
                                                               const CollectionImportAttachmentNeeds* attachments = nullptr) const;

    // The payloads the checks made of `rows` (each one with a payload), in order, made again from
    // their source rows.
    std::vector<nlohmann::ordered_json> payloadsOf(const std::vector<const CollectionImportPreviewRow*>& rows) const;

    // Each row's "file_accession_conflict" issues replaced by those of the whole list.
    void applyFileConflicts(std::vector<CollectionImportPreviewRow>& rows) const;
    // The row's "file_accession_conflict" issues replaced by `conflicts`; false when they stay as
    // they were.
    bool replaceFileConflicts(CollectionImportPreviewRow& row,
                              const std::vector<CollectionImportFileConflict>& conflicts) const;

    // The row's material type (its cell, else the selected type); none for a type not offered.
    std::optional<CollectionMaterialTypePreset> materialTypeForRow(const nlohmann::ordered_json& row) const;
    CollectionMaterialTypePreset selectedMaterialType() const;

private:
    struct RowNeeds;
    const CollectionMaterialTypePreset* rowMaterialType(const class CollectionImportLookup& lookup) const;
    // `keptAt` gives the row as the checked row keeps it; none: a copy of its own.
    CollectionImportValidationResult validateRows(std::size_t count,
                                                  const std::function<nlohmann::ordered_json(std::size_t)>& rowAt,
                                                  const CollectionImportAttachmentNeeds& attachments,
                                                  const Progress& progress,
                                                  const std::function<CollectionImportSourceRow(std::size_t)>& keptAt = {}) const;
    // `keptAs`: the row as the checked row keeps it (none: `row` itself).
    CollectionImportPreviewRow previewRow(nlohmann::ordered_json row, long long rowNumber, const RowNeeds& needs,
                                          bool rebuilt, std::optional<nlohmann::ordered_json>* payloadOut = nullptr,
                                          const CollectionImportSourceRow* keptAs = nullptr) const;
    CollectionImportPreviewRow rebuiltRow(const CollectionImportPreviewRow& row,
                                          const nlohmann::ordered_json& columnUpdates, const RowNeeds& needs) const;

    CollectionImportValidationInputs _inputs;
    const AppLocalizations& _localizations;
    CollectionMaterialTypePreset _selectedType;
    std::vector<std::pair<std::string, std::string>> _typeNames;  // each offered type's key and name, lower-cased
};

}  // namespace shelvora

#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/copy_row_helpers.h"
#include "features/collection_manager/domain/entry_numbering_settings.h"
#include "features/collection_manager/domain/session_collection_row.h"

// The rows of the "Copy Information" dialog without its widgets: what it opens with, what the
// stored copies replace, which rows are shown, whether anything changed, what a new copy holds,
// what stops a save, what a save sends and how its answer is shown. The dialog reaches the store
// only through its opener's callbacks; this class never does.
namespace shelvora {

struct CopiesDialogTexts;

// The canonical text of a list of copy rows: keys sorted, texts trimmed, "status" values folded
// like a select token. Two lists with one fingerprint hold the same copies.
std::string copyRowsFingerprint(const nlohmann::ordered_json& rows);

class CollectionCopiesDialogRows {
public:
    using Json = nlohmann::ordered_json;

    struct Setup {
        SessionCollectionRow row;
        std::vector<CollectionMaterialTypePreset> materialTypes;
        std::vector<CopyLibraryOption> libraries;
        // The opener's unsaved rows: nothing is loaded and the rows always count as changed.
        bool handoffMode = false;
        std::string globalAccessionMode = "manual";
        // The user's date pattern: the search matches dates as they are shown.
        std::string dateFormat = "d/m/Y";
    };

    // What one save hands to the opener.
    struct SaveRequest {
        SessionCollectionRow record;
        Json rows;
        Json copyFields;
    };

    CollectionCopiesDialogRows(Setup setup, const CopiesDialogTexts& texts);

    const SessionCollectionRow& row() const { return _setup.row; }
    // The saved record when a save succeeded, else the record the dialog was opened with.
    const SessionCollectionRow& activeRow() const { return _savedRow ? *_savedRow : _setup.row; }
    const std::optional<SessionCollectionRow>& savedRow() const { return _savedRow; }
    const std::vector<Json>& fields() const { return _fields; }
    const std::vector<CopyLibraryOption>& libraries() const { return _setup.libraries; }
    const Json& rows() const { return _rows; }
    const Json& baselineRows() const { return _baselineRows; }
    const EntryAccessionSettings& accessionSettings() const { return _accession; }
    bool handoffMode() const { return _setup.handoffMode; }
    // The record is a periodical: its rows carry unique issue keys and group by issue.
    bool periodical() const { return _periodical; }
    // For a periodical, the rows with unique issue keys (the given rows otherwise).
    Json normalizeRows(Json rows) const;
    // Whole rows replaced (archive, restore, a copy added to an issue); the baseline stays.
    void replaceRows(Json rows) { _rows = std::move(rows); _placeholderShown = false; }
    // The rows of an issue pinned to its key in the rows and the baseline alike, so pinning is
    // no change and editing their issue fields keeps them together.
    void pinIssueRows(const std::set<std::size_t>& indexes, const std::string& key);
    const Json& copyFields() const { return _copyFields; }
    // Accession numbers are given by the store (the organization's mode is "auto").
    bool accessionGenerated() const { return _accession.autoGenerate; }

    // The stored copies must be loaded first: a stored record outside hand-off.
    bool requiresHydration() const;
    // Puts every stored copy in place of the opener's rows (one fresh row when there is none).
    void applyLoadedRows(const Json& loaded);

    bool hasUnsavedChanges() const;

    // The indexes of the rows passing the status filter ("all" or an exact status) and the
    // search (lower-cased, against each column's shown text), in row order.
    std::vector<std::size_t> visibleIndexes(std::string_view search, std::string_view statusFilter,
                                            const std::vector<Json>& columns) const;
    // Every distinct non-empty trimmed status of the rows, sorted.
    std::vector<std::string> statusChoices() const;

    // A cell edit: the value replaces the row's, and the cell's error is gone.
    void changeCell(std::size_t index, const std::string& key, const Json& value);
    const std::map<std::string, std::string>& cellErrors() const { return _cellErrors; }
    void clearCellErrors() { _cellErrors.clear(); }

    // What a new copy starts from: the shared values, over them the last row's (no identifiers),
    // "available", the record's page count and a selectable library.
    Json newCopyRow() const;
    // Appends a new copy (numbered provisionally in auto mode); the lone placeholder of a record
    // without copies is replaced. Answers the new row.
    Json appendCopyRow();
    // Back to the rows as last loaded or saved.
    void cancelEdits();

    // The first reason the rows cannot be saved ("Enter ... before saving." or a repeated
    // identifier, whose cell then carries the message); none when they can. A generated accession
    // number is not required; `accessionGenerated` overrides the dialog's own mode.
    std::optional<std::string> validate(const Json& rows, std::optional<bool> accessionGenerated = std::nullopt);
    // The record, rows and copy fields to send for the rows.
    SaveRequest saveRequest(const Json& rows) const;
    // The same with other numbering settings: the record carries them and, while they generate
    // numbers, the added rows go without one.
    SaveRequest saveRequest(const Json& rows, const EntryAccessionSettings& settings) const;

    // Accession numbering of the rows added since the last load or save.
    struct AccessionPreviewRequest {
        std::string libraryId;
        Json accessionSettings;
        Json values;
    };
    // Where the category part of provisional numbers comes from: the record's category, its
    // material type's name, else "GEN".
    std::string accessionCategorySource() const;
    std::size_t addedRowCount() const;
    // Writes provisional numbers into the added rows while numbers are generated: the preview's
    // value at each added row's position, else the locally built number.
    void applyPendingAccessions(const std::vector<std::string>& preview = {});
    // What to ask the store for the added rows' numbers; none in manual mode, without added rows
    // or without a library for them. `defaults` stands for the shared values when given.
    std::optional<AccessionPreviewRequest> accessionPreviewRequest(const Json* defaults = nullptr) const;
    // A new organization mode put over the record's settings.
    void setAccessionMode(const std::string& mode);
    void setAccessionSettings(const EntryAccessionSettings& settings) { _accession = settings; }
    // Shows the saved record: the sent rows reconciled with its copies become the new baseline.
    // Answers the record with those rows, as the opener gets it back.
    SessionCollectionRow applySaved(const Json& sentRows, const SessionCollectionRow& saved);
    // A refusal of the store naming a row of the sent list and a field.
    void markCellError(int rowIndex, const std::string& field, const std::string& storeMessage);

private:
    Json placeholderRow() const;
    void setBaseline(Json rows);

    Setup _setup;
    const CopiesDialogTexts& _texts;
    std::vector<Json> _fields;
    Json _copyFields;
    Json _rows = Json::array();
    Json _baselineRows = Json::array();
    std::string _baselineFingerprint;
    EntryAccessionSettings _accession;
    std::optional<SessionCollectionRow> _savedRow;
    std::map<std::string, std::string> _cellErrors;
    // The rows are the one unsaved row shown for a record without copies.
    bool _placeholderShown = false;
    bool _periodical = false;
};

}  // namespace shelvora

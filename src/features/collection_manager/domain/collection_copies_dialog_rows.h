#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_material_type_preset.h"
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
    // Appends a new copy; the lone placeholder of a record without copies is replaced.
    void appendCopyRow();
    // Back to the rows as last loaded or saved.
    void cancelEdits();

    // The first reason the rows cannot be saved ("Enter ... before saving." or a repeated
    // identifier, whose cell then carries the message); none when they can.
    std::optional<std::string> validate(const Json& rows);
    // The record, rows and copy fields to send for the rows.
    SaveRequest saveRequest(const Json& rows) const;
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
};

}  // namespace shelvora

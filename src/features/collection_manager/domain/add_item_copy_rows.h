#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_accession_mode_state.h"
#include "features/collection_manager/domain/copy_row_helpers.h"
#include "features/collection_manager/domain/entry_numbering_settings.h"

// The copy rows of an item being entered: how the copy count, the shared copy values and the
// rows stay consistent, how generated accession numbers and barcodes are filled in, and the state
// of the store's accession preview. The add-item dialog holds one and rebuilds its copy card from
// values() after every operation; nothing here touches the store.
namespace shelvora {

class AddItemCopyRows {
public:
    using Json = nlohmann::ordered_json;

    static constexpr long long kMinimumCopyCount = 1;
    static constexpr long long kMaximumCopyCount = 999;

    struct Setup {
        std::vector<CopyLibraryOption> libraries;
        std::string activeLibraryId;
        // The categories of the selected material type ({"code", "name"} maps).
        Json categoryValues = Json::array();
        // Whether the page offers the store's accession preview.
        bool previewAvailable = false;
    };

    // One request for the next accession numbers; its answer counts only while it is the newest.
    struct PreviewRequest {
        std::uint64_t generation = 0;
        std::string libraryId;
        Json accessionSettings;
        Json values;
    };

    AddItemCopyRows(Setup setup, Json values, EntryAccessionSettings accession, EntryBarcodeSettings barcode);

    const Json& values() const { return _values; }
    const EntryAccessionSettings& accessionSettings() const { return _accession; }
    const EntryBarcodeSettings& barcodeSettings() const { return _barcode; }
    const std::vector<CopyLibraryOption>& libraries() const { return _setup.libraries; }
    // The shared copy values and the rows as the screens show them (never fewer than one row).
    Json sharedValues() const;
    Json rows() const;
    long long copyCount() const;

    std::string defaultCopyLibraryId() const;
    // The accession category source: the first entered category, as its configured code.
    std::string accessionCategorySource() const;
    // The shared accession number, trimmed (the sample number of the numbering dialogs).
    std::string copyDefaultValue() const;

    // Count 1 with only the first row (a new item, a new material type, a reset).
    void applyStartingCopyCount();
    void applyIdentifierGeneration(const std::vector<std::string>& preview = {});
    void applyCurrentAccessionGeneration() { applyIdentifierGeneration(_previewValues); }
    void applyBarcodeGeneration();
    void clearAccessionValues();
    // Rows without a library get the default library.
    void ensureRowsHaveLibrary();
    // The catalogue values the form edits; a new category asks for a new accession preview, because
    // the numbers may carry its code.
    void setDataFields(const Json& dataFields);

    void updateCopyCount(long long count);
    void updateCopyDefaults(const std::string& key, const Json& value, bool overwrite = false);
    void updateCopyRow(std::size_t index, const std::string& key, const Json& value);
    void appendCopyRowFromDefaults();
    void appendManualAccessionRow();
    void duplicateCopyRow(std::size_t index);
    void clearCopyRow(std::size_t index);
    void deleteCopyRow(std::size_t index);

    // The numbering dialogs' results.
    void setBarcodeSettings(const EntryBarcodeSettings& settings);
    void setAccessionSettings(const EntryAccessionSettings& settings);

    // Starts a preview: the request to send, or none when nothing is to be asked (the state then
    // says why: idle, or failed while numbers are generated without a library or preview).
    std::optional<PreviewRequest> refreshAccessionPreview();
    // The store's answer; ignored unless `generation` is the newest. A list that is not one
    // non-blank number per row marks the preview failed.
    void acceptAccessionPreview(std::uint64_t generation, const std::vector<std::string>& numbers);
    void failAccessionPreview(std::uint64_t generation);
    bool previewLoading() const { return _previewLoading; }
    bool previewFailed() const { return _previewFailed; }
    const std::vector<std::string>& previewValues() const { return _previewValues; }
    // While numbers are generated, a save waits for a confirmed preview.
    bool saveBlockedByPreview() const { return _accession.autoGenerate && (_previewLoading || _previewFailed); }

    // Set by every operation after which the accession preview is to be asked again.
    bool takePreviewDue();

    // Cell errors keyed "<row index>.<field key>"; the dialog's save validation fills them.
    std::map<std::string, std::string>& copyFieldErrors() { return _copyFieldErrors; }
    const std::map<std::string, std::string>& copyFieldErrors() const { return _copyFieldErrors; }
    // Whether an operation cleared the dialog's error message since the last call.
    bool takeErrorCleared();

private:
    void writeRows(Json rows, std::optional<Json> shared, bool writeCount);
    void rowsChanged();

    Setup _setup;
    Json _values;
    EntryAccessionSettings _accession;
    EntryBarcodeSettings _barcode;
    std::uint64_t _previewGeneration = 0;
    std::vector<std::string> _previewValues;
    bool _previewLoading = false;
    bool _previewFailed = false;
    bool _previewDue = false;
    bool _errorCleared = false;
    std::map<std::string, std::string> _copyFieldErrors;
};

// Saves accession settings chosen in the numbering dialog: the organization's mode first when it
// changes, then `persist` with the settings made to follow the mode in effect (the answer); a
// failed persist puts the previous mode back. A mode save that answers nothing, or a blank mode,
// counts as failed: nothing was confirmed as stored. Runs off the UI thread.
using AccessionModeSave =
    std::function<std::optional<CollectionAccessionModeState>(const std::string& mode, std::int64_t revision)>;
EntryAccessionSettings saveAddItemAccessionSettings(const EntryAccessionSettings& current,
                                                    const EntryAccessionSettings& requested, std::int64_t revision,
                                                    const AccessionModeSave& saveMode,
                                                    const std::function<void(const EntryAccessionSettings&)>& persist,
                                                    const std::function<void(std::exception_ptr)>& onUndoFailure);

}  // namespace shelvora

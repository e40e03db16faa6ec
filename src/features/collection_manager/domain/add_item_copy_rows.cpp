#include "features/collection_manager/domain/add_item_copy_rows.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <stdexcept>

#include "core/utils/text.h"
#include "features/collection_manager/domain/accession_settings_save.h"
#include "features/collection_manager/domain/collection_copy_entry.h"
#include "features/collection_manager/domain/copy_numbering.h"
#include "features/collection_manager/domain/entry_helpers.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using material_json::member;

// A whole number from a number or a numeric text; 0 otherwise.
long long entryWholeNumber(const Json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? static_cast<long long>(std::clamp(number, -1e15, 1e15)) : 0;
    }
    if (value.is_string()) {
        const std::string text = trim(value.get<std::string>());
        if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos) return 0;
        try {
            return std::stoll(text);
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

// The first non-blank trimmed "barcode", "barcodeQrCode" or "qrCode".
std::string barcodeValueForRow(const Json& row) {
    for (const char* key : {"barcode", "barcodeQrCode", "qrCode"}) {
        std::string text = material_json::trimmedText(row, key);
        if (!text.empty()) return text;
    }
    return "";
}

void setBarcodeValueOnRow(Json& row, const std::string& barcode) {
    row["barcode"] = barcode;
    row["barcodeQrCode"] = barcode;
    if (row.contains("qrCode")) row["qrCode"] = barcode;
}

// {"libraryId": library} followed by the row's own entries (a row's own library wins).
Json rowWithLibraryFirst(const std::string& libraryId, const Json& row) {
    Json result = Json::object();
    result["libraryId"] = libraryId;
    if (row.is_object()) {
        for (const auto& entry : row.items()) result[entry.key()] = entry.value();
    }
    return result;
}

}  // namespace

AddItemCopyRows::AddItemCopyRows(Setup setup, Json values, EntryAccessionSettings accession,
                                 EntryBarcodeSettings barcode)
    : _setup(std::move(setup)),
      _values(values.is_object() ? std::move(values) : Json::object()),
      _accession(std::move(accession)),
      _barcode(std::move(barcode)) {}

Json AddItemCopyRows::sharedValues() const {
    const Json& shared = member(member(_values, "copyFields"), "standard");
    return shared.is_object() ? shared : Json::object();
}

Json AddItemCopyRows::rows() const { return normalizeCopyRows(member(_values, "copyRows"), sharedValues()); }

long long AddItemCopyRows::copyCount() const { return entryWholeNumber(member(_values, "copyCount")); }

std::string AddItemCopyRows::defaultCopyLibraryId() const {
    const std::string active = trim(_setup.activeLibraryId);
    if (!active.empty()) return active;
    return _setup.libraries.empty() ? "" : _setup.libraries.front().id;
}

std::string AddItemCopyRows::accessionCategorySource() const {
    const Json& category = member(member(_values, "dataFields"), "category");
    std::string value;
    if (category.is_object()) {
        for (const auto& entry : category.items()) {
            value = trim(material_json::textForm(entry.value()).value_or(""));
            if (!value.empty()) break;
        }
    }
    if (value.empty()) return "";
    const std::string wanted = toLowerAscii(value);
    if (_setup.categoryValues.is_array()) {
        for (const Json& entry : _setup.categoryValues) {
            const std::string code = material_json::trimmedText(entry, "code");
            const std::string name = material_json::trimmedText(entry, "name");
            if (toLowerAscii(code) == wanted || toLowerAscii(name) == wanted) return code.empty() ? value : code;
        }
    }
    return value;
}

std::string AddItemCopyRows::copyDefaultValue() const { return material_json::trimmedText(sharedValues(), "accessionNumber"); }

void AddItemCopyRows::writeRows(Json rows, std::optional<Json> shared, bool writeCount) {
    if (writeCount) _values["copyCount"] = static_cast<long long>(rows.size());
    _values["copyRows"] = std::move(rows);
    if (shared) {
        Json copyFields = member(_values, "copyFields").is_object() ? _values["copyFields"] : Json::object();
        copyFields["standard"] = std::move(*shared);
        _values["copyFields"] = std::move(copyFields);
    }
}

void AddItemCopyRows::rowsChanged() {
    _errorCleared = true;
    _previewDue = true;
}

void AddItemCopyRows::applyStartingCopyCount() {
    Json first = Json::array();
    first.push_back(rows().front());
    _values["copyCount"] = 1;
    _values["copyRows"] = std::move(first);
}

void AddItemCopyRows::ensureRowsHaveLibrary() { _values = ensureCopyRowsHaveLibrary(_values, defaultCopyLibraryId()); }

void AddItemCopyRows::setDataFields(const Json& dataFields) {
    const Json before = member(member(_values, "dataFields"), "category");
    _values["dataFields"] = dataFields.is_object() ? dataFields : Json::object();
    if (member(_values["dataFields"], "category") != before) {
        _previewValues.clear();
        _previewDue = true;
    }
}

void AddItemCopyRows::applyIdentifierGeneration(const std::vector<std::string>& preview) {
    if (_accession.autoGenerate) {
        const std::string category = accessionCategorySource();
        Json current = rows();
        for (std::size_t i = 0; i < current.size(); ++i) {
            current[i]["accessionNumber"] = i < preview.size()
                                                ? preview[i]
                                                : buildAccessionNumber(_accession, static_cast<long long>(i), category);
        }
        Json shared = sharedValues();
        shared["accessionNumber"] = current.empty() ? Json("") : current[0]["accessionNumber"];
        writeRows(std::move(current), std::move(shared), false);
    }
    applyBarcodeGeneration();
}

void AddItemCopyRows::applyBarcodeGeneration() {
    if (!_barcode.autoGenerate) return;
    Json current = rows();
    for (std::size_t i = 0; i < current.size(); ++i) {
        const std::string barcode = _barcode.source == "accession"
                                        ? material_json::trimmedText(current[i], "accessionNumber")
                                        : buildBarcodeNumber(_barcode, static_cast<long long>(i));
        if (!barcode.empty()) setBarcodeValueOnRow(current[i], barcode);
    }
    Json shared = sharedValues();
    const std::string first = current.empty() ? "" : barcodeValueForRow(current[0]);
    if (!first.empty()) setBarcodeValueOnRow(shared, first);
    writeRows(std::move(current), std::move(shared), false);
}

void AddItemCopyRows::clearAccessionValues() {
    Json current = rows();
    for (Json& row : current) row["accessionNumber"] = "";
    Json shared = sharedValues();
    shared["accessionNumber"] = "";
    writeRows(std::move(current), std::move(shared), false);
}

void AddItemCopyRows::updateCopyCount(long long count) {
    const long long wanted = std::clamp(count, kMinimumCopyCount, kMaximumCopyCount);
    const Json& stored = member(_values, "copyRows");
    const auto storedRows = stored.is_array() ? static_cast<long long>(stored.size()) : 0;
    if (copyCount() == wanted && storedRows == wanted) return;
    Json shared = sharedValues();
    Json resized = collection_entry::resizeEntryCopies(rows(), shared, wanted);
    if (wanted == 1 && !resized.empty()) shared = resized[0];
    _values["copyCount"] = wanted;
    writeRows(std::move(resized), std::move(shared), false);
    applyCurrentAccessionGeneration();
    rowsChanged();
}

void AddItemCopyRows::updateCopyDefaults(const std::string& key, const Json& value, bool overwrite) {
    Json shared = sharedValues();
    Json updated = collection_entry::updateSharedCopyField(rows(), shared, key, value, overwrite);
    shared[key] = value;
    writeRows(std::move(updated), std::move(shared), false);
    if (key == "accessionNumber") {
        applyCurrentAccessionGeneration();
    } else {
        applyBarcodeGeneration();
    }
    const std::string suffix = "." + key;
    std::erase_if(_copyFieldErrors, [&](const auto& entry) { return endsWith(entry.first, suffix); });
    _errorCleared = true;
    if (key == "libraryId") _previewDue = true;
}

void AddItemCopyRows::updateCopyRow(std::size_t index, const std::string& key, const Json& value) {
    Json current = rows();
    if (index >= current.size()) return;
    Json row = rowWithLibraryFirst(defaultCopyLibraryId(), current[index]);
    row[key] = value;
    current[index] = row;
    std::optional<Json> shared;
    if (current.size() == 1) shared = row;
    writeRows(std::move(current), std::move(shared), true);
    applyBarcodeGeneration();
    _copyFieldErrors.erase(std::to_string(index) + "." + key);
    _errorCleared = true;
    if (key == "libraryId") _previewDue = true;
}

void AddItemCopyRows::appendCopyRowFromDefaults() {
    Json current = rows();
    // A new row inherits the shared details but never another copy's identifiers: a scanner
    // filling barcodes row by row must start from an empty cell.
    Json row = copyDefaultsForNewRow(sharedValues());
    row["libraryId"] = defaultCopyLibraryId();
    current.push_back(std::move(row));
    writeRows(std::move(current), std::nullopt, true);
    applyCurrentAccessionGeneration();
    rowsChanged();
}

void AddItemCopyRows::appendManualAccessionRow() {
    const std::string typed = copyDefaultValue();
    if (_accession.autoGenerate || typed.empty()) return;
    Json current = rows();
    Json shared = sharedValues();
    if (current.size() == 1 && material_json::trimmedText(current[0], "accessionNumber").empty()) {
        Json row = rowWithLibraryFirst(defaultCopyLibraryId(), current[0]);
        for (const auto& entry : shared.items()) row[entry.key()] = entry.value();
        row["accessionNumber"] = typed;
        current[0] = std::move(row);
    } else {
        Json row = shared;
        row["libraryId"] = defaultCopyLibraryId();
        row["accessionNumber"] = typed;
        current.push_back(std::move(row));
    }
    shared["accessionNumber"] = "";
    writeRows(std::move(current), std::move(shared), true);
    applyBarcodeGeneration();
    rowsChanged();
}

void AddItemCopyRows::duplicateCopyRow(std::size_t index) {
    Json current = rows();
    if (index >= current.size()) return;
    current.insert(current.begin() + static_cast<std::ptrdiff_t>(index + 1), copyDefaultsForNewRow(current[index]));
    writeRows(std::move(current), std::nullopt, true);
    applyCurrentAccessionGeneration();
    rowsChanged();
}

void AddItemCopyRows::clearCopyRow(std::size_t index) {
    Json current = rows();
    if (index >= current.size()) return;
    current[index] = Json::object();
    writeRows(std::move(current), std::nullopt, false);
    applyCurrentAccessionGeneration();
    rowsChanged();
}

void AddItemCopyRows::deleteCopyRow(std::size_t index) {
    Json current = rows();
    if (index >= current.size()) return;
    current.erase(current.begin() + static_cast<std::ptrdiff_t>(index));
    if (current.empty()) current.push_back(sharedValues());
    writeRows(std::move(current), std::nullopt, true);
    applyCurrentAccessionGeneration();
    rowsChanged();
}

void AddItemCopyRows::setBarcodeSettings(const EntryBarcodeSettings& settings) {
    _barcode = settings;
    applyBarcodeGeneration();
    rowsChanged();
}

void AddItemCopyRows::setAccessionSettings(const EntryAccessionSettings& settings) {
    _accession = settings;
    _previewValues.clear();
    if (_accession.autoGenerate) {
        applyIdentifierGeneration();
    } else {
        clearAccessionValues();
        applyBarcodeGeneration();
    }
    rowsChanged();
}

std::optional<AddItemCopyRows::PreviewRequest> AddItemCopyRows::refreshAccessionPreview() {
    const std::uint64_t generation = ++_previewGeneration;
    _previewDue = false;
    if (copyCount() == 0) {
        _previewLoading = false;
        _previewFailed = false;
        _previewValues.clear();
        return std::nullopt;
    }
    const auto libraries = deriveLibraryIdsFromCopyRows(rows(), defaultCopyLibraryId());
    if (_accession.autoGenerate && _setup.previewAvailable && !libraries.empty()) {
        _previewLoading = true;
        _previewFailed = false;
        return PreviewRequest{generation, libraries.front(), _accession.toMap(), _values};
    }
    _previewLoading = false;
    _previewFailed = _accession.autoGenerate;
    if (!_previewFailed) {
        const bool hadValues = !_previewValues.empty();
        _previewValues.clear();
        if (hadValues) clearAccessionValues();
        applyBarcodeGeneration();
    }
    return std::nullopt;
}

void AddItemCopyRows::acceptAccessionPreview(std::uint64_t generation, const std::vector<std::string>& numbers) {
    if (generation != _previewGeneration) return;
    std::vector<std::string> trimmed;
    for (const auto& number : numbers) trimmed.push_back(trim(number));
    const bool complete = trimmed.size() == rows().size() &&
                          std::none_of(trimmed.begin(), trimmed.end(), [](const auto& n) { return n.empty(); });
    if (!complete) {
        failAccessionPreview(generation);
        return;
    }
    _previewLoading = false;
    _previewFailed = false;
    _previewValues = std::move(trimmed);
    applyIdentifierGeneration(_previewValues);
}

void AddItemCopyRows::failAccessionPreview(std::uint64_t generation) {
    if (generation != _previewGeneration) return;
    _previewLoading = false;
    _previewFailed = true;
}

bool AddItemCopyRows::takePreviewDue() { return std::exchange(_previewDue, false); }

bool AddItemCopyRows::takeErrorCleared() { return std::exchange(_errorCleared, false); }

EntryAccessionSettings saveAddItemAccessionSettings(const EntryAccessionSettings& current,
                                                    const EntryAccessionSettings& requested, std::int64_t revision,
                                                    const AccessionModeSave& saveMode,
                                                    const std::function<void(const EntryAccessionSettings&)>& persist,
                                                    const std::function<void(std::exception_ptr)>& onUndoFailure) {
    const std::function<CollectionAccessionModeState(const std::string&, std::int64_t)> confirmedSave =
        [&saveMode](const std::string& mode, std::int64_t expected) {
            const auto answer = saveMode ? saveMode(mode, expected) : std::nullopt;
            if (!answer || trim(answer->mode).empty()) throw std::runtime_error("The accession mode was not saved.");
            return *answer;
        };
    const std::function<EntryAccessionSettings(const std::string&)> persistInMode = [&](const std::string& mode) {
        EntryAccessionSettings pending = withGlobalAccessionMode(requested, mode);
        persist(pending);
        return pending;
    };
    return saveAccessionSettingsWithCompensation<EntryAccessionSettings>(
        current.autoGenerate ? "auto" : "manual", requested.autoGenerate ? "auto" : "manual", revision, confirmedSave,
        persistInMode, onUndoFailure);
}

}  // namespace shelvora

#include "features/collection_manager/domain/collection_copies_dialog_rows.h"

#include <algorithm>

#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/add_item_save_feedback.h"
#include "features/collection_manager/domain/copies_dialog_texts.h"
#include "features/collection_manager/domain/copy_cell_values.h"
#include "features/collection_manager/domain/copy_viewer_fields.h"
#include "features/collection_manager/domain/entry_required_fields.h"
#include "core/domain/collection/material_json_values.h"
#include "features/collection_manager/domain/periodical_issue_groups.h"
#include "features/collection_manager/domain/periodical_issue_keys.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// A JSON string: quotes, backslashes and control characters escaped, so the text stays one-to-one.
void appendFingerprintText(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[(c >> 4) & 0xF];
            out += kHex[c & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Written straight into one text, without an intermediate document: keys in ascending order,
// texts trimmed, status values (also inside lists under "status") as select tokens.
void appendStableCopyRowValue(std::string& out, const Json& value, bool statusValue) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        appendFingerprintText(out, statusValue ? copySelectToken(text) : trim(text));
        return;
    }
    if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const Json& entry : value) {
            if (!first) out += ',';
            first = false;
            appendStableCopyRowValue(out, entry, statusValue);
        }
        out += ']';
        return;
    }
    if (value.is_object()) {
        std::vector<std::pair<std::string_view, const Json*>> entries;
        entries.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it) entries.emplace_back(it.key(), &it.value());
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        out += '{';
        bool first = true;
        for (const auto& [key, entry] : entries) {
            if (!first) out += ',';
            first = false;
            appendFingerprintText(out, key);
            out += ':';
            appendStableCopyRowValue(out, *entry, key == "status");
        }
        out += '}';
        return;
    }
    out += value.dump();
}

Json copiesDialogRowList(const Json& value) { return value.is_array() ? value : Json::array(); }

std::vector<std::string> copiesDialogItemLibraryIds(const SessionCollectionRow& row) { return row.libraryIds; }

}  // namespace

std::string copyRowsFingerprint(const Json& rows) {
    std::string out;
    out.reserve(rows.is_array() ? rows.size() * 256 : 2);
    appendStableCopyRowValue(out, rows.is_array() ? rows : Json::array(), false);
    return out;
}

CollectionCopiesDialogRows::CollectionCopiesDialogRows(Setup setup, const CopiesDialogTexts& texts)
    : _setup(std::move(setup)), _texts(texts) {
    const SessionCollectionRow& row = _setup.row;
    _periodical = periodicals::isPeriodicalCopyDialogRow(row, _setup.materialTypes);
    _fields = copyDialogFields(row, _setup.materialTypes);
    if (_periodical) _fields = periodicals::periodicalCopyDialogFields(_fields);
    _copyFields = row.copyFields.is_object() ? row.copyFields : Json::object();
    _accession = withGlobalAccessionMode(EntryAccessionSettings::fromMap(row.accessionSettings), _setup.globalAccessionMode);

    Json standard = copyDefaultsWithCatalogPageNumber(
        copyDefaultsForNewRow(material_json::member(_copyFields, "standard")), row.dataFields);
    const std::string library =
        selectCopyLibraryId(standard, _setup.libraries, copiesDialogItemLibraryIds(row), copiesDialogRowList(row.copyRows));
    _copyFields["standard"] = withCopyLibraryDefault(std::move(standard), library, _setup.libraries);

    Json given = Json::array();
    for (const Json& copy : copiesDialogRowList(row.copyRows)) {
        given.push_back(copyDefaultsWithCatalogPageNumber(copy, row.dataFields));
    }
    given = normalizeRows(std::move(given));
    _rows = given.empty() ? Json::array({_copyFields["standard"]}) : given;
    _placeholderShown = given.empty();
    setBaseline(given);
}

bool CollectionCopiesDialogRows::requiresHydration() const {
    return !_setup.handoffMode && !trim(_setup.row.id).empty();
}

Json CollectionCopiesDialogRows::placeholderRow() const {
    const Json& standard = material_json::member(_copyFields, "standard");
    const std::string library =
        selectCopyLibraryId(standard, _setup.libraries, copiesDialogItemLibraryIds(_setup.row), Json::array());
    return withCopyLibraryDefault(standard.is_object() ? standard : Json::object(), library, _setup.libraries);
}

void CollectionCopiesDialogRows::setBaseline(Json rows) {
    _baselineRows = std::move(rows);
    _baselineFingerprint = copyRowsFingerprint(_baselineRows);
}

Json CollectionCopiesDialogRows::normalizeRows(Json rows) const {
    if (!_periodical) return rows;
    return periodicals::ensureUniquePeriodicalIssueKeys(rows, _setup.row.title);
}

void CollectionCopiesDialogRows::applyLoadedRows(const Json& loaded) {
    const Json list = normalizeRows(copiesDialogRowList(loaded));
    _placeholderShown = list.empty();
    if (list.empty()) {
        _rows = Json::array({placeholderRow()});
    } else {
        _rows = Json::array();
        for (const Json& copy : list) _rows.push_back(copyDefaultsWithCatalogPageNumber(copy, _setup.row.dataFields));
    }
    // The baseline is the store's rows as they are: a page count filled in above is a change.
    setBaseline(list);
}

bool CollectionCopiesDialogRows::hasUnsavedChanges() const {
    return _setup.handoffMode || copyRowsFingerprint(_rows) != _baselineFingerprint;
}

std::vector<std::size_t> CollectionCopiesDialogRows::visibleIndexes(std::string_view search,
                                                                    std::string_view statusFilter,
                                                                    const std::vector<Json>& columns) const {
    const std::string query = toLowerUnicode(trim(search));
    std::vector<std::size_t> indexes;
    for (std::size_t index = 0; index < _rows.size(); ++index) {
        const Json& row = _rows[index];
        if (statusFilter != "all" && material_json::trimmedText(row, "status") != statusFilter) continue;
        bool matches = query.empty();
        for (std::size_t c = 0; !matches && c < columns.size(); ++c) {
            matches = toLowerUnicode(copyInformationCellText(row, columns[c], _texts, _setup.dateFormat)).find(query) != std::string::npos;
        }
        if (matches) indexes.push_back(index);
    }
    return indexes;
}

std::vector<std::string> CollectionCopiesDialogRows::statusChoices() const {
    std::set<std::string> statuses;
    for (const Json& row : _rows) {
        std::string status = material_json::trimmedText(row, "status");
        if (!status.empty()) statuses.insert(std::move(status));
    }
    return {statuses.begin(), statuses.end()};
}

void CollectionCopiesDialogRows::changeCell(std::size_t index, const std::string& key, const Json& value) {
    _cellErrors.erase(std::to_string(index) + "." + key);
    if (index >= _rows.size()) return;
    if (!_rows[index].is_object()) _rows[index] = Json::object();
    _rows[index][key] = value;
}

Json CollectionCopiesDialogRows::newCopyRow() const {
    const Json& shared = material_json::member(_copyFields, "standard");
    Json row = copyDefaultsForNewRow(shared);
    const Json last = _rows.empty() ? Json::object() : copyDefaultsForNewRow(_rows.back());
    for (const auto& [key, value] : last.items()) row[key] = value;
    row["status"] = "available";
    row = copyDefaultsWithCatalogPageNumber(row, _setup.row.dataFields);
    const std::string library = selectCopyLibraryId(shared, _setup.libraries, copiesDialogItemLibraryIds(_setup.row), _rows);
    return withCopyLibraryDefault(std::move(row), library, _setup.libraries);
}

Json CollectionCopiesDialogRows::appendCopyRow() {
    Json added = newCopyRow();
    const Json answer = added;
    // A record without copies opens with one unsaved placeholder; the first added copy takes its
    // place, and the copies added after it are kept.
    if (_placeholderShown && _baselineRows.empty() && activeRow().copies == 0 && _rows.size() == 1) _rows = Json::array();
    _placeholderShown = false;
    _rows.push_back(std::move(added));
    applyPendingAccessions();
    return answer;
}

void CollectionCopiesDialogRows::cancelEdits() {
    _cellErrors.clear();
    _placeholderShown = _baselineRows.empty();
    _rows = _baselineRows.empty() ? Json::array({material_json::member(_copyFields, "standard")}) : _baselineRows;
}

std::optional<std::string> CollectionCopiesDialogRows::validate(const Json& rows,
                                                                std::optional<bool> accessionGenerated) {
    _cellErrors.clear();
    const bool generated = accessionGenerated.value_or(this->accessionGenerated());
    const Json list = copiesDialogRowList(rows);
    for (std::size_t index = 0; index < list.size(); ++index) {
        for (const Json& field : _fields) {
            const Json& visible = material_json::member(field, "visible");
            const Json& required = material_json::member(field, "required");
            const std::string key = material_json::trimmedText(field, "key");
            if ((visible.is_boolean() && !visible.get<bool>()) || !(required.is_boolean() && required.get<bool>())) continue;
            if (key == "accessionNumber" && generated) continue;
            if (!isEmptyEntryValue(material_json::member(list[index], key))) continue;
            const std::string label = material_json::trimmedText(field, "label");
            // "Copy" stays English in every language, as the stored messages do.
            return fillCopiesText(_texts.enterBeforeSaving,
                                  "Copy " + std::to_string(index + 1) + ": " + (label.empty() ? key : label));
        }
    }
    if (const auto repeated = repeatedCopyIdentifier(list, _texts)) {
        _cellErrors[std::to_string(repeated->row) + "." + repeated->key] = repeated->message;
        return repeated->message;
    }
    return std::nullopt;
}

CollectionCopiesDialogRows::SaveRequest CollectionCopiesDialogRows::saveRequest(const Json& rows) const {
    return saveRequest(rows, _accession);
}

CollectionCopiesDialogRows::SaveRequest CollectionCopiesDialogRows::saveRequest(
    const Json& rows, const EntryAccessionSettings& settings) const {
    SaveRequest request;
    request.rows = Json::array();
    const Json list = copiesDialogRowList(rows);
    for (std::size_t index = 0; index < list.size(); ++index) {
        Json row = list[index];
        // The store numbers added copies; a provisional number shown meanwhile is not sent.
        if (settings.autoGenerate && index >= _baselineRows.size() && row.is_object()) row["accessionNumber"] = "";
        request.rows.push_back(std::move(row));
    }
    request.rows = normalizeRows(std::move(request.rows));
    request.copyFields = _copyFields;
    request.copyFields["standard"] = copyDefaultsForNewRow(
        request.rows.empty() ? material_json::member(_copyFields, "standard") : request.rows.front());
    request.record = activeRow();
    request.record.accessionSettings = settings.toMap();
    return request;
}

SessionCollectionRow CollectionCopiesDialogRows::applySaved(const Json& sentRows, const SessionCollectionRow& saved) {
    const Json shown = reconcileSavedCopyRows(sentRows, saved.copyRows, copyDateFieldKeys(_fields));
    SessionCollectionRow result = saved;
    result.copyRows = shown;
    result.copies = static_cast<long long>(shown.size());
    _savedRow = result;
    _accession = EntryAccessionSettings::fromMap(result.accessionSettings);
    _copyFields = result.copyFields.is_object() ? result.copyFields : Json::object();
    _rows = shown;
    _placeholderShown = false;
    setBaseline(shown);
    _cellErrors.clear();
    return result;
}

void CollectionCopiesDialogRows::markCellError(int rowIndex, const std::string& field, const std::string& storeMessage) {
    _cellErrors[std::to_string(rowIndex) + "." + field] =
        field == "accessionNumber" ? std::string(_texts.accessionInUse) : storeMessage;
}

void CollectionCopiesDialogRows::pinIssueRows(const std::set<std::size_t>& indexes, const std::string& key) {
    _rows = periodicals::stabilizePeriodicalIssueRows(_rows, indexes, key);
    std::set<std::size_t> stored;
    for (const std::size_t index : indexes) {
        if (index < _baselineRows.size()) stored.insert(index);
    }
    setBaseline(periodicals::stabilizePeriodicalIssueRows(_baselineRows, stored, key));
}

}  // namespace shelvora

#include "features/collection_manager/domain/periodical_register_rules.h"

#include <algorithm>
#include <array>

#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/periodical_register_texts.h"

namespace shelvora::periodical_register {

namespace {

// A JSON value as text: strings as they are, numbers and flags written out, null and containers empty.
std::string valueText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    if (value.is_number_unsigned()) return std::to_string(value.get<unsigned long long>());
    if (value.is_number_float() || value.is_boolean()) return value.dump();
    return {};
}

std::vector<std::string> trimmedList(const Json& row, std::string_view key) {
    std::vector<std::string> list;
    if (!row.is_object()) return list;
    const auto found = row.find(std::string(key));
    if (found == row.end() || !found->is_array()) return list;
    for (const auto& item : *found) {
        std::string value = trim(valueText(item));
        if (!value.empty()) list.push_back(std::move(value));
    }
    return list;
}

bool isIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

bool isDateKey(const std::string& key) { return key == "issueDate" || key == "publicationDate"; }

struct Column {
    int width;
    const char* sortKey;
    bool accessions;  // shown only with accession numbers
};

// The table's columns: tick box, title, issue, three dates, copies, accessions, library,
// status and actions.
constexpr std::array<Column, 11> kColumns{{{100, "", false},
                                           {260, "title", false},
                                           {180, "", false},
                                           {140, "issueDate", false},
                                           {150, "publicationDate", false},
                                           {140, "arrivalDate", false},
                                           {90, "copyCount", false},
                                           {180, "", true},
                                           {180, "library", false},
                                           {200, "", false},
                                           {100, "", false}}};

std::vector<const Column*> shownColumns(bool withAccessions) {
    std::vector<const Column*> shown;
    for (const auto& column : kColumns) {
        if (!column.accessions || withAccessions) shown.push_back(&column);
    }
    return shown;
}

}  // namespace

// --- Row helpers ----------------------------------------------------------------------------

std::string text(const Json& row, std::string_view key) {
    if (!row.is_object()) return {};
    const auto found = row.find(std::string(key));
    return found == row.end() ? std::string() : trim(valueText(*found));
}

bool accessionEnabled(const Json& row) {
    if (!row.is_object()) return true;
    const auto found = row.find("accessionEnabled");
    return found == row.end() || !found->is_boolean() || found->get<bool>();
}

std::vector<std::string> accessions(const Json& row) { return trimmedList(row, "accessionNumbers"); }
std::vector<std::string> copyIds(const Json& row) { return trimmedList(row, "copyIds"); }

bool showAccessions(const Json& rows) {
    if (!rows.is_array() || rows.empty()) return true;
    return std::any_of(rows.begin(), rows.end(), [](const Json& row) { return accessionEnabled(row); });
}

std::string date(const Json& row, std::string_view key, std::string_view datePattern, std::string_view notAvailable) {
    const std::string value = text(row, key);
    if (value.empty()) return std::string(notAvailable);
    return DateFormatter::formatDateOnly(value, datePattern);
}

std::string issue(const Json& row, const PeriodicalRegisterTexts& texts) {
    const std::string volume = text(row, "volumeNumber");
    const std::string number = text(row, "issueNumber");
    if (volume.empty() && number.empty()) return std::string(texts.notAvailable);
    std::vector<std::string> parts;
    if (!volume.empty()) parts.push_back(std::string(texts.volumeNumber) + ": " + volume);
    if (!number.empty()) parts.push_back(std::string(texts.issue) + ": " + number);
    return join(parts, " \u00B7 ");
}

std::string volumeSlashIssue(const Json& row) {
    std::vector<std::string> parts;
    for (const char* key : {"volumeNumber", "issueNumber"}) {
        std::string value = text(row, key);
        if (!value.empty()) parts.push_back(std::move(value));
    }
    return join(parts, " / ");
}

Json copyCount(const Json& row) {
    if (!row.is_object()) return 0;
    const auto found = row.find("copyCount");
    return found == row.end() || found->is_null() ? Json(0) : *found;
}

std::string copyCountText(const Json& row) {
    const std::string value = trim(valueText(copyCount(row)));
    return value.empty() ? std::string("0") : value;
}

// --- Status ---------------------------------------------------------------------------------

std::string normalizedStatus(std::string_view status) {
    std::string key = toLowerAscii(trim(status));
    std::replace_if(key.begin(), key.end(), [](char c) { return isAsciiSpace(c); }, '_');
    return key;
}

StatusStyle statusStyle(std::string_view status, const PeriodicalRegisterTexts& texts) {
    StatusStyle style;
    style.key = normalizedStatus(status);
    if (style.key.empty()) style.key = "received";
    if (style.key == "received") return {style.key, 0x047857, 0x6EE7B7, texts.statusReceived};
    if (style.key == "pending") return {style.key, 0x92400E, 0xFCD34D, texts.statusPending};
    if (style.key == "delayed") return {style.key, 0xC2410C, 0xFDBA74, texts.statusDelayed};
    if (style.key == "missing") return {style.key, 0xB91C1C, 0xFCA5A5, texts.statusMissing};
    if (style.key == "archived") return {style.key, 0x1D4ED8, 0x93C5FD, texts.statusArchived};
    return {style.key, 0x64748B, 0x94A3B8, texts.statusReceived};
}

// --- Request --------------------------------------------------------------------------------

int RegisterRequest::activeFilterCount() const { return trim(libraryId).empty() ? 0 : 1; }

void RegisterRequest::toggleSort(const std::string& key) {
    if (key == sortKey) {
        sortAscending = !sortAscending;
    } else {
        sortKey = key;
        sortAscending = true;
    }
    page = 0;
}

std::vector<std::string> searchFieldKeys(bool withAccessions) {
    std::vector<std::string> keys{"all", "title", "issue"};
    if (withAccessions) keys.emplace_back("accession");
    keys.emplace_back("library");
    return keys;
}

int sortColumn(const std::string& sortKey, bool withAccessions) {
    const auto shown = shownColumns(withAccessions);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (*shown[i]->sortKey && sortKey == shown[i]->sortKey) return static_cast<int>(i);
    }
    return -1;
}

std::string columnSortKey(int column, bool withAccessions) {
    const auto shown = shownColumns(withAccessions);
    if (column < 0 || column >= static_cast<int>(shown.size())) return {};
    return shown[column]->sortKey;
}

std::vector<int> columnWidths(bool withAccessions) {
    std::vector<int> widths;
    for (const Column* column : shownColumns(withAccessions)) widths.push_back(column->width);
    return widths;
}

// --- Selection ------------------------------------------------------------------------------

void RegisterSelection::tick(const std::string& id, bool ticked) {
    if (ticked) _ids.insert(id);
    else _ids.erase(id);
}

void RegisterSelection::tickAll(const Json& rows, bool ticked) {
    _ids.clear();
    if (!ticked || !rows.is_array()) return;
    for (const auto& row : rows) _ids.insert(text(row, "id"));
}

bool RegisterSelection::allTicked(const Json& rows) const {
    if (!rows.is_array() || rows.empty()) return false;
    return std::all_of(rows.begin(), rows.end(), [this](const Json& row) { return _ids.contains(text(row, "id")); });
}

Json RegisterSelection::exportRows(const Json& rows) const {
    if (!rows.is_array()) return Json::array();
    if (_ids.empty()) return rows;
    Json kept = Json::array();
    for (const auto& row : rows) {
        if (_ids.contains(text(row, "id"))) kept.push_back(row);
    }
    return kept;
}

// --- Row actions ----------------------------------------------------------------------------

std::vector<RowAction> rowActions(const Json& row, const std::function<bool(std::string_view)>& hasPermission,
                                  bool isAdmin) {
    const auto can = [&](std::string_view key) { return hasPermission && hasPermission(key); };
    std::vector<RowAction> actions{RowAction::ViewDetails, RowAction::ViewIssueHistory};
    if (can("audit_logs.view")) actions.push_back(RowAction::ViewHistory);
    if (accessionEnabled(row)) {
        actions.push_back(RowAction::CopyAccession);
        actions.push_back(RowAction::CopyInformation);
    }
    if (can("collections.update")) actions.push_back(RowAction::EditCopyDetails);
    if (can("circulation.return")) {
        actions.push_back(RowAction::ReportLost);
        actions.push_back(RowAction::ReportDamaged);
    }
    if (isAdmin && can("collections.delete")) actions.push_back(RowAction::DeleteEntry);
    return actions;
}

bool isDestructive(RowAction action) {
    return action == RowAction::ReportLost || action == RowAction::ReportDamaged || action == RowAction::DeleteEntry;
}

std::string_view actionLabel(RowAction action, const PeriodicalRegisterTexts& texts) {
    switch (action) {
        case RowAction::ViewDetails: return texts.viewDetails;
        case RowAction::ViewIssueHistory: return texts.viewIssueHistory;
        case RowAction::ViewHistory: return texts.viewHistory;
        case RowAction::CopyAccession: return texts.copyAccession;
        case RowAction::CopyInformation: return texts.copyInformation;
        case RowAction::EditCopyDetails: return texts.editCopyDetails;
        case RowAction::ReportLost: return texts.reportLost;
        case RowAction::ReportDamaged: return texts.reportDamaged;
        case RowAction::DeleteEntry: break;
    }
    return texts.deleteEntry;
}

// --- Edit -----------------------------------------------------------------------------------

const std::vector<std::string>& issueValueKeys() {
    static const std::vector<std::string> keys{"volumeNumber", "issueNumber", "acquisitionSource", "vendor",
                                               "pricePerCopy", "issueDate",   "publicationDate"};
    return keys;
}

std::string dateInput(const Json& row, std::string_view key) {
    std::string value = row.is_object() && row.contains(std::string(key)) ? valueText(row.at(std::string(key))) : "";
    const auto cut = value.find('T');
    if (cut != std::string::npos) value.resize(cut);
    return value;
}

Json openedIssueValues(const Json& row) {
    Json values = Json::object();
    for (const auto& key : issueValueKeys()) {
        if (isDateKey(key)) {
            values[key] = trim(dateInput(row, key));
        } else {
            values[key] = text(row, key);
        }
    }
    return values;
}

std::string comparableValue(const std::string& key, const Json& values, std::string_view datePattern) {
    std::string value = text(values, key);
    if (!isDateKey(key) || value.empty() || isIsoDate(value)) return value;
    if (auto normalized = DateFormatter::normalizeDateOnly(value, datePattern)) return *normalized;
    return value;
}

bool issueDraftChanged(const Json& opened, const Json& edited, std::string_view datePattern) {
    return std::any_of(issueValueKeys().begin(), issueValueKeys().end(), [&](const std::string& key) {
        return comparableValue(key, opened, datePattern) != comparableValue(key, edited, datePattern);
    });
}

Json changedIssueValues(const Json& opened, const Json& edited, std::string_view datePattern) {
    Json changed = Json::object();
    for (const auto& key : issueValueKeys()) {
        std::string value = comparableValue(key, edited, datePattern);
        if (value != comparableValue(key, opened, datePattern)) changed[key] = std::move(value);
    }
    return changed;
}

// --- Outcomes -------------------------------------------------------------------------------

long long batchAffected(const Json& result) {
    if (!result.is_object()) return 0;
    const auto found = result.find("affected");
    if (found == result.end()) return 0;
    if (found->is_number_integer()) return found->get<long long>();
    if (found->is_number_unsigned()) return static_cast<long long>(found->get<unsigned long long>());
    if (found->is_number_float()) return static_cast<long long>(found->get<double>());
    if (found->is_string()) {
        try {
            std::size_t used = 0;
            const std::string value = trim(found->get<std::string>());
            const long long number = std::stoll(value, &used);
            return used == value.size() ? number : 0;
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

std::size_t batchSkipped(const Json& result) {
    if (!result.is_object()) return 0;
    const auto found = result.find("skippedCopyIds");
    return found != result.end() && found->is_array() ? found->size() : 0;
}

Outcome editOutcome(const Json& result, std::size_t copyCount, const PeriodicalRegisterTexts& texts) {
    const long long affected = batchAffected(result);
    const std::size_t skipped = batchSkipped(result);
    if (affected == 0) {
        const std::size_t count = skipped >= 1 ? skipped : copyCount;
        return {fillCollectionsText(texts.skipped, {{"count", std::to_string(count)}}), true};
    }
    std::string message(texts.refreshed);
    if (skipped > 0) message += " " + fillCollectionsText(texts.skipped, {{"count", std::to_string(skipped)}});
    return {message, false};
}

Outcome deleteOutcome(const Json& result, const PeriodicalRegisterTexts& texts) {
    const long long affected = batchAffected(result);
    const std::size_t skipped = batchSkipped(result);
    if (affected == 0) return {std::string(texts.nothingDeleted), true};
    std::string message = fillCollectionsText(texts.copiesDeleted, {{"count", std::to_string(affected)}});
    if (skipped > 0) message += " " + fillCollectionsText(texts.skipped, {{"count", std::to_string(skipped)}});
    return {message, false};
}

// --- Delete ---------------------------------------------------------------------------------

std::string deleteConfirmText(const Json& row) {
    std::vector<std::string> parts;
    for (const char* key : {"title", "volumeNumber", "issueNumber"}) {
        std::string value = text(row, key);
        if (!value.empty()) parts.push_back(std::move(value));
    }
    return join(parts, " ");
}

bool deleteConfirmMatches(std::string_view confirmText, std::string_view typed) {
    return !confirmText.empty() && trim(typed) == confirmText;
}

}  // namespace shelvora::periodical_register

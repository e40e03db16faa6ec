#include "core/database/sqlite/modules/collection_items/copy_identifier_probe.h"

#include <array>

namespace shelvora::collection {

namespace {

constexpr std::array<std::string_view, 4> kColumns = {"accession_number", "barcode", "qr_code", "rfid_uid"};

constexpr const char* kHistorySql =
    "SELECT copy_id FROM copy_identifiers WHERE tenant_id = ?1 AND library_id = ?2 AND identifier_type = ?3 "
    "AND normalized_value = ?4 AND is_current = 1 AND removed_at IS NULL";

// Named outright: in a library where no copy holds a QR code (or an RFID UID) every key of that
// column is the same empty text, and the statistics then make the key index look no better than
// the library's other indexes, so the planner would read every copy of the library per probe.
std::string columnSql(std::string_view column) {
    return "SELECT id FROM copies INDEXED BY idx_copies_library_" + std::string(column) +
           "_key WHERE tenant_id = ?1 AND library_id = ?2 AND deleted_at IS NULL AND " +
           copyIdentifierColumnKey(column) + " = ?3";
}

}  // namespace

std::string copyIdentifierColumnKey(std::string_view column) {
    return "UPPER(REPLACE(TRIM(COALESCE(" + std::string(column) + ", '')), ' ', ''))";
}

std::vector<std::string_view> copyIdentifierColumns(std::string_view type) {
    if (type == "accession") return {"accession_number"};
    if (type == "barcode_qr") return {"barcode", "qr_code"};
    if (type == "rfid") return {"rfid_uid"};
    return {};
}

CopyIdentifierProbe::CopyIdentifierProbe(sqlite::Connection& executor, std::string tenantId)
    : _executor(executor), _tenantId(std::move(tenantId)) {}

bool CopyIdentifierProbe::anyOutside(sqlite::Statement& statement, const sqlite::Params& params,
                                     const std::unordered_set<std::string>& excluded) {
    statement.reset();
    statement.bind(params);
    bool found = false;
    while (!found && statement.step()) {
        found = !excluded.contains(statement.isNull(0) ? std::string() : statement.columnText(0));
    }
    statement.reset();
    return found;
}

sqlite::Statement& CopyIdentifierProbe::columnStatement(std::string_view column) {
    std::size_t index = 0;
    while (kColumns[index] != column) ++index;
    if (!_columns[index]) _columns[index].emplace(_executor.prepare(columnSql(column)));
    return *_columns[index];
}

bool CopyIdentifierProbe::heldInHistory(const std::string& libraryId, std::string_view type,
                                        const std::string& normalized,
                                        const std::unordered_set<std::string>& excluded) {
    if (normalized.empty()) return false;
    if (!_history) _history.emplace(_executor.prepare(kHistorySql));
    return anyOutside(*_history, {_tenantId, libraryId, type, normalized}, excluded);
}

bool CopyIdentifierProbe::heldInColumns(const std::string& libraryId, std::string_view type,
                                        const std::string& normalized,
                                        const std::unordered_set<std::string>& excluded) {
    if (normalized.empty()) return false;
    for (const auto column : copyIdentifierColumns(type)) {
        if (anyOutside(columnStatement(column), {_tenantId, libraryId, normalized}, excluded)) return true;
    }
    return false;
}

std::vector<std::string> CopyIdentifierProbe::statementTexts() {
    std::vector<std::string> texts{kHistorySql};
    for (const auto column : kColumns) texts.push_back(columnSql(column));
    return texts;
}

}  // namespace shelvora::collection

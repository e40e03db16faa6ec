#include "features/members/domain/member_import_run.h"

#include <unordered_map>

#include "core/localization/refusal_catalogue.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

MemberImportIssue failureIssue(std::string code, std::string message, std::string fieldKey, std::string fixType,
                               std::string value) {
    MemberImportIssue issue;
    issue.code = std::move(code);
    issue.message = std::move(message);
    issue.severity = "error";
    issue.fieldKey = std::move(fieldKey);
    issue.fixType = std::move(fixType);
    issue.value = std::move(value);
    return issue;
}

std::string joinedWarnings(const MemberPreviewRow& row) {
    std::string text;
    for (const std::string& warning : row.warnings) text += (text.empty() ? "" : ", ") + warning;
    return text;
}

}  // namespace

std::string memberImportRowValue(const MemberPreviewRow& row, const std::string& key,
                                 const MemberImportFieldCatalog& fields) {
    std::string value = trim(readMemberImportNormalizedValue(row.sourceValues, fields.normalizedAliasesFor(key)));
    if (!value.empty()) return value;
    value = trim(readMemberImportNormalizedValue(row.sourceValues, {normalizeMemberImportHeader(key)}));
    if (!value.empty()) return value;
    for (const MemberFieldValue& field : row.payload.fieldValues) {
        if (field.fieldKey == key) return field.value.is_object() || field.value.is_array()
                                              ? memberImportPayloadText(field)
                                              : trim(memberImportPayloadText(field));
    }
    return {};
}

std::string memberImportPayloadText(const MemberFieldValue& field) {
    if (field.value.is_object()) {
        const auto phone = field.value.find("phone");
        return phone != field.value.end() && phone->is_string() ? phone->get<std::string>() : std::string();
    }
    if (field.value.is_array()) return memberImportDisplayValue(field.value);
    return field.displayValue.value_or("");
}

MemberImportIssue memberImportFailureIssue(const MemberPreviewRow& row, const std::string& message,
                                           const MemberImportFieldCatalog& fields, const MemberImportRunTexts& texts) {
    const std::string lower = toLowerAscii(message);
    if (contains(lower, "librar") &&
        (contains(lower, "unavailable") || contains(lower, "select") || contains(lower, "required"))) {
        return failureIssue("library_unavailable", texts.libraryUnavailable, "libraries", "libraries",
                            memberImportRowValue(row, "libraries", fields));
    }
    if (contains(lower, "email")) {
        return failureIssue("email_import_failed", message, "email", "email", memberImportRowValue(row, "email", fields));
    }
    if (contains(lower, "phone") || contains(lower, "mobile")) {
        return failureIssue("phone_import_failed", message, "phone", "phone", memberImportRowValue(row, "phone", fields));
    }
    if (contains(lower, "member id")) {
        return failureIssue("member_id_import_failed", message, "library_card_number", "text",
                            memberImportRowValue(row, "library_card_number", fields));
    }
    if (contains(lower, "date")) {
        return failureIssue("date_import_failed", message, "date_of_birth", "date",
                            memberImportRowValue(row, "date_of_birth", fields));
    }
    return failureIssue("import_failed", message, "", "text", "");
}

void markMemberImportRowImported(MemberPreviewRow& row, std::string_view importedText) {
    row.imported = true;
    row.statusText = std::string(importedText);
}

void markMemberImportImageFailure(MemberPreviewRow& row, const MemberImportRunTexts& texts) {
    row.warnings.push_back(texts.imageSaveFailed);
    MemberImportIssue issue;
    issue.code = "image_save_failed";
    issue.message = texts.imageSaveFailed;
    issue.severity = "warning";
    issue.fieldKey = "photo";
    issue.fixType = "text";
    row.issues.push_back(std::move(issue));
    row.statusText = joinedWarnings(row);
}

MemberImportRun::MemberImportRun(const std::vector<MemberPreviewRow>& rows, bool serverManaged,
                                 MemberImportRunTexts texts)
    : _serverManaged(serverManaged), _texts(std::move(texts)) {
    for (const MemberPreviewRow& row : rows) {
        if (row.readyToImport()) _rowNumbers.push_back(row.rowNumber);
    }
    _progress.total = readyCount();
    _progress.uploadedRows = serverManaged ? 0 : _progress.total;
    _progress.phase = serverManaged ? "preparing" : "saving";
}

void MemberImportRun::setElapsed(long long milliseconds) {
    _progress = _progress.advanced({.elapsedMilliseconds = milliseconds});
}

bool MemberImportRun::hasNextBatch() const { return _offset < _rowNumbers.size(); }

std::vector<MemberImportPayload> MemberImportRun::startNextBatch(const std::vector<MemberPreviewRow>& rows) {
    const std::size_t size = _serverManaged ? _rowNumbers.size() - _offset
                                            : std::min(kMemberImportBatchSize, _rowNumbers.size() - _offset);
    _batch.assign(_rowNumbers.begin() + static_cast<std::ptrdiff_t>(_offset),
                  _rowNumbers.begin() + static_cast<std::ptrdiff_t>(_offset + size));
    _offset += size;
    _base = _progress;
    std::unordered_map<long long, const MemberPreviewRow*> byNumber;
    for (const MemberPreviewRow& row : rows) byNumber.emplace(row.rowNumber, &row);
    std::vector<MemberImportPayload> payloads;
    payloads.reserve(_batch.size());
    for (long long number : _batch) {
        if (const auto found = byNumber.find(number); found != byNumber.end()) payloads.push_back(found->second->payload);
    }
    return payloads;
}

void MemberImportRun::reportCounts(long long processed, long long success, long long failed, long long elapsed) {
    if (_serverManaged) {
        _progress = _progress.advanced(
            {.processed = processed, .success = success, .failed = failed, .elapsedMilliseconds = elapsed});
        return;
    }
    _progress = _progress.advanced({.processed = std::min(_progress.total, _base.processed + processed),
                                    .success = _base.success + success,
                                    .failed = _base.failed + failed,
                                    .elapsedMilliseconds = elapsed});
}

void MemberImportRun::reportPhase(const MemberImportProgressUpdate& update, long long elapsed) {
    _progress = _progress.advanced({.processed = update.processed,
                                    .success = update.success,
                                    .failed = update.failed,
                                    .uploadedRows = update.uploadedRows,
                                    .phase = update.phase,
                                    .elapsedMilliseconds = elapsed});
}

void MemberImportRun::markRow(MemberPreviewRow& row, const MemberImportResult* result,
                              const MemberImportFieldCatalog& fields) {
    if (result && result->success) {
        markMemberImportRowImported(row, _texts.imported);
        _importedRows.insert(row.rowNumber);
        if (result->member) _importedMembers.push_back(*result->member);
        if (row.imagePath && !trim(*row.imagePath).empty() && !result->memberId.empty()) {
            _imageUpdates.push_back({result->memberId, *row.imagePath, row.rowNumber});
        }
        return;
    }
    const std::string message = result && !result->message.empty() ? result->message : _texts.importFailed;
    MemberImportIssue issue = memberImportFailureIssue(row, message, fields, _texts);
    // The store's sentence is read for its field in English; the row shows it in the screen's language.
    if (issue.message == message && result) {
        issue.message = localizedRefusalText(_texts.language, result->code, result->values, message);
    }
    if (!_firstFailure) _firstFailure = issue.message;
    row.errors = {issue.message};
    row.statusText = issue.message;
    row.issues = {std::move(issue)};
}

void MemberImportRun::finishBatch(std::vector<MemberPreviewRow>& rows, const MemberImportBatchResult& result,
                                  const MemberImportFieldCatalog& fields, long long elapsed,
                                  const std::function<void()>& onPaint) {
    std::unordered_map<long long, const MemberImportResult*> byRow;
    for (const MemberImportResult& entry : result.results) byRow[entry.rowNumber] = &entry;
    std::unordered_map<long long, MemberPreviewRow*> byNumber;
    for (MemberPreviewRow& row : rows) byNumber.emplace(row.rowNumber, &row);
    int paintCounter = 0;
    long long marked = 0;
    long long saved = 0;
    long long refused = 0;
    for (long long number : _batch) {
        const auto found = byNumber.find(number);
        if (found == byNumber.end()) continue;
        const auto entry = byRow.find(number);
        const MemberImportResult* rowResult = entry == byRow.end() ? nullptr : entry->second;
        if (_serverManaged && !rowResult) continue;  // not handled by the server: stays ready
        markRow(*found->second, rowResult, fields);
        ++marked;
        (found->second->imported ? saved : refused) += 1;
        // Counted per row also after the service reported: its counts may stop short of the
        // rows it answered, and the counts only ever grow.
        if (!_serverManaged) {
            _progress = _progress.advanced({.processed = _base.processed + marked,
                                            .success = _base.success + saved,
                                            .failed = _base.failed + refused});
        }
        if (++paintCounter >= 5) {
            paintCounter = 0;
            setElapsed(elapsed);
            if (onPaint) onPaint();
        }
    }
    if (_serverManaged) {
        _progress = _progress.advanced(
            {.processed = result.success + result.failed, .success = result.success, .failed = result.failed});
    }
    setElapsed(elapsed);
    _batch.clear();
    if (onPaint) onPaint();
}

}  // namespace shelvora

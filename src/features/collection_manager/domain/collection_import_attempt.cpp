#include "features/collection_manager/domain/collection_import_attempt.h"

#include <charconv>

#include "core/errors/errors.h"
#include "features/collection_manager/domain/collection_import_columns.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

std::string attemptJobField(const Json& response, const char* name) {
    if (!response.is_object()) return "";
    const auto job = response.find("job");
    if (job == response.end() || !job->is_object()) return "";
    const auto value = job->find(name);
    return value == job->end() ? "" : collectionImportCellText(*value);
}

// "appended" as an integer: a whole number, or text holding one.
std::optional<long long> attemptAppendedCount(const Json& response) {
    if (!response.is_object()) return std::nullopt;
    const auto value = response.find("appended");
    if (value == response.end()) return std::nullopt;
    if (value->is_number_integer()) return value->get<long long>();
    if (value->is_number_float()) {
        const double number = value->get<double>();
        if (number != static_cast<double>(static_cast<long long>(number))) return std::nullopt;
        return static_cast<long long>(number);
    }
    if (value->is_string()) {
        const std::string& text = value->get_ref<const std::string&>();
        long long parsed = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (error == std::errc{} && end == text.data() + text.size()) return parsed;
    }
    return std::nullopt;
}

}  // namespace

CollectionImportAttempt::CollectionImportAttempt(CollectionImportRunRows::Identity rows, std::string idempotencyKey,
                                                 std::string failureMessage)
    : _rows(std::move(rows)),
      _idempotencyKey(std::move(idempotencyKey)),
      _failureMessage(std::move(failureMessage)) {}

Json CollectionImportAttempt::open(const CreateJob& createJob, const FetchJob& fetchJob) {
    Json response = _jobId.empty() ? createJob(_idempotencyKey) : fetchJob(_jobId);
    const std::string id = attemptJobField(response, "id");
    if (!id.empty() && _jobId.empty()) {
        _jobId = id;
        return response;
    }
    if (!id.empty() && id == _jobId) return response;
    throw StateError(_failureMessage);
}

CollectionImportAttempt::CollectionImportAttempt(std::vector<CollectionImportRow> rows, std::string idempotencyKey,
                                                 std::string failureMessage)
    : CollectionImportAttempt(CollectionImportRunRows(std::move(rows)).identity(), std::move(idempotencyKey),
                              std::move(failureMessage)) {}

Json CollectionImportAttempt::append(std::size_t startIndex, const std::vector<CollectionImportRow>& chunk,
                                     const AppendRows& appendRows) {
    return appendPayloads(startIndex, CollectionImportRunRows(chunk).payloads(0, chunk.size()), appendRows);
}

Json CollectionImportAttempt::appendPayloads(std::size_t startIndex, std::vector<Json> chunk, const AppendRows& appendRows) {
    if (_jobId.empty() || startIndex != _appendedRows) throw StateError(_failureMessage);
    const std::size_t count = chunk.size();
    Json rows = Json::array();
    for (auto& row : chunk) rows.push_back(std::move(row));
    chunk.clear();
    Json response = appendRows(_jobId, rows, static_cast<long long>(startIndex) + 1);
    const std::optional<long long> appended = attemptAppendedCount(response);
    if (!appended || *appended != static_cast<long long>(count)) throw StateError(_failureMessage);
    _appendedRows += count;
    return response;
}

bool CollectionImportAttempt::matches(const CollectionImportRunRows& rows) const { return rows.identity() == _rows; }

bool CollectionImportAttempt::matches(const std::vector<CollectionImportRow>& rows) const {
    return matches(CollectionImportRunRows(rows));
}

bool collectionImportJobProcessing(const Json& response) { return attemptJobField(response, "status") == "processing"; }

bool collectionImportJobCompleted(const Json& response) {
    const std::string status = attemptJobField(response, "status");
    return status == "completed" || status == "completed_with_errors";
}

}  // namespace shelvora

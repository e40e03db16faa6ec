#include "support/fake_data_transfer_cloud.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

#include "core/database/data_migration_manifest.h"
#include "core/database/sqlite/modules/data_migration/migration_values.h"
#include "core/services/security_service.h"
#include "support/multipart_parts.h"

namespace shelvora::testing {

namespace {

using Json = FakeDataTransferCloud::Json;
using data_migration::recordsChecksum;
using data_migration::sameChecksum;

constexpr const char* kUploadDirection = "standalone_to_cloud";
constexpr const char* kExportDirection = "cloud_to_standalone";

std::string percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string hex(text.substr(i + 1, 2));
            if (hex.size() == 2 && std::isxdigit(static_cast<unsigned char>(hex[0])) &&
                std::isxdigit(static_cast<unsigned char>(hex[1]))) {
                out += static_cast<char>(std::stoi(hex, nullptr, 16));
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The path's segments after the leading "/", each decoded.
std::vector<std::string> segmentsOf(std::string_view path) {
    std::vector<std::string> segments;
    std::size_t start = path.empty() || path[0] != '/' ? 0 : 1;
    while (start <= path.size()) {
        const auto end = path.find('/', start);
        segments.push_back(percentDecoded(path.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return segments;
}

FakeHttpResponse answer(int status, const Json& body) { return FakeHttpResponse::json(status, body.dump()); }

FakeHttpResponse refusal(int status, const std::string& message, const std::string& code) {
    return answer(status, Json{{"message", message}, {"error_code", code}});
}

std::string defaultErrorCode(int status) {
    switch (status) {
    case 401:
        return "UNAUTHORIZED";
    case 403:
        return "FORBIDDEN";
    case 404:
        return "NOT_FOUND";
    case 409:
        return "CONFLICT";
    case 429:
        return "RATE_LIMITED";
    default:
        return status >= 500 ? "INTERNAL_ERROR" : "REQUEST_FAILED";
    }
}

std::string defaultErrorMessage(int status) {
    switch (status) {
    case 401:
        return "Authentication required.";
    case 429:
        return "Too many requests. Try again later.";
    default:
        return status >= 500 ? "The Cloud service failed." : "The request was refused.";
    }
}

std::string recordKey(const std::string& table, const Json& record) {
    const char* keyName = table == "users" ? "uuid" : "id";
    const auto found = record.find(keyName);
    if (found == record.end() || found->is_null()) return {};
    return found->is_string() ? found->get<std::string>() : found->dump();
}

long long offsetOf(const std::optional<std::string>& after) {
    if (!after || after->empty()) return 0;
    try {
        return std::max(0LL, std::stoll(*after));
    } catch (const std::exception&) {
        return -1;
    }
}

std::string corrupted(std::string checksum) {
    if (!checksum.empty()) checksum[0] = checksum[0] == '0' ? '1' : '0';
    return checksum;
}

}  // namespace

struct FakeDataTransferCloud::State {
    struct Table {
        std::vector<Json> rows;
        std::map<std::string, std::size_t> byKey;
    };
    struct File {
        std::string id, table, sourceId, name, bytes, checksum;
        std::int64_t listedSize = 0;
    };
    struct Tenant {
        Json libraries = Json::array();
        std::map<std::string, Table> tables;
        std::vector<std::string> tableOrder;
        std::vector<File> files;
    };
    struct Chunk {
        std::string id, table, checksum, status;
        std::int64_t sequence = 0;
        Json records = Json::array();
    };
    struct Job {
        Json object;
        std::string tenantId, direction, resumeToken;
        std::vector<Chunk> chunks;
        Json failures = Json::array();
        std::vector<std::string> acknowledgedFiles;
        std::optional<Json> completion;
    };
    struct Failure {
        int status;
        int remaining;
        std::string pathPart;
    };

    mutable std::mutex mutex;
    std::string adminUserId = kAdminUserId;
    std::string adminPassword = kAdminPassword;
    Json ownedTenants = Json::array({Json{{"id", kTenantId}, {"name", kTenantName}}});
    bool customToken = false;
    std::optional<std::string> nextToken;
    std::optional<std::string> lastIssued;
    std::set<std::string> validTokens;
    bool legacyProvenance = false;
    std::map<std::string, Tenant> tenants;
    std::vector<std::string> jobOrder;
    std::map<std::string, Job> jobs;
    bool completeWithWarnings = false;
    std::vector<Failure> failures;
    std::optional<int> dropAfterChunks;
    int chunkRequests = 0;
    bool corruptExports = false;
    bool corruptDownloads = false;
    int nextId = 1;

    std::string newId(const char* prefix) { return std::string(prefix) + "-" + std::to_string(nextId++); }

    Table& table(const std::string& tenantId, const std::string& name) {
        Tenant& tenant = tenants[tenantId];
        auto [it, inserted] = tenant.tables.try_emplace(name);
        if (inserted) tenant.tableOrder.push_back(name);
        return it->second;
    }
    // Adds the record unless one with its key is there; true when added.
    bool add(const std::string& tenantId, const std::string& name, const Json& record) {
        Table& rows = table(tenantId, name);
        const std::string key = recordKey(name, record);
        if (!key.empty() && rows.byKey.count(key) != 0) return false;
        if (!key.empty()) rows.byKey[key] = rows.rows.size();
        rows.rows.push_back(record);
        return true;
    }
    std::size_t count(const std::string& tenantId, const std::string& name) const {
        const auto tenant = tenants.find(tenantId);
        if (tenant == tenants.end()) return 0;
        const auto found = tenant->second.tables.find(name);
        return found == tenant->second.tables.end() ? 0 : found->second.rows.size();
    }
    bool owns(const std::string& tenantId) const {
        for (const auto& tenant : ownedTenants) {
            if (tenant.value("id", Json()).is_string() && tenant["id"].get<std::string>() == tenantId) return true;
        }
        return false;
    }
    Json summaryFor(const std::string& tenantId, const std::vector<std::string>& categories) const {
        Json tables = Json::array();
        for (const auto& name : DataMigrationManifest::transferOrder(categories)) {
            tables.push_back(Json{{"table", name}, {"records", count(tenantId, name)}, {"checksum", nullptr}});
        }
        return Json{{"tables", tables}, {"estimatedBytes", 0}, {"warnings", Json::array()}};
    }
    // The job object as the protocol answers it; with the resume token where a client may keep it.
    Json jobAnswer(const Job& job, bool withToken) const {
        Json object = job.object;
        if (withToken) object["resumeToken"] = job.resumeToken;
        return object;
    }
    Chunk* chunk(Job& job, const std::string& id) {
        for (auto& chunk : job.chunks) {
            if (chunk.id == id) return &chunk;
        }
        return nullptr;
    }
    Chunk* chunkAt(Job& job, const std::string& table, std::int64_t sequence) {
        for (auto& chunk : job.chunks) {
            if (chunk.table == table && chunk.sequence == sequence) return &chunk;
        }
        return nullptr;
    }
    File* file(const std::string& tenantId, const std::string& table, const std::string& sourceId) {
        for (auto& file : tenants[tenantId].files) {
            if (file.table == table && file.sourceId == sourceId) return &file;
        }
        return nullptr;
    }
    void bump(Job& job, const char* counter, std::int64_t by) {
        job.object[counter] = job.object.value(counter, std::int64_t{0}) + by;
    }
};

FakeDataTransferCloud::FakeDataTransferCloud() : _state(std::make_unique<State>()) {
    _server.onOther([this](const FakeHttpRequest& request) { return handle(request); });
}

FakeDataTransferCloud::~FakeDataTransferCloud() { _server.stop(); }

std::string FakeDataTransferCloud::baseUrl() const { return _server.url(); }

// --- Settings and seeds ---------------------------------------------------------------------------

void FakeDataTransferCloud::setAdministrator(const std::string& userId, const std::string& password) {
    std::lock_guard lock(_state->mutex);
    _state->adminUserId = userId;
    _state->adminPassword = password;
}

void FakeDataTransferCloud::setOwnedTenants(const Json& tenants) {
    std::lock_guard lock(_state->mutex);
    _state->ownedTenants = tenants;
}

void FakeDataTransferCloud::setIssuedToken(std::optional<std::string> token) {
    std::lock_guard lock(_state->mutex);
    _state->customToken = true;
    _state->nextToken = std::move(token);
}

void FakeDataTransferCloud::acceptToken(const std::string& token) {
    std::lock_guard lock(_state->mutex);
    _state->validTokens.insert(token);
}

std::optional<std::string> FakeDataTransferCloud::issuedToken() const {
    std::lock_guard lock(_state->mutex);
    return _state->lastIssued;
}

void FakeDataTransferCloud::setLegacyProvenance(bool supported) {
    std::lock_guard lock(_state->mutex);
    _state->legacyProvenance = supported;
}

void FakeDataTransferCloud::seedLibraries(const std::string& tenantId, const Json& libraries) {
    std::lock_guard lock(_state->mutex);
    for (const auto& library : libraries) _state->tenants[tenantId].libraries.push_back(library);
}

void FakeDataTransferCloud::seedRecords(const std::string& tenantId, const std::string& table, const Json& records) {
    std::lock_guard lock(_state->mutex);
    for (const auto& record : records) _state->add(tenantId, table, record);
}

Json FakeDataTransferCloud::records(const std::string& tenantId, const std::string& table) const {
    std::lock_guard lock(_state->mutex);
    Json list = Json::array();
    const auto tenant = _state->tenants.find(tenantId);
    if (tenant == _state->tenants.end()) return list;
    const auto found = tenant->second.tables.find(table);
    if (found == tenant->second.tables.end()) return list;
    for (const auto& row : found->second.rows) list.push_back(row);
    return list;
}

std::vector<std::string> FakeDataTransferCloud::tables(const std::string& tenantId) const {
    std::lock_guard lock(_state->mutex);
    std::vector<std::string> names;
    const auto tenant = _state->tenants.find(tenantId);
    if (tenant == _state->tenants.end()) return names;
    for (const auto& name : tenant->second.tableOrder) {
        if (!tenant->second.tables.at(name).rows.empty()) names.push_back(name);
    }
    return names;
}

std::string FakeDataTransferCloud::seedFile(const std::string& tenantId, const std::string& table,
                                            const std::string& sourceId, const std::string& name,
                                            const std::string& bytes, std::optional<std::int64_t> listedByteSize) {
    std::lock_guard lock(_state->mutex);
    State::File entry{_state->newId("file"), table, sourceId, name, bytes, data_migration::migrationHash(bytes),
                      listedByteSize.value_or(static_cast<std::int64_t>(bytes.size()))};
    if (State::File* existing = _state->file(tenantId, table, sourceId)) {
        entry.id = existing->id;
        *existing = entry;
    } else {
        _state->tenants[tenantId].files.push_back(entry);
    }
    return entry.id;
}

std::optional<std::string> FakeDataTransferCloud::fileBytes(const std::string& tenantId, const std::string& table,
                                                            const std::string& sourceId) const {
    std::lock_guard lock(_state->mutex);
    if (const State::File* file = _state->file(tenantId, table, sourceId)) return file->bytes;
    return std::nullopt;
}

Json FakeDataTransferCloud::jobs() const {
    std::lock_guard lock(_state->mutex);
    Json list = Json::array();
    for (const auto& id : _state->jobOrder) list.push_back(_state->jobs.at(id).object);
    return list;
}

Json FakeDataTransferCloud::job(const std::string& jobId) const {
    std::lock_guard lock(_state->mutex);
    const auto found = _state->jobs.find(jobId);
    return found == _state->jobs.end() ? Json() : found->second.object;
}

Json FakeDataTransferCloud::chunks(const std::string& jobId) const {
    std::lock_guard lock(_state->mutex);
    Json list = Json::array();
    const auto found = _state->jobs.find(jobId);
    if (found == _state->jobs.end()) return list;
    for (const auto& chunk : found->second.chunks) {
        list.push_back(Json{{"id", chunk.id},
                            {"table", chunk.table},
                            {"sequence", chunk.sequence},
                            {"checksum", chunk.checksum},
                            {"recordCount", chunk.records.size()},
                            {"status", chunk.status}});
    }
    return list;
}

Json FakeDataTransferCloud::fileFailures(const std::string& jobId) const {
    std::lock_guard lock(_state->mutex);
    const auto found = _state->jobs.find(jobId);
    return found == _state->jobs.end() ? Json::array() : found->second.failures;
}

std::vector<std::string> FakeDataTransferCloud::acknowledgedFiles(const std::string& jobId) const {
    std::lock_guard lock(_state->mutex);
    const auto found = _state->jobs.find(jobId);
    return found == _state->jobs.end() ? std::vector<std::string>{} : found->second.acknowledgedFiles;
}

std::optional<Json> FakeDataTransferCloud::completion(const std::string& jobId) const {
    std::lock_guard lock(_state->mutex);
    const auto found = _state->jobs.find(jobId);
    return found == _state->jobs.end() ? std::nullopt : found->second.completion;
}

void FakeDataTransferCloud::setCompleteWithWarnings(bool withWarnings) {
    std::lock_guard lock(_state->mutex);
    _state->completeWithWarnings = withWarnings;
}

void FakeDataTransferCloud::failNext(int status, int times, const std::string& pathPart) {
    std::lock_guard lock(_state->mutex);
    _state->failures.push_back({status, times, pathPart});
}

void FakeDataTransferCloud::dropConnectionAfterChunks(int chunks) {
    std::lock_guard lock(_state->mutex);
    _state->dropAfterChunks = chunks;
    _state->chunkRequests = 0;
}

void FakeDataTransferCloud::setCorruptExportChecksums(bool corrupt) {
    std::lock_guard lock(_state->mutex);
    _state->corruptExports = corrupt;
}

void FakeDataTransferCloud::setCorruptFileDownloads(bool corrupt) {
    std::lock_guard lock(_state->mutex);
    _state->corruptDownloads = corrupt;
}

std::vector<FakeHttpRequest> FakeDataTransferCloud::requests() const { return _server.requests(); }

std::vector<FakeHttpRequest> FakeDataTransferCloud::requestsTo(const std::string& pathPrefix) const {
    std::vector<FakeHttpRequest> matching;
    for (auto& request : _server.requests()) {
        if (request.path.rfind(pathPrefix, 0) == 0) matching.push_back(std::move(request));
    }
    return matching;
}

// --- The server ---------------------------------------------------------------------------------

FakeHttpResponse FakeDataTransferCloud::handle(const FakeHttpRequest& request) {
    State& s = *_state;
    std::lock_guard lock(s.mutex);

    for (auto& failure : s.failures) {
        if (failure.remaining <= 0) continue;
        if (!failure.pathPart.empty() && request.path.find(failure.pathPart) == std::string::npos) continue;
        --failure.remaining;
        FakeHttpResponse response =
            refusal(failure.status, defaultErrorMessage(failure.status), defaultErrorCode(failure.status));
        if (failure.status == 429) response = response.withHeader("Retry-After", "1");
        return response;
    }

    const std::vector<std::string> segments = segmentsOf(request.path);
    const std::string& method = request.method;
    Json body;
    const bool multipart = request.header("Content-Type").value_or("").rfind("multipart/form-data", 0) == 0;
    if (!request.body.empty() && !multipart) {
        body = Json::parse(request.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) return refusal(400, "The body is not a JSON object.", "BAD_REQUEST");
    }
    if (body.is_null()) body = Json::object();

    if (method == "POST" && request.path == "/auth/login") {
        if (body.value("user_id", Json()) != s.adminUserId || body.value("password", Json()) != s.adminPassword) {
            return refusal(401, "Invalid user ID or password.", "INVALID_CREDENTIALS");
        }
        std::optional<std::string> token = s.customToken ? s.nextToken : SecurityService::generateUuidV7();
        Json user{{"id", "cloud-admin-1"}, {"user_id", s.adminUserId}, {"role", "admin"},
                  {"owned_tenants", s.ownedTenants}};
        Json reply{{"user", user}};
        if (token && !token->empty()) {
            s.validTokens.insert(*token);
            s.lastIssued = token;
            reply["access_token"] = *token;
        }
        return answer(200, reply);
    }
    if (method == "GET" && request.path == "/data-migrations/capabilities") {
        Json features = Json::object();
        if (s.legacyProvenance) features["legacyMigrationProvenance"] = true;
        return answer(200, Json{{"protocolVersion", "1"}, {"features", features}});
    }

    const std::string authorization = request.header("Authorization").value_or("");
    const std::string bearer = "Bearer ";
    if (authorization.rfind(bearer, 0) != 0 || s.validTokens.count(authorization.substr(bearer.size())) == 0) {
        return refusal(401, "Authentication required.", "UNAUTHORIZED");
    }
    const auto forbidden = [] { return refusal(403, "Access denied.", "FORBIDDEN"); };

    if (method == "GET" && request.path == "/libraries") {
        const std::string tenantId = request.queryValue("tenant_id").value_or("");
        if (!s.owns(tenantId)) return forbidden();
        return answer(200, Json{{"libraries", s.tenants[tenantId].libraries}});
    }
    if (segments.empty() || segments[0] != "data-migrations") return refusal(404, "Not found.", "NOT_FOUND");

    if (segments.size() == 1 && method == "GET") {
        const std::string tenantId = request.queryValue("tenant_id").value_or("");
        if (!s.owns(tenantId)) return forbidden();
        Json list = Json::array();
        for (const auto& id : s.jobOrder) {
            if (s.jobs.at(id).tenantId == tenantId) list.push_back(s.jobs.at(id).object);
        }
        return answer(200, Json{{"jobs", list}});
    }
    if (segments.size() == 2 && segments[1] == "preview" && method == "POST") {
        const std::string tenantId = body.value("tenant_id", std::string());
        if (!s.owns(tenantId)) return forbidden();
        try {
            const auto categories = body.value("categories", std::vector<std::string>{});
            return answer(200, Json{{"summary", s.summaryFor(tenantId, categories)}});
        } catch (const std::exception&) {
            return refusal(422, "Unsupported migration category.", "VALIDATION_ERROR");
        }
    }
    if (segments.size() == 1 && method == "POST") {
        const std::string tenantId = body.value("tenant_id", std::string());
        if (!s.owns(tenantId)) return forbidden();
        const std::string direction = body.value("direction", std::string());
        if (direction != kUploadDirection && direction != kExportDirection) {
            return refusal(422, "The migration direction is not supported.", "VALIDATION_ERROR");
        }
        State::Job job;
        job.tenantId = tenantId;
        job.direction = direction;
        job.resumeToken = SecurityService::generateUuidV7();
        const std::string id = s.newId("job");
        job.object = Json{{"id", id},
                          {"tenant_id", tenantId},
                          {"direction", direction},
                          {"status", "draft"},
                          {"stage", "connect"},
                          {"categories", body.value("categories", Json::array())},
                          {"sourceInstanceId", body.value("sourceInstanceId", Json())},
                          {"destinationInstanceId", body.value("destinationInstanceId", Json())},
                          {"idempotencyKey", body.value("idempotencyKey", Json())},
                          {"libraryMappings", body.value("libraryMappings", Json::array())},
                          {"userMappings", body.value("userMappings", Json::array())},
                          {"summary", nullptr},
                          {"expectedRecords", 0},
                          {"processedRecords", 0},
                          {"expectedBytes", 0},
                          {"processedBytes", 0},
                          {"createdRecords", 0},
                          {"matchedRecords", 0},
                          {"skippedRecords", 0},
                          {"failedRecords", 0},
                          {"conflictCount", 0},
                          {"manifestChecksum", data_migration::migrationHash(DataMigrationManifest::categoryTables().dump())},
                          {"protocolVersion", "1"}};
        s.jobOrder.push_back(id);
        auto& stored = s.jobs[id] = std::move(job);
        return answer(201, Json{{"job", s.jobAnswer(stored, true)}, {"resumeToken", stored.resumeToken}});
    }

    // Everything below names a job of an organization the administrator owns.
    const auto found = s.jobs.find(segments[1]);
    if (found == s.jobs.end()) return refusal(404, "The migration job was not found.", "NOT_FOUND");
    State::Job& job = found->second;
    if (!s.owns(job.tenantId)) return forbidden();
    const std::vector<std::string> rest(segments.begin() + 2, segments.end());
    const auto is = [&](std::initializer_list<const char*> names, const char* verb) {
        if (method != verb || rest.size() < names.size()) return false;
        std::size_t i = 0;
        for (const char* name : names) {
            if (name != nullptr && rest[i] != name) return false;
            ++i;
        }
        return rest.size() == names.size();
    };

    if (is({"prepare"}, "POST")) {
        Json summary;
        try {
            summary = job.direction == kUploadDirection
                          ? body.value("sourceSummary", Json::object())
                          : s.summaryFor(job.tenantId, job.object["categories"].get<std::vector<std::string>>());
        } catch (const std::exception&) {
            return refusal(422, "Unsupported migration category.", "VALIDATION_ERROR");
        }
        std::int64_t expected = 0;
        for (const auto& entry : summary.value("tables", Json::array())) {
            expected += entry.value("records", Json(0)).is_number_integer() ? entry["records"].get<std::int64_t>() : 0;
        }
        job.object["summary"] = summary;
        job.object["expectedRecords"] = expected;
        job.object["status"] = "running";
        job.object["stage"] = "transfer";
        return answer(200, Json{{"job", s.jobAnswer(job, true)}});
    }
    if (is({"resume"}, "POST")) {
        if (body.value("resumeToken", std::string()) != job.resumeToken || job.resumeToken.empty()) {
            return refusal(403, "The resume token is invalid.", "RESUME_TOKEN_INVALID");
        }
        job.object["status"] = "running";
        job.object["stage"] = "transfer";
        return answer(200, Json{{"job", s.jobAnswer(job, false)}});
    }
    if (is({"complete"}, "POST")) {
        job.completion = body;
        job.object["status"] = s.completeWithWarnings ? "completed_with_warnings" : "completed";
        job.object["stage"] = s.completeWithWarnings ? "complete_with_warnings" : "complete";
        return answer(200, Json{{"job", s.jobAnswer(job, false)}});
    }

    // Chunks: counted for the dropped connection; a dropped request is still handled.
    const bool chunkRequest = is({"export", nullptr, nullptr}, "GET") || is({"upload", nullptr, nullptr}, "POST");
    bool drop = false;
    if (chunkRequest && s.dropAfterChunks) {
        if (s.chunkRequests++ == *s.dropAfterChunks) {
            drop = true;
            s.dropAfterChunks.reset();
        }
    }
    const auto sent = [drop](FakeHttpResponse response) { return drop ? response.closingAfter(0) : response; };

    if (chunkRequest) {
        const std::string& table = rest[1];
        std::int64_t sequence = -1;
        try {
            sequence = std::stoll(rest[2]);
        } catch (const std::exception&) {
        }
        if (sequence < 0) return refusal(422, "The chunk sequence is invalid.", "VALIDATION_ERROR");

        if (rest[0] == "export") {
            if (job.direction != kExportDirection) return refusal(409, "This job does not export.", "CONFLICT");
            const long long offset = offsetOf(request.queryValue("after"));
            if (offset < 0) return refusal(422, "The cursor is invalid.", "VALIDATION_ERROR");
            const long long limit = std::clamp<long long>(
                std::stoll(request.queryValue("limit").value_or("500")), 1, kExportPageSize);
            Json records = Json::array();
            const auto tenant = s.tenants.find(job.tenantId);
            std::size_t total = 0;
            if (tenant != s.tenants.end()) {
                const auto rows = tenant->second.tables.find(table);
                if (rows != tenant->second.tables.end()) {
                    total = rows->second.rows.size();
                    for (long long i = offset; i < static_cast<long long>(total) && i < offset + limit; ++i) {
                        records.push_back(rows->second.rows[static_cast<std::size_t>(i)]);
                    }
                }
            }
            const std::string checksum = recordsChecksum(records);
            State::Chunk* chunk = s.chunkAt(job, table, sequence);
            if (chunk == nullptr) {
                job.chunks.push_back({s.newId("chunk"), table, checksum, "exported", sequence, records});
                chunk = &job.chunks.back();
            } else if (!sameChecksum(chunk->checksum, checksum)) {
                chunk->checksum = checksum;
                chunk->records = records;
                chunk->status = "exported";
            }
            const long long next = offset + static_cast<long long>(records.size());
            return sent(answer(200, Json{{"table", table},
                                         {"sequence", sequence},
                                         {"chunkId", chunk->id},
                                         {"records", records},
                                         {"checksum", s.corruptExports ? corrupted(checksum) : checksum},
                                         {"done", next >= static_cast<long long>(total)},
                                         {"nextAfter", records.empty() ? Json() : Json(std::to_string(next))}}));
        }

        if (job.direction != kUploadDirection) return refusal(409, "This job does not import.", "CONFLICT");
        const Json records = body.value("records", Json());
        if (!records.is_array()) return refusal(422, "The chunk has no records.", "VALIDATION_ERROR");
        const std::string checksum = recordsChecksum(records);
        if (!sameChecksum(checksum, body.value("checksum", std::string()))) {
            return refusal(422, "The migration chunk checksum is invalid.", "CHECKSUM_MISMATCH");
        }
        State::Chunk* chunk = s.chunkAt(job, table, sequence);
        if (chunk != nullptr && !sameChecksum(chunk->checksum, checksum)) {
            return refusal(409, "This chunk sequence already contains different data.", "CHUNK_CONFLICT");
        }
        if (chunk == nullptr) {
            job.chunks.push_back({s.newId("chunk"), table, checksum, "uploaded", sequence, records});
            chunk = &job.chunks.back();
        }
        return sent(answer(201, Json{{"id", chunk->id}, {"status", chunk->status}}));
    }

    if (is({"chunks", nullptr, "process"}, "POST")) {
        State::Chunk* chunk = s.chunk(job, rest[1]);
        if (chunk == nullptr) return refusal(404, "The chunk was not found.", "NOT_FOUND");
        if (chunk->status == "processed") return answer(200, Json{{"id", chunk->id}, {"idempotent", true}});
        if (chunk->status != "uploaded") return refusal(409, "The chunk cannot be processed.", "CONFLICT");
        std::int64_t created = 0;
        for (const auto& record : chunk->records) created += s.add(job.tenantId, chunk->table, record) ? 1 : 0;
        const auto n = static_cast<std::int64_t>(chunk->records.size());
        s.bump(job, "processedRecords", n);
        s.bump(job, "createdRecords", created);
        s.bump(job, "matchedRecords", n - created);
        chunk->status = "processed";
        return answer(200, Json{{"id", chunk->id}, {"created", created}, {"matched", n - created}});
    }
    if (is({"chunks", nullptr, "acknowledge"}, "POST")) {
        State::Chunk* chunk = s.chunk(job, rest[1]);
        if (chunk == nullptr) return refusal(404, "The chunk was not found.", "NOT_FOUND");
        if (!sameChecksum(chunk->checksum, body.value("checksum", std::string()))) {
            return refusal(409, "The acknowledged checksum does not match the chunk.", "CHECKSUM_MISMATCH");
        }
        if (chunk->status != "acknowledged") {
            s.bump(job, "processedRecords", static_cast<std::int64_t>(chunk->records.size()));
            chunk->status = "acknowledged";
        }
        return answer(200, Json{{"id", chunk->id}, {"status", chunk->status}});
    }

    if (is({"files"}, "GET")) {
        const long long offset = offsetOf(request.queryValue("after"));
        if (offset < 0) return refusal(422, "The cursor is invalid.", "VALIDATION_ERROR");
        const auto& files = s.tenants[job.tenantId].files;
        Json list = Json::array();
        for (long long i = offset; i < static_cast<long long>(files.size()) && i < offset + kFilePageSize; ++i) {
            const auto& file = files[static_cast<std::size_t>(i)];
            list.push_back(Json{{"id", file.id},
                                {"table", file.table},
                                {"sourceId", file.sourceId},
                                {"name", file.name},
                                {"byteSize", file.listedSize},
                                {"checksum", file.checksum}});
        }
        const long long next = offset + static_cast<long long>(list.size());
        return answer(200, Json{{"files", list},
                                {"done", next >= static_cast<long long>(files.size())},
                                {"nextAfter", list.empty() ? Json() : Json(std::to_string(next))}});
    }
    if (is({"files", nullptr, nullptr}, "GET")) {
        const State::File* file = s.file(job.tenantId, rest[1], rest[2]);
        if (file == nullptr) return refusal(404, "The file was not found.", "NOT_FOUND");
        std::string bytes = file->bytes;
        if (s.corruptDownloads) {
            // Same length, other bytes: only the checksum tells.
            if (bytes.empty()) {
                bytes = "!";
            } else {
                bytes.back() = static_cast<char>(bytes.back() ^ 0x01);
            }
        }
        return FakeHttpResponse::text(200, bytes).withHeader("Content-Type", "application/octet-stream");
    }
    if (is({"files", nullptr, "acknowledge"}, "POST") && !multipart) {
        for (const auto& file : s.tenants[job.tenantId].files) {
            if (file.id != rest[1]) continue;
            if (!sameChecksum(file.checksum, body.value("checksum", std::string()))) {
                return refusal(409, "The acknowledged checksum does not match the file.", "CHECKSUM_MISMATCH");
            }
            job.acknowledgedFiles.push_back(file.id);
            return answer(200, Json{{"id", file.id}, {"status", "acknowledged"}});
        }
        return refusal(404, "The file was not found.", "NOT_FOUND");
    }
    if (is({"files", nullptr, nullptr}, "POST") && multipart) {
        std::optional<std::string> checksum;
        std::optional<std::string> bytes;
        std::string name = rest[2];
        for (const auto& part : multipartPartsOf(request)) {
            if (part.name == "checksum") checksum = part.content;
            if (part.name == "file") {
                bytes = part.content;
                if (part.fileName) name = *part.fileName;
            }
        }
        if (!checksum || !bytes) return refusal(422, "The file or its checksum is missing.", "VALIDATION_ERROR");
        const std::string actual = data_migration::migrationHash(*bytes);
        if (!sameChecksum(actual, *checksum)) {
            return refusal(422, "The migration file checksum is invalid.", "FILE_CHECKSUM_MISMATCH");
        }
        State::File entry{s.newId("file"), rest[1], rest[2], name, *bytes, actual,
                          static_cast<std::int64_t>(bytes->size())};
        if (State::File* existing = s.file(job.tenantId, rest[1], rest[2])) {
            entry.id = existing->id;
            *existing = entry;
        } else {
            s.tenants[job.tenantId].files.push_back(entry);
        }
        s.bump(job, "processedBytes", static_cast<std::int64_t>(bytes->size()));
        return answer(201, Json{{"id", entry.id}, {"checksum", actual}});
    }
    if (is({"files", nullptr, nullptr, "failed"}, "POST")) {
        Json report = body;
        report["table"] = rest[1];
        report["sourceId"] = rest[2];
        job.failures.push_back(report);
        return answer(200, Json{{"recorded", true}});
    }
    return refusal(404, "Not found.", "NOT_FOUND");
}

}  // namespace shelvora::testing

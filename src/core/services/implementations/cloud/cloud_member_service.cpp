#include "core/services/implementations/cloud/cloud_member_service.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>

#include "core/api/secure_api_client.h"
#include "core/models/model_value_readers.h"
#include "core/services/implementations/cloud/cloud_map_answer.h"
#include "core/utils/clock.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using cloud::CloudPath;
using cloud::CloudQuery;

constexpr const char* kProcessFailed = "Unable to process members.";
constexpr const char* kSaveFailed = "Unable to save member.";
constexpr std::size_t kChunkMaxRows = 10000;
constexpr std::size_t kChunkSizeCheckRows = 5000;
constexpr std::size_t kChunkMaxBytes = 4194304;

// The data of a successful result, or CloudMemberException with the server's message or the
// operation's fixed sentence.
template <typename T>
T requireMemberData(ServiceResult<T> result, std::string_view fallback) {
    return cloud::requireData<CloudMemberException>(std::move(result), fallback);
}

template <typename T>
void requireMemberSuccess(const ServiceResult<T>& result, std::string_view fallback) {
    cloud::requireSuccess<CloudMemberException>(result, fallback);
}

// The answer's "member"; an answer without one cannot be read.
Member memberOnly(const Json& answer) {
    const auto* member = model_values::readObject(answer, "member");
    if (!member) throw std::runtime_error("The answer has no member.");
    return Member::fromJson(*member);
}

// The answer's "member" with the answer's "accounts" (a fee collected with the operation).
Member memberWithAccounts(const Json& answer) {
    const auto* member = model_values::readObject(answer, "member");
    if (!member) throw std::runtime_error("The answer has no member.");
    Json copy = *member;
    if (const auto* accounts = model_values::readObject(answer, "accounts")) copy["accounts"] = *accounts;
    return Member::fromJson(copy);
}

// A form field's text: lists and maps as JSON text, booleans "1"/"0", null as "".
std::string formValue(const Json& value) {
    if (value.is_array() || value.is_object()) return value.dump();
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    return model_values::textOf(value);
}

Json stringArray(const std::vector<std::string>& values) {
    Json out = Json::array();
    for (const auto& value : values) out.push_back(value);
    return out;
}

std::string preferenceQuery(const std::string& key) { return CloudQuery().add("key", key).appendTo("/auth/preferences"); }
std::string viewModeKey(const std::string& tenantId) { return "members.view_mode." + tenantId; }
std::string columnOrderKey(const std::string& tenantId) { return "members.table.column_order." + tenantId; }

bool isFinalJobStatus(const std::string& status) {
    return status == "completed" || status == "completed_with_errors" || status == "failed" || status == "cancelled";
}

std::string jobStatusOf(const Json& answer) {
    const auto* job = model_values::readObject(answer, "job");
    return job ? model_values::readText(*job, "status") : "";
}

long long defaultNowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               systemClockInstance().now().time_since_epoch())
        .count();
}

void reportPhase(const MemberImportPhaseProgress& callback, const char* phase, long long uploadedRows,
                 long long success, long long failed) {
    if (callback) callback(MemberImportProgressUpdate{phase, uploadedRows, success + failed, success, failed});
}

}  // namespace

std::string memberImportChecksum(const std::string& bytes) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        throw CloudMemberException("SHA-256 is unavailable.");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0x0F];
    }
    return out;
}

std::vector<MemberImportUploadChunk> buildMemberImportUploadChunks(const std::vector<MemberImportPayload>& rows) {
    std::vector<MemberImportUploadChunk> chunks;
    MemberImportUploadChunk current;
    const auto close = [&] {
        if (!current.rows.empty()) chunks.push_back(std::move(current));
        current = MemberImportUploadChunk{};
    };
    for (const auto& row : rows) {
        // Cells that are not valid UTF-8 are replaced rather than failing the whole import.
        const auto line = row.toJson().dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
        if (current.rows.size() >= kChunkSizeCheckRows &&
            (current.rows.size() >= kChunkMaxRows || current.byteCount + line.size() >= kChunkMaxBytes)) {
            close();
        }
        current.rows.push_back(row);
        current.body += line;
        current.byteCount += line.size();
        if (current.rows.size() == kChunkMaxRows) close();
    }
    close();
    return chunks;
}

std::vector<std::string> normalizeMemberColumnOrder(const Json& stored, const std::vector<std::string>& columns) {
    std::vector<std::string> out;
    const auto has = [](const std::vector<std::string>& list, const std::string& key) {
        return std::find(list.begin(), list.end(), key) != list.end();
    };
    if (stored.is_array()) {
        for (const auto& entry : stored) {
            const auto key = model_values::textOf(entry);
            if (has(columns, key)) out.push_back(key);
        }
    }
    for (const auto& column : columns) {
        if (!has(out, column)) out.push_back(column);
    }
    return out;
}

CloudMemberService::CloudMemberService(std::shared_ptr<SecureApiClient> cloudApi, std::function<long long()> nowMillis)
    : _cloudApi(std::move(cloudApi)), _nowMillis(nowMillis ? std::move(nowMillis) : defaultNowMillis) {
    if (!_cloudApi) throw std::invalid_argument("CloudMemberService needs the client");
}

MemberListResult CloudMemberService::getMembers(const std::string& tenantId, const MemberListQuery& query) {
    const auto search = trim(query.search);
    const auto field = trim(query.searchField);
    const auto match = trim(query.searchMatch);
    CloudQuery q;
    q.add("tenant_id", tenantId).number("page", query.page).number("per_page", query.perPage);
    if (!search.empty()) {
        q.add("search", search);
        if (!field.empty() && field != "all") q.add("search_field", field);
        if (!match.empty() && match != "contains") q.add("search_match", match);
    }
    const auto filter = [&q](const char* name, const std::string& value) {
        if (value != "all" && !value.empty()) q.add(name, value);
    };
    filter("status", query.status);
    filter("member_type_id", query.memberTypeId);
    filter("membership_plan_id", query.membershipPlanId);
    filter("library_id", query.libraryId);
    filter("smart_list", query.smartList);
    if (!isBlank(query.sortKey)) q.add("sort_key", query.sortKey);
    q.add("sort_dir", query.sortAsc ? "asc" : "desc").add("include_support", query.includeSupport ? "1" : "0");
    return requireMemberData(_cloudApi->get<MemberListResult>(q.appendTo("/members"), MemberListResult::fromJson),
                             "Unable to load members.");
}

Member CloudMemberService::getMember(const std::string& tenantId, const std::string& memberId) {
    const auto path = CloudQuery().add("tenant_id", tenantId).appendTo(CloudPath("/members").segment(memberId).str());
    // The member's personal data stays out of the support log.
    const auto answer =
        requireMemberData(_cloudApi->get<Json>(path, cloud::wholeAnswer, ApiGetOptions{.logResponseBody = false}),
                          "Unable to load member.");
    const auto* object = model_values::readObject(answer, "member");
    if (!object) throw CloudMemberException("Unable to load member.");
    auto member = Member::fromJson(*object);
    if (member.id != memberId || member.tenantId != tenantId) {
        throw CloudMemberException("Member is not available in this organization.");
    }
    return member;
}

Member CloudMemberService::saveMemberForm(const Member& member, const std::string& path, bool isUpdate,
                                          const std::optional<Json>& financialCollection,
                                          const std::optional<std::string>& profileImagePath) {
    SecureApiClient::FormFields fields = {{"tenant_id", member.tenantId},
                                          {"member_type_id", member.memberTypeId},
                                          {"membership_plan_id", member.membershipPlanId},
                                          {"status", member.status}};
    if (isUpdate) fields.emplace_back("_method", "PUT");
    for (std::size_t i = 0; i < member.libraryIds.size(); ++i) {
        fields.emplace_back("library_ids[" + std::to_string(i) + "]", member.libraryIds[i]);
    }
    for (std::size_t i = 0; i < member.fieldValues.size(); ++i) {
        const auto prefix = "field_values[" + std::to_string(i) + "]";
        fields.emplace_back(prefix + "[field_key]", member.fieldValues[i].fieldKey);
        fields.emplace_back(prefix + "[value]", formValue(member.fieldValues[i].value));
    }
    if (financialCollection && financialCollection->is_object()) {
        for (const auto& [key, value] : financialCollection->items()) {
            if (!value.is_null()) fields.emplace_back("financial_collection[" + key + "]", formValue(value));
        }
    }
    SecureApiClient::FormFiles files;
    if (profileImagePath && !isBlank(*profileImagePath)) files.emplace_back("profile_image", *profileImagePath);
    return requireMemberData(_cloudApi->postMultipart<Member>(path, fields, files, memberWithAccounts), kSaveFailed);
}

Member CloudMemberService::createMember(const Member& member, const std::optional<Json>& financialCollection,
                                        const std::optional<std::string>& profileImagePath) {
    return saveMemberForm(member, "/members", false, financialCollection, profileImagePath);
}

Member CloudMemberService::updateMember(const Member& member, const std::optional<std::string>& profileImagePath) {
    return saveMemberForm(member, CloudPath("/members").segment(member.id).str(), true, std::nullopt,
                          profileImagePath);
}

Member CloudMemberService::renewMember(const std::string& memberId, const std::optional<Json>& financialCollection) {
    Json body = Json::object();
    if (financialCollection) body["financial_collection"] = *financialCollection;
    return requireMemberData(_cloudApi->post<Member>(CloudPath("/members").segment(memberId).literal("/renew").str(),
                                                     ApiPostOptions{.body = body}, memberWithAccounts),
                             "Unable to renew membership.");
}

Member CloudMemberService::updateMemberStatus(const std::string& memberId, const std::string& status) {
    Json body = Json::object();
    body["status"] = status;
    return requireMemberData(_cloudApi->post<Member>(CloudPath("/members").segment(memberId).literal("/status").str(),
                                                     ApiPostOptions{.body = body}, memberOnly),
                             "Unable to update member status.");
}

void CloudMemberService::deleteMember(const std::string& memberId) {
    requireMemberSuccess(_cloudApi->del(CloudPath("/members").segment(memberId).str()), "Unable to delete member.");
}

Member CloudMemberService::resetMemberPasswordToDefault(const std::string& memberId) {
    return requireMemberData(
        _cloudApi->post<Member>(CloudPath("/members").segment(memberId).literal("/password/default").str(),
                                ApiPostOptions{.body = Json::object()}, memberOnly),
        "Unable to reset member password.");
}

Member CloudMemberService::updateMemberProfileImage(const std::string& memberId, const std::string& imagePath) {
    SecureApiClient::FormFiles files;
    if (!isBlank(imagePath)) files.emplace_back("profile_image", imagePath);
    return requireMemberData(
        _cloudApi->postMultipart<Member>(CloudPath("/members").segment(memberId).literal("/profile-image").str(), {},
                                         files, memberWithAccounts),
        "Unable to update member image.");
}

MemberIdSettingsPreview CloudMemberService::getMemberIdSettings(const std::string& tenantId,
                                                                const std::optional<std::string>& memberTypeId) {
    CloudQuery q;
    q.add("tenant_id", tenantId);
    if (memberTypeId && !isBlank(*memberTypeId)) q.add("member_type_id", trim(*memberTypeId));
    return requireMemberData(_cloudApi->get<MemberIdSettingsPreview>(q.appendTo("/members/member-id-settings"),
                                                                     MemberIdSettingsPreview::fromJson),
                             "Unable to load Member ID settings.");
}

namespace {

Json settingsBody(const std::string& tenantId, const std::string& memberTypeId, Json settings) {
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    if (!isBlank(memberTypeId)) body["member_type_id"] = trim(memberTypeId);
    body["settings"] = std::move(settings);
    return body;
}

}  // namespace

MemberIdSettingsPreview CloudMemberService::saveMemberIdSettings(const std::string& memberTypeId,
                                                                 const MemberIdSettings& settings,
                                                                 const std::string& tenantId) {
    return requireMemberData(_cloudApi->post<MemberIdSettingsPreview>(
                                 "/members/member-id-settings",
                                 ApiPostOptions{.body = settingsBody(tenantId, memberTypeId, settings.toJson())},
                                 MemberIdSettingsPreview::fromJson),
                             "Unable to save Member ID settings.");
}

MemberEmailSettingsPreview CloudMemberService::saveMemberEmailSettings(const std::string& memberTypeId,
                                                                       const MemberEmailSettings& settings,
                                                                       const std::string& tenantId) {
    return requireMemberData(_cloudApi->post<MemberEmailSettingsPreview>(
                                 "/members/member-email-settings",
                                 ApiPostOptions{.body = settingsBody(tenantId, memberTypeId, settings.toJson())},
                                 MemberEmailSettingsPreview::fromJson),
                             "Unable to save member email settings.");
}

std::string CloudMemberService::getMemberViewMode(const std::string& tenantId, const std::string&) {
    try {
        const auto result = _cloudApi->get<Json>(preferenceQuery(viewModeKey(tenantId)), cloud::wholeAnswer);
        if (result.success && result.data && model_values::readText(*result.data, "value") == "grid") return "grid";
    } catch (const std::exception&) {
        // A preference that cannot be read falls back to the table.
    }
    return "table";
}

std::string CloudMemberService::saveMemberViewMode(const std::string& tenantId, const std::string&,
                                                   const std::string& viewMode) {
    Json body = Json::object();
    body["key"] = viewModeKey(tenantId);
    body["value"] = viewMode == "grid" ? "grid" : "table";
    const auto result = _cloudApi->post<Json>("/auth/preferences", ApiPostOptions{.body = body}, cloud::wholeAnswer);
    requireMemberSuccess(result, "Unable to save member view.");
    return result.data && model_values::readText(*result.data, "value") == "grid" ? "grid" : "table";
}

std::vector<std::string> CloudMemberService::getMemberTableColumnOrder(const std::vector<std::string>& availableColumns,
                                                                       const std::string& tenantId,
                                                                       const std::string&) {
    try {
        const auto result = _cloudApi->get<Json>(preferenceQuery(columnOrderKey(tenantId)), cloud::wholeAnswer);
        if (result.success && result.data && result.data->is_object() && result.data->contains("value")) {
            return normalizeMemberColumnOrder((*result.data)["value"], availableColumns);
        }
    } catch (const std::exception&) {
        // A preference that cannot be read falls back to the given columns.
    }
    return availableColumns;
}

std::vector<std::string> CloudMemberService::saveMemberTableColumnOrder(const std::vector<std::string>& columnOrder,
                                                                        const std::string& tenantId,
                                                                        const std::string&) {
    Json body = Json::object();
    body["key"] = columnOrderKey(tenantId);
    body["value"] = stringArray(columnOrder);
    const auto result = _cloudApi->post<Json>("/auth/preferences", ApiPostOptions{.body = body}, cloud::wholeAnswer);
    requireMemberSuccess(result, "Unable to save member table column order.");
    const Json stored = result.data && result.data->is_object() && result.data->contains("value")
                            ? (*result.data)["value"]
                            : Json();
    return normalizeMemberColumnOrder(stored, columnOrder);
}

MemberBatchResult CloudMemberService::runBatchJob(const Json& body, const MemberBatchProgress& onProgress) {
    const auto created = _cloudApi->post<Json>("/members/batch/jobs", ApiPostOptions{.body = body}, cloud::wholeAnswer);
    requireMemberSuccess(created, kProcessFailed);
    // A success without a job (or without a body) names nothing to process.
    const auto* job = created.data ? model_values::readObject(*created.data, "job") : nullptr;
    const auto jobId = job ? model_values::readText(*job, "id") : "";
    if (jobId.empty()) throw CloudMemberException("Unable to create batch job.");

    const auto processPath = CloudPath("/members/batch/jobs").segment(jobId).literal("/process").str();
    Json processBody = Json::object();
    processBody["limit"] = kProcessLimit;
    MemberBatchResult last;
    std::vector<MemberBatchItemResult> results;
    std::vector<Member> members;
    long long previousProcessed = -1;
    for (int step = 0; step < kMaxJobSteps; ++step) {
        const auto answer = requireMemberData(
            _cloudApi->post<Json>(processPath, ApiPostOptions{.body = processBody}, cloud::wholeAnswer),
            kProcessFailed);
        last = MemberBatchResult::fromJson(answer);
        results.insert(results.end(), last.results.begin(), last.results.end());
        members.insert(members.end(), last.members.begin(), last.members.end());
        const auto processed = last.success + last.failed + last.skipped;
        if (onProgress) onProgress(processed, last.success, last.failed, last.skipped);
        // A job that stops moving is not asked again and again.
        if (isFinalJobStatus(last.status) || last.results.empty() || processed <= previousProcessed) break;
        previousProcessed = processed;
    }
    last.results = std::move(results);
    last.members = std::move(members);
    return last;
}

MemberBatchResult CloudMemberService::applyMemberBatch(const MemberBatchUpdate& batch) {
    Json body = Json::object();
    body["tenant_id"] = batch.tenantId;
    body["job_operation"] = "batch_update";
    body["source_mode"] = batch.sourceMode;
    body["member_ids"] = stringArray(batch.memberIds);
    body["exclude_member_ids"] = stringArray(batch.excludeMemberIds);
    body["filters"] = batch.filters.is_null() ? Json::object() : batch.filters;
    body["operation"] = batch.operation;
    body["changes"] = batch.changes.is_null() ? Json::object() : batch.changes;
    return runBatchJob(body, batch.onProgress);
}

MemberBatchResult CloudMemberService::deleteMemberBatch(const MemberBatchDelete& batch) {
    Json body = Json::object();
    body["tenant_id"] = batch.tenantId;
    body["job_operation"] = "batch_delete";
    body["source_mode"] = batch.sourceMode;
    body["member_ids"] = stringArray(batch.memberIds);
    body["exclude_member_ids"] = stringArray(batch.excludeMemberIds);
    body["filters"] = batch.filters.is_null() ? Json::object() : batch.filters;
    body["changes"] = Json::object();
    body["confirm_text"] = batch.confirmText;
    if (batch.limit) body["limit"] = *batch.limit;
    return runBatchJob(body, batch.onProgress);
}

MemberBatchResult CloudMemberService::previewPromotion(const MemberPromotionPreview& preview) {
    Json body = Json::object();
    body["tenant_id"] = preview.tenantId;
    body["promotion_type"] = preview.promotionType;
    body["source_session"] = preview.sourceSession;
    body["target_session"] = preview.targetSession;
    body["source_class"] = preview.sourceClass;
    body["target_class"] = preview.targetClass;
    if (!isBlank(preview.sourceSection)) body["source_section"] = trim(preview.sourceSection);
    if (preview.promotionType == "semester" && !isBlank(preview.programCourse)) {
        body["program_course"] = trim(preview.programCourse);
    }
    body["filters"] = Json::object();
    return requireMemberData(
        _cloudApi->post<MemberBatchResult>("/members/promotion/preview", ApiPostOptions{.body = body},
                                           MemberBatchResult::fromJson),
        kProcessFailed);
}

MemberBatchResult CloudMemberService::applyPromotion(const MemberPromotion& promotion) {
    Json body = Json::object();
    body["tenant_id"] = promotion.tenantId;
    body["member_ids"] = stringArray(promotion.memberIds);
    body["promotion_type"] = promotion.promotionType;
    body["target_session"] = promotion.targetSession;
    body["target_class"] = promotion.targetClass;
    body["target_section"] = promotion.targetSection;
    return requireMemberData(_cloudApi->post<MemberBatchResult>(
                                 "/members/promotion/apply", ApiPostOptions{.body = body}, MemberBatchResult::fromJson),
                             kProcessFailed);
}

MemberImportBatchResult CloudMemberService::importMembers(const MemberImport& import) {
    const auto startedAt = _nowMillis();
    const auto chunks = buildMemberImportUploadChunks(import.rows);
    const auto rowCount = static_cast<long long>(import.rows.size());
    std::size_t totalBytes = 0;
    for (const auto& chunk : chunks) totalBytes += chunk.byteCount;

    Json createBody = Json::object();
    createBody["tenant_id"] = import.tenantId;
    createBody["mode"] = import.mode;
    createBody["expected_total"] = rowCount;
    createBody["idempotency_key"] =
        "client-member-import-" + std::to_string(startedAt) + "-" + std::to_string(rowCount);
    createBody["report_headers"] = stringArray(import.reportHeaders);
    createBody["error_reason_header"] = import.errorReasonHeader;
    createBody["upload_total_bytes"] = totalBytes;
    createBody["expected_chunks"] = chunks.size();
    const auto created =
        _cloudApi->post<Json>("/members/import-jobs", ApiPostOptions{.body = createBody}, cloud::wholeAnswer);
    requireMemberSuccess(created, kProcessFailed);
    const auto* job = created.data ? model_values::readObject(*created.data, "job") : nullptr;
    const auto jobId = job ? model_values::readText(*job, "id") : "";
    if (jobId.empty()) throw CloudMemberException("Unable to create import job.");

    const auto jobPath = [&jobId](std::string_view tail) {
        return CloudPath("/members/import-jobs").segment(jobId).literal(tail).str();
    };
    long long uploadedRows = 0;
    long long success = 0;
    long long failed = 0;
    reportPhase(import.onPhaseProgress, "preparing", 0, 0, 0);
    for (std::size_t index = 0; index < chunks.size(); ++index) {
        const auto& chunk = chunks[index];
        reportPhase(import.onPhaseProgress, "uploading", uploadedRows, success, failed);
        const HttpHeaders headers = {{"X-Import-Chunk-Checksum", memberImportChecksum(chunk.body)},
                                     {"X-Import-Chunk-Index", std::to_string(index)},
                                     {"X-Import-Total-Chunks", std::to_string(chunks.size())},
                                     {"X-Import-Row-Count", std::to_string(chunk.rows.size())}};
        requireMemberSuccess(_cloudApi->postRaw<Json>(jobPath("/chunks/" + std::to_string(index)), chunk.body,
                                                      cloud::wholeAnswer, headers),
                             "Unable to upload member import chunk.");
        uploadedRows = std::min(rowCount, uploadedRows + static_cast<long long>(chunk.rows.size()));
        reportPhase(import.onPhaseProgress, "staged", uploadedRows, success, failed);
    }
    requireMemberSuccess(
        _cloudApi->post<Json>(jobPath("/complete-upload"), ApiPostOptions{.body = Json::object()}, cloud::wholeAnswer),
        kProcessFailed);
    requireMemberSuccess(
        _cloudApi->post<Json>(jobPath("/start"), ApiPostOptions{.body = Json::object()}, cloud::wholeAnswer),
        kProcessFailed);
    uploadedRows = rowCount;
    reportPhase(import.onPhaseProgress, "saving", uploadedRows, success, failed);

    Json processBody = Json::object();
    processBody["limit"] = kProcessLimit;
    MemberImportBatchResult outcome;
    long long previousProcessed = -1;
    for (int step = 0; step < kMaxJobSteps; ++step) {
        reportPhase(import.onPhaseProgress, "saving", uploadedRows, success, failed);
        const auto answer = requireMemberData(
            _cloudApi->post<Json>(jobPath("/process"), ApiPostOptions{.body = processBody}, cloud::wholeAnswer),
            kProcessFailed);
        const auto stepResult = MemberImportBatchResult::fromJson(answer);
        outcome.results.insert(outcome.results.end(), stepResult.results.begin(), stepResult.results.end());
        success = stepResult.success;
        failed = stepResult.failed;
        if (import.onProgress) import.onProgress(success + failed, success, failed);
        reportPhase(import.onPhaseProgress, "saving", uploadedRows, success, failed);
        // A job that stops moving is not asked again and again.
        const auto processed = success + failed;
        if (isFinalJobStatus(jobStatusOf(answer)) || stepResult.results.empty() || processed <= previousProcessed) {
            break;
        }
        previousProcessed = processed;
    }
    outcome.success = success;
    outcome.failed = failed;
    return outcome;
}

}  // namespace shelvora

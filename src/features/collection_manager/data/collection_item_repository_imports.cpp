// Import jobs through the collection repository: the local job store or the cloud import-job
// resource, with the row limits checked before anything is sent.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "core/api/secure_api_client.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

using namespace collection_repository;

namespace {

constexpr const char* kImportJobsPath = "/collection/items/import-jobs";

bool isPeriodicalImportKey(const std::string& key) {
    const std::string lower = toLowerAscii(trim(key));
    return lower == "journal" || lower == "magazine" || lower == "newspaper" || lower == "periodical";
}

std::string importJobPath(const std::string& jobId, const char* tail = "") {
    return cloud::CloudPath(kImportJobsPath).segment(jobId).literal(tail).str();
}

}  // namespace

Json CollectionItemRepository::normalizePeriodicalImportMasterRow(const Json& row, const std::string& now) {
    if (!isPeriodicalImportKey(textOf(field(row, "materialTypeKey")))) return row;
    const Json& standard = field(field(row, "copyFields"), "standard");
    Json given = Json::array();
    if (field(row, "copyRows").is_array()) {
        for (const auto& copy : field(row, "copyRows")) {
            if (copy.is_object()) given.push_back(copy);
        }
    }
    const long long count = std::max<long long>({static_cast<long long>(given.size()),
                                                 readCount(field(row, "copyCount")), 1});
    if (count > 1000) throw refusalError(RefusalCode::copy_table_rows_limit);
    Json copies = Json::array();
    for (long long i = 0; i < count; ++i) {
        Json copy = standard.is_object() ? standard : Json::object();
        if (i < static_cast<long long>(given.size())) {
            for (const auto& [key, value] : given[static_cast<std::size_t>(i)].items()) copy[key] = value;
        }
        if (field(copy, "receivedAt").is_null()) copy["receivedAt"] = now;
        if (field(copy, "periodicalStatus").is_null()) copy["periodicalStatus"] = "received";
        if (field(copy, "status").is_null()) copy["status"] = "available";
        copies.push_back(std::move(copy));
    }
    Json result = row;
    result["copyRows"] = std::move(copies);
    result["copyCount"] = count;
    return result;
}

Json CollectionItemRepository::createImportJob(std::optional<long long> expectedTotal,
                                               const std::string& idempotencyKey) {
    const std::string tenant = organizationId();
    if (!isCloud()) {
        normalizeLocalTenantIfNeeded();
        return store().collectionItems().importJobs().createCollectionImportJob(tenant, false, expectedTotal,
                                                                               idempotencyKey, "create");
    }
    Json body = Json{{"tenant_id", tenant}, {"mode", "create"}, {"dryRun", false}};
    if (expectedTotal) body["expectedTotal"] = *expectedTotal;
    if (!trim(idempotencyKey).empty()) body["idempotencyKey"] = trim(idempotencyKey);
    return cloudPost(kImportJobsPath, body, "Unable to create collection import job.");
}

Json CollectionItemRepository::appendImportJobRows(const std::string& jobId, const Json& rows,
                                                   std::optional<long long> startRow) {
    if (rows.is_array() && rows.size() > 1000) throw refusalError(RefusalCode::collection_import_rows_limit);
    // A row goes on as it came unless it carries image bytes or is a periodical's master row;
    // only a list with such a row is copied.
    const bool asIs = rows.is_array() && std::all_of(rows.begin(), rows.end(), [](const Json& row) {
        return row.is_object() && jsonSafeAsIs(row) && !isPeriodicalImportKey(textOf(field(row, "materialTypeKey")));
    });
    Json rewritten = Json::array();
    if (rows.is_array() && !asIs) {
        const std::string now = formatUtcIsoTime(_clock->now());
        for (const auto& row : rows) rewritten.push_back(normalizePeriodicalImportMasterRow(jsonSafeItem(row), now));
    }
    const Json& prepared = asIs ? rows : rewritten;
    for (const auto& row : prepared) {
        const Json& copies = field(row, "copyRows");
        if (copies.is_array() && copies.size() > 1000) {
            throw refusalError(RefusalCode::copy_table_rows_limit);
        }
    }
    const auto started = std::chrono::steady_clock::now();
    Json answer;
    if (!isCloud()) {
        normalizeLocalTenantIfNeeded();
        answer = store().collectionItems().importJobs().appendCollectionImportJobRows(organizationId(), jobId, prepared,
                                                                                     startRow);
    } else {
        Json body = Json{{"rows", prepared}};
        if (startRow) body["startRow"] = *startRow;
        answer = cloudPost(importJobPath(jobId, "/rows"), body, "Unable to append collection import rows.");
    }
    if (SupportLogger::isEnabled() && !prepared.empty()) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        const double rate = elapsed == 0 ? static_cast<double>(prepared.size())
                                         : static_cast<double>(prepared.size()) * 1000.0 / static_cast<double>(elapsed);
        char rateText[32];
        std::snprintf(rateText, sizeof rateText, "%.2f", rate);
        SupportLogger::log("Collection import row append performance | mode=" + std::string(modeName()) +
                           " job=" + jobId + " rows=" + std::to_string(prepared.size()) +
                           " elapsedMs=" + std::to_string(elapsed) + " rowsPerSecond=" + rateText);
    }
    return answer;
}

Json CollectionItemRepository::startImportJob(const std::string& jobId) {
    if (!isCloud()) {
        normalizeLocalTenantIfNeeded();
        return store().collectionItems().importJobs().startCollectionImportJob(organizationId(), jobId);
    }
    return cloudPost(importJobPath(jobId, "/start"), Json::object(), "Unable to start collection import job.");
}

Json CollectionItemRepository::processImportJob(const std::string& jobId, int limit) {
    if (limit > 5000) throw refusalError(RefusalCode::collection_import_processing_limit);
    if (!isCloud()) {
        normalizeLocalTenantIfNeeded();
        return store().collectionItems().importJobs().processCollectionImportJob(organizationId(), jobId, limit);
    }
    return cloudPost(importJobPath(jobId, "/process"), Json{{"limit", limit}}, "Unable to process collection import job.");
}

Json CollectionItemRepository::fetchImportJob(const std::string& jobId) {
    if (!isCloud()) {
        normalizeLocalTenantIfNeeded();
        return store().collectionItems().importJobs().getCollectionImportJob(organizationId(), jobId);
    }
    return cloudGet(importJobPath(jobId), "Unable to load collection import job.");
}

Json CollectionItemRepository::fetchImportJobRows(const std::string& jobId) {
    if (!isCloud()) {
        normalizeLocalTenantIfNeeded();
        return store().collectionItems().importJobs().getCollectionImportJobItems(organizationId(), jobId, true, 25, 0);
    }
    const std::string path = cloud::CloudQuery()
                                 .add("tenant_id", organizationId())
                                 .add("offset", "0")
                                 .add("limit", "25")
                                 .add("errorsOnly", "1")
                                 .appendTo(importJobPath(jobId, "/rows"));
    return cloudGet(path, "Unable to load collection import records.");
}

Json CollectionItemRepository::cancelImportJob(const std::string& jobId) {
    if (!isCloud()) {
        normalizeLocalTenantIfNeeded();
        return store().collectionItems().importJobs().cancelCollectionImportJob(organizationId(), jobId);
    }
    return cloudPost(importJobPath(jobId, "/cancel"), Json::object(), "Unable to cancel collection import job.");
}

Json CollectionItemRepository::uploadImportCoverZip(const std::string& zipPath, const std::string& materialTypeKey) {
    if (!isCloud()) return Json::object();
    SecureApiClient::FormFields fields = {{"tenant_id", organizationId()}};
    if (!trim(materialTypeKey).empty()) fields.emplace_back("material_type_key", trim(materialTypeKey));
    ApiMultipartOptions options;
    options.timeout = std::chrono::seconds(600);
    auto result = cloud().postMultipart<Json>("/collection/items/import-cover-zips", fields, {{"file", zipPath}},
                                              [](const Json& answer) { return answer; }, options);
    cloud::requireSuccess(result, "Unable to upload collection cover images ZIP.");
    const Json answer = result.data ? *result.data : Json::object();
    const Json& record = field(answer, "data").is_object() ? field(answer, "data") : answer;
    Json covers = Json::object();
    const Json& given = field(record, "covers");
    if (!given.is_object()) return covers;
    for (const auto& [name, value] : given.items()) covers[toLowerAscii(trim(name))] = value;
    return covers;
}

}  // namespace shelvora

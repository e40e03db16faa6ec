#include "features/collection_manager/data/marc_import_repository.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <utility>

#include "core/api/secure_api_client.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/marc/marc_reader.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/utils/clock.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/marc_catalog_mapping.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace marc_import_repository_internal {

using Json = nlohmann::ordered_json;
const Json& marcValue(const Json& map, const char* key) { return collection_repository::field(map, key); }
long long marcCount(const Json& value) { return collection_repository::readCount(value); }
std::string marcText(const Json& value) { return collection_repository::textOf(value); }

constexpr const char* kSource = "MarcImportRepository";
constexpr const char* kMarcImportJobsPath = "/collection/items/import-jobs";

// A stored value as report text, as it is (not trimmed): "" for null.
std::string marcCellText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

bool marcHasCode(const Json& codes, std::string_view code) {
    if (!codes.is_array()) return false;
    for (const auto& item : codes) {
        if (item.is_string() && item.get_ref<const std::string&>() == code) return true;
    }
    return false;
}

// An entry that makes the whole file unusable: errors and either no raw bytes, or no record and
// a structural error of the file itself.
bool isFatalMarcEntry(const Json& entry) {
    const Json& errors = marcValue(entry, "errors");
    if (!errors.is_array() || errors.empty()) return false;
    // A file ending inside a record fails that record alone, unless nothing before it was readable.
    if (marcHasCode(errors, kMarcRecordCutOff)) return marcValue(entry, "recordIndex") == 1;
    if (marcCellText(marcValue(marcValue(entry, "source"), "rawBase64")).empty()) return true;
    if (!marcValue(entry, "record").is_object()) {
        return marcHasCode(errors, "marc_invalid_leader") || marcHasCode(errors, "marc_invalid_record_length") ||
               marcHasCode(errors, "marc_missing_record_terminator");
    }
    return false;
}

std::size_t marcListLength(const Json& value) { return value.is_array() ? value.size() : 0; }

// The entries of a stored list ("warnings", "errors") joined by "; ", codes and messages alike.
std::string marcJoinedList(const Json& list) {
    std::string text;
    if (!list.is_array()) return text;
    for (const auto& item : list) {
        if (!text.empty()) text += "; ";
        text += marcCellText(item);
    }
    return text;
}

struct MarcStagingCounters {
    long long total = 0;
    long long valid = 0;
    long long invalid = 0;
    long long warnings = 0;
    bool fatal = false;
    Json fatalIssue;  // what made the file unreadable, for the dialog to name

    Json summary() const {
        Json answer{{"total", total}, {"valid", valid}, {"invalid", invalid}, {"warnings", warnings}, {"fatal", fatal}};
        if (fatal && !fatalIssue.is_null()) answer["fatalIssue"] = fatalIssue;
        return answer;
    }
};

}  // namespace marc_import_repository_internal

using namespace marc_import_repository_internal;

MarcImportRepository::MarcImportRepository(CollectionRepositoryBackend backend, std::shared_ptr<const Clock> clock)
    : _backend(std::move(backend)), _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

MarcImportRepository::~MarcImportRepository() = default;

void MarcImportRepository::requirePermission() const {
    if (!_backend.hasPermission || !_backend.hasPermission("collections.import")) throw refusalError(RefusalCode::permission_denied);
}

bool MarcImportRepository::isCloud() const { return _backend.mode && _backend.mode() == AppMode::Cloud; }

std::string MarcImportRepository::organization() const { return collectionRepositoryOrganizationId(_backend); }

Json MarcImportRepository::stage(const CancelCheck& cancelled, const std::filesystem::path& file,
                                 const std::string& libraryId, const std::string& materialTypeKey,
                                 const Progress& progress) {
    requirePermission();
    if (trim(libraryId).empty() || trim(materialTypeKey).empty()) {
        throw refusalError(RefusalCode::import_type_and_library_required);
    }
    SupportLogger::action(kSource, "stage",
                          std::string("mode=") + (isCloud() ? "cloud" : "local") + " library=" + libraryId);
    const CancelCheck stopRequested = cancelled ? cancelled : [] { return false; };
    const Progress report = progress ? progress : [](const Json&) {};
    std::string jobId;
    try {
        return isCloud() ? stageInCloud(stopRequested, file, libraryId, materialTypeKey, report, jobId)
                         : stageLocally(stopRequested, file, libraryId, materialTypeKey, report, jobId);
    } catch (...) {
        // The reader and the file are already closed here: they lived inside the staging call.
        const std::exception_ptr failure = std::current_exception();
        if (!jobId.empty()) {
            try {
                CollectionItemRepository(_backend).cancelImportJob(jobId);
            } catch (const std::exception& cancelFailure) {
                SupportLogger::error(kSource, "cancel_failed_stage", cancelFailure.what());
            } catch (...) {
                SupportLogger::error(kSource, "cancel_failed_stage", "unknown error");
            }
        }
        try {
            std::rethrow_exception(failure);
        } catch (const MarcImportCancelled&) {
        } catch (const std::exception& error) {
            SupportLogger::error(kSource, "stage", error.what());
        } catch (...) {
            SupportLogger::error(kSource, "stage", "unknown error");
        }
        std::rethrow_exception(failure);
    }
}

Json MarcImportRepository::stageLocally(const CancelCheck& cancelled, const std::filesystem::path& file,
                                        const std::string& libraryId, const std::string& materialTypeKey,
                                        const Progress& progress, std::string& jobId) {
    CollectionItemRepository jobs(_backend);
    jobId = marcText(marcValue(marcValue(jobs.createImportJob(), "job"), "id"));
    MarcStagingCounters counters;
    Json batch = Json::array();
    std::size_t pendingBytes = 0;
    const auto flush = [&] {
        if (batch.empty()) return;
        jobs.appendImportJobRows(jobId, batch);
        batch = Json::array();
        pendingBytes = 0;
        progress(Json{{"phase", "reading"},
                      {"jobId", jobId},
                      {"total", counters.total},
                      {"valid", counters.valid},
                      {"invalid", counters.invalid},
                      {"warnings", counters.warnings}});
    };
    {
        MarcFileByteSource source(file);
        MarcReader reader(source);
        while (auto read = reader.next()) {
            // The stored form (hash, Base64, the record as JSON) is made here, where it is kept.
            const Json entry = marcEntryJson(*read);
            const bool fatalEntry = !counters.fatal && isFatalMarcEntry(entry);
            counters.fatal = counters.fatal || fatalEntry;
            if (cancelled()) throw MarcImportCancelled();
            Json row = mapMarcCatalogEntry(entry, libraryId, materialTypeKey);
            if (fatalEntry) {
                const Json& rowErrors = marcValue(row, "importErrors");
                if (rowErrors.is_array() && !rowErrors.empty()) counters.fatalIssue = rowErrors[0];
            }
            const std::size_t length = row.dump().size();
            if (batch.size() >= kBatchRows || (!batch.empty() && pendingBytes + length > kBatchBytes)) flush();
            ++counters.total;
            if (marcListLength(marcValue(row, "importErrors")) == 0) ++counters.valid;
            else ++counters.invalid;
            counters.warnings += static_cast<long long>(marcListLength(marcValue(row, "importWarnings")));
            pendingBytes += length;
            batch.push_back(std::move(row));
        }
    }
    if (cancelled()) throw MarcImportCancelled();
    flush();
    const Json staging = counters.summary();
    Json answer =
        _backend.localDatabase().collectionItems().importJobs().finalizeMarcImportStaging(organization(), jobId, staging);
    SupportLogger::log(std::string(kSource) + " staged records=" + std::to_string(counters.total) +
                       " valid=" + std::to_string(counters.valid) + " invalid=" + std::to_string(counters.invalid));
    answer["staging"] = staging;
    return answer;
}

Json MarcImportRepository::stageInCloud(const CancelCheck& cancelled, const std::filesystem::path& file,
                                        const std::string& libraryId, const std::string& materialTypeKey,
                                        const Progress& progress, std::string& jobId) {
    progress(Json{{"phase", "uploading"}});
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(_clock->now().time_since_epoch()).count();
    const SecureApiClient::FormFields fields = {{"tenant_id", organization()},
                                                {"material_type_key", materialTypeKey},
                                                {"library_id", libraryId},
                                                {"idempotencyKey", "marc-" + std::to_string(micros)}};
    auto result = _backend.cloudApi()->postMultipart<Json>("/collection/items/marc-import-jobs", fields,
                                                           {{"file", file.string()}},
                                                           [](const Json& answer) { return answer; });
    cloud::requireSuccess(result, "MARC import failed.");
    Json answer = result.data && result.data->is_object() ? *result.data : Json::object();
    const Json& id = marcValue(marcValue(answer, "job"), "id");
    if (!id.is_null()) jobId = marcText(id);
    if (cancelled()) throw MarcImportCancelled();
    SupportLogger::log("MarcImportRepository cloud staging completed");
    return answer;
}

void MarcImportRepository::start(const std::string& jobId) {
    requirePermission();
    SupportLogger::action(kSource, "start");
    CollectionItemRepository(_backend).startImportJob(jobId);
}

Json MarcImportRepository::process(const std::string& jobId) {
    requirePermission();
    Json answer = CollectionItemRepository(_backend).processImportJob(jobId, kProcessLimit);
    if (marcText(marcValue(marcValue(answer, "job"), "status")) == "completed") {
        const Json& summary = marcValue(answer, "summary");
        SupportLogger::log(std::string(kSource) + " import completed imported=" +
                           std::to_string(marcCount(marcValue(summary, "imported"))) +
                           " duplicates=" + std::to_string(marcCount(marcValue(summary, "duplicates"))) +
                           " failed=" + std::to_string(marcCount(marcValue(summary, "failed"))));
    }
    return answer;
}

void MarcImportRepository::cancel(const std::string& jobId) {
    requirePermission();
    SupportLogger::action(kSource, "cancel");
    CollectionItemRepository(_backend).cancelImportJob(jobId);
}

Json MarcImportRepository::cloudRead(const std::string& path, const char* fallback) const {
    auto result = _backend.cloudApi()->get<Json>(path, [](const Json& body) { return body; });
    cloud::requireSuccess(result, fallback);
    return result.data && result.data->is_object() ? *result.data : Json::object();
}

Json MarcImportRepository::page(const std::string& jobId, long long offset) {
    requirePermission();
    if (!isCloud()) {
        return _backend.localDatabase().collectionItems().importJobs().getCollectionImportJobItems(
            organization(), jobId, false, kPageSize, static_cast<int>(std::max<long long>(offset, 0)));
    }
    const std::string path = cloud::CloudPath(kMarcImportJobsPath).segment(jobId).literal("/rows").str() +
                             cloud::CloudQuery()
                                 .add("tenant_id", organization())
                                 .number("offset", offset)
                                 .number("limit", kPageSize)
                                 .number("errorsOnly", 0)
                                 .str();
    return cloudRead(path, "Unable to load import records.");
}

Json MarcImportRepository::detail(const std::string& jobId, long long rowNumber) {
    requirePermission();
    SupportLogger::action(kSource, "view_record", "row=" + std::to_string(rowNumber));
    if (!isCloud()) {
        return _backend.localDatabase().collectionItems().importJobs().getCollectionImportJobItem(organization(), jobId,
                                                                                                  rowNumber);
    }
    const std::string path = cloud::CloudPath(kMarcImportJobsPath)
                                 .segment(jobId)
                                 .literal("/rows")
                                 .segment(std::to_string(rowNumber))
                                 .str() +
                             cloud::tenantQuery(organization());
    return cloudRead(path, "Unable to load import record.");
}

void MarcImportRepository::exportErrors(const std::string& jobId, const std::filesystem::path& output) {
    requirePermission();
    SupportLogger::action(kSource, "export_errors");
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    if (!file) throw refusalError(RefusalCode::import_report_not_written);
    const auto write = [&](const std::string& text) {
        file << text;
        if (!file) throw refusalError(RefusalCode::import_report_not_written);
    };
    write("\xEF\xBB\xBF" "rowNumber,title,status,warnings,errors\r\n");
    long long offset = 0;
    // Local pages follow the last row number read and count nothing, so no page re-reads or
    // counts the rows before it; the last page is the first one shorter than a full page.
    std::optional<long long> afterRow;
    while (true) {
        const Json answer =
            isCloud() ? page(jobId, offset)
                      : _backend.localDatabase().collectionItems().importJobs().getCollectionImportJobItems(
                            organization(), jobId, false, kPageSize, 0, afterRow, false);
        const Json& items = marcValue(answer, "items");
        if (!items.is_array() || items.empty()) break;
        std::string lines;
        for (const auto& item : items) {
            lines += marcCsvCell(marcValue(item, "rowNumber")) + ',' + marcCsvCell(marcValue(item, "title")) + ',' +
                     marcCsvCell(marcValue(item, "status")) + ',' +
                     marcCsvCell(marcJoinedList(marcValue(item, "warnings"))) + ',' +
                     marcCsvCell(marcJoinedList(marcValue(item, "errors"))) + "\r\n";
            afterRow = marcCount(marcValue(item, "rowNumber"));
        }
        write(lines);
        file.flush();
        offset += static_cast<long long>(items.size());
        const bool lastPage = isCloud() ? offset >= marcCount(marcValue(answer, "total"))
                                        : items.size() < static_cast<std::size_t>(kPageSize);
        if (lastPage) break;
    }
    file.close();
    SupportLogger::log("MarcImportRepository error report exported");
}

std::string marcCsvCell(const Json& value) {
    const std::string text = marcCellText(value);
    std::string_view rest = text;
    while (true) {
        while (!rest.empty() && static_cast<unsigned char>(rest.front()) <= 0x20) rest.remove_prefix(1);
        const std::string_view trimmedStart = trimUnicodeSpace(rest);
        const std::size_t skipped = trimmedStart.empty() ? rest.size()
                                                         : static_cast<std::size_t>(trimmedStart.data() - rest.data());
        if (skipped == 0) break;
        rest.remove_prefix(skipped);
    }
    std::string cell = "\"";
    if (!rest.empty() && std::string_view("=+-@").find(rest.front()) != std::string_view::npos) cell += '\'';
    for (const char c : text) {
        if (c == '"') cell += '"';
        cell += c;
    }
    cell += '"';
    return cell;
}

}  // namespace shelvora

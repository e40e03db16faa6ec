#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// MARC import (features/collection_manager/data/marc_import_repository, marc_catalog_mapping):
// mapMarcCatalogEntry turns a reader entry into an import row (values in normal form C through
// core/utils/unicode_normalization, so MARC-8's decomposed letters match typed text; the raw
// record stays as read). MarcImportRepository stages a file locally (reader, mapping, appends of
// at most 25 rows and 2 MiB, finalisation; any failure cancels the job) or uploads it in cloud
// mode, and drives start, 25-row process steps, cancel, pages, one row and the CSV report (local
// pages read by row number after the last one). presentation/marc_import holds the dialog (every
// call on a worker, the stop flag an atomic read by staging, progress posted to the UI thread),
// its details dialog and the opener the collections page's "MARC21 import" uses; texts in
// domain/marc_import_texts_*. tests/tools/marc_import_gallery shows its phases.

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "features/collection_manager/data/collection_repository_backend.h"

namespace shelvora {

class Clock;

// Staging stopped because the caller's cancellation check answered true; the staged job has been
// cancelled. Callers tell it apart from every other failure.
class MarcImportCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "MARC import cancelled"; }
};

// The service behind the MARC import dialog. Local mode: the file is read with MarcReader, each
// record mapped with mapMarcCatalogEntry and appended to a new import job in batches of at most
// 25 rows and 2 MiB, and the staging closed by the store. Cloud mode: the file is uploaded and the
// service stages it. Then the job is started, processed 25 rows a call, paged, read row by row and
// written out as a CSV report. Every call needs "collections.import" and is synchronous (screens
// run it off the UI thread); failures throw errors carrying the sentence to show. It keeps no
// state between calls.
class MarcImportRepository {
public:
    using Json = nlohmann::ordered_json;
    // Asked before each record is mapped, after the last one and after a cloud upload; true
    // stops the staging. May be read from another thread than the one that sets it.
    using CancelCheck = std::function<bool()>;
    // "uploading" before a cloud upload; "reading" with the job id and the running counters
    // after every appended batch. Called on the staging thread.
    using Progress = std::function<void(const Json& report)>;

    static constexpr int kPageSize = 25;
    static constexpr std::size_t kBatchRows = 25;
    static constexpr std::size_t kBatchBytes = 2097152;
    static constexpr int kProcessLimit = 25;

    explicit MarcImportRepository(CollectionRepositoryBackend backend, std::shared_ptr<const Clock> clock = nullptr);
    ~MarcImportRepository();

    // The staged job: {"job", "summary"} with "staging" ({"total", "valid", "invalid",
    // "warnings", "fatal"}) in local mode; the cloud service's answer as it came in cloud mode.
    Json stage(const CancelCheck& cancelled, const std::filesystem::path& file, const std::string& libraryId,
               const std::string& materialTypeKey, const Progress& progress);
    void start(const std::string& jobId);
    // One processing step of at most 25 rows, answered unchanged; it never loops.
    Json process(const std::string& jobId);
    void cancel(const std::string& jobId);
    // 25 staged rows from `offset`, every row of the job in row order: {"items", "total",
    // "offset", "limit"}.
    Json page(const std::string& jobId, long long offset);
    // One staged row's view with its "payload".
    Json detail(const std::string& jobId, long long rowNumber);
    // Writes "marc-import-report.csv": byte-order mark, "rowNumber,title,status,warnings,errors",
    // one line per staged row, CR LF, flushed after every page. What was written stays when it fails.
    void exportErrors(const std::string& jobId, const std::filesystem::path& output);

private:
    void requirePermission() const;
    bool isCloud() const;
    std::string organization() const;
    Json stageLocally(const CancelCheck& cancelled, const std::filesystem::path& file, const std::string& libraryId,
                      const std::string& materialTypeKey, const Progress& progress, std::string& jobId);
    Json stageInCloud(const CancelCheck& cancelled, const std::filesystem::path& file, const std::string& libraryId,
                      const std::string& materialTypeKey, const Progress& progress, std::string& jobId);
    Json cloudRead(const std::string& path, const char* fallback) const;

    CollectionRepositoryBackend _backend;
    std::shared_ptr<const Clock> _clock;
};

// One CSV cell of the report: the value's text (empty for null), an apostrophe before it when,
// after any white space or control characters, it starts with "=", "+", "-" or "@", every double
// quote doubled, the whole enclosed in double quotes.
std::string marcCsvCell(const nlohmann::ordered_json& value);

}  // namespace shelvora

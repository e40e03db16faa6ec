#include "features/collection_manager/domain/collection_import_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "core/errors/errors.h"
#include "core/localization/app_localizations.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "features/cloud_backup/domain/cloud_backup_settings.h"
#include "features/collection_manager/domain/collection_import_columns.h"
#include "features/collection_manager/domain/collection_import_screen_texts.h"
#include "features/collection_manager/domain/collection_import_texts.h"
#include "features/collection_manager/domain/collections_page_texts.h"
#include "features/collection_manager/domain/entry_field_vocabulary.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kAppendChunk = 1000;

const Json& jsonMember(const Json& map, const char* key) {
    static const Json kNull;
    if (!map.is_object()) return kNull;
    const auto found = map.find(key);
    return found == map.end() ? kNull : *found;
}

std::string jobStatus(const Json& response) { return trim(collectionImportCellText(jsonMember(jsonMember(response, "job"), "status"))); }

std::optional<double> realValue(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_null()) return std::nullopt;
    const std::string text = trim(collectionImportCellText(value));
    if (text.empty()) return std::nullopt;
    try {
        std::size_t used = 0;
        const double parsed = std::stod(text, &used);
        if (used == text.size()) return parsed;
    } catch (...) {
    }
    return std::nullopt;
}

std::string stripPrefix(std::string text, std::string_view prefix) {
    if (text.rfind(prefix, 0) == 0) return trim(std::string_view(text).substr(prefix.size()));
    return text;
}

std::string cellTextOf(const Json& value) { return value.is_null() ? std::string() : collectionImportCellText(value); }

}  // namespace

std::shared_ptr<CollectionImportAttempt> CollectionImportAttemptSlot::get() const {
    std::lock_guard lock(_mutex);
    return _attempt;
}

void CollectionImportAttemptSlot::set(std::shared_ptr<CollectionImportAttempt> attempt) {
    std::lock_guard lock(_mutex);
    _attempt = std::move(attempt);
}

void CollectionImportAttemptSlot::clear() { set(nullptr); }

void CollectionImportAttemptSlot::clearIf(const std::shared_ptr<CollectionImportAttempt>& attempt) {
    std::lock_guard lock(_mutex);
    if (_attempt == attempt) _attempt.reset();
}

bool collectionImportPayloadHasCoverAsset(const Json& row) {
    const Json& basic = jsonMember(jsonMember(row, "dataFields"), "basic");
    if (!basic.is_object()) return false;
    for (const char* key : {"coverImage", "itemImage", "primaryImage", "artworkImage", "image"}) {
        const Json& image = jsonMember(basic, key);
        if (!image.is_object()) continue;
        for (const char* source : {"dataUrl", "importZipToken"}) {
            const Json& value = jsonMember(image, source);
            if (value.is_string() && !trim(value.get_ref<const std::string&>()).empty()) return true;
        }
        return false;
    }
    return false;
}

int collectionImportProcessingBatchSize(const std::vector<CollectionImportRow>& rows) {
    const bool coverAssets = std::any_of(rows.begin(), rows.end(), [](const CollectionImportRow& row) {
        return row && collectionImportPayloadHasCoverAsset(*row);
    });
    return collectionImportProcessingBatchSize(rows.size(), coverAssets);
}

int collectionImportProcessingBatchSize(std::size_t rows, bool coverAssets) {
    if (coverAssets) return 50;
    return rows <= 20'000 ? 1000 : 2000;
}

long long collectionImportIntValue(const Json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) return std::llround(value.get<double>());
    const std::string text = trim(cellTextOf(value));
    if (text.empty()) return 0;
    std::size_t start = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (start == text.size()) return 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
    }
    try {
        return std::stoll(text);
    } catch (...) {
        return 0;
    }
}

std::string collectionImportReadableErrorText(const std::string& text, bool stateError,
                                              const CollectionImportScreenTexts& texts) {
    if (text.find("collection_import_upload_gap") != std::string::npos) return std::string(texts.uploadGap);
    if (text.find("collection_import_upload_conflict") != std::string::npos) return std::string(texts.uploadConflict);
    if (stateError) return text;
    std::string cleaned = stripPrefix(trim(text), "Exception: ");
    cleaned = stripPrefix(std::move(cleaned), "Bad state: ");
    if (cleaned.empty()) return std::string(texts.unexpectedError);
    return cleaned;
}

std::string collectionImportReadableError(const std::exception_ptr& failure, const CollectionImportScreenTexts& texts) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const StateError& error) {
        return collectionImportReadableErrorText(error.what(), true, texts);
    } catch (const std::exception& error) {
        return collectionImportReadableErrorText(error.what(), false, texts);
    } catch (...) {
    }
    return std::string(texts.unexpectedError);
}

std::string collectionImportSavedIssueMessage(const Json& issue, const AppLocalizations& localizations) {
    const CollectionImportTexts& rowTexts = collectionImportTexts(localizations);
    const CollectionImportScreenTexts& texts = collectionImportScreenTexts(localizations);
    const std::string code = cellTextOf(jsonMember(issue, "code"));
    const std::string key = cellTextOf(jsonMember(issue, "fieldKey"));
    const Json& labelValue = jsonMember(issue, "label");
    const std::string label = collectionFieldLabel(
        localizations, Json{{"key", key}, {"label", labelValue.is_null() ? key : cellTextOf(labelValue)}});
    const std::string raw = cellTextOf(jsonMember(issue, "rawValue"));
    if (code == "invalid_import_material_type") return fillCollectionsText(rowTexts.invalidMaterialType, {{"value", raw}});
    if (code == "invalid_copy_count") return std::string(rowTexts.invalidCopyCount);
    if (code == "copy_count_accession_mismatch") {
        return fillCollectionsText(rowTexts.copyCountAccessionMismatch,
                                   {{"count", cellTextOf(jsonMember(issue, "count"))},
                                    {"accessionCount", cellTextOf(jsonMember(issue, "accessionCount"))}});
    }
    if (code == "manual_accession_required") return std::string(rowTexts.manualAccessionRequired);
    if (code == "malformed_accession") return fillCollectionsText(rowTexts.malformedAccession, {{"value", raw}});
    if (code == "invalid_import_field") return fillCollectionsText(texts.invalidImportField, {{"label", label}});
    if (code == "required_import_field") return fillCollectionsText(rowTexts.requiredField, {{"label", label}});
    const Json& message = jsonMember(issue, "message");
    if (!message.is_null()) return cellTextOf(message);
    return std::string(rowTexts.payloadUnmapped);
}

std::string collectionImportFailureMessage(long long failedCount, const std::string& jobId,
                                           const AppLocalizations& localizations, const std::string& source,
                                           const std::function<Json(const std::string&)>& fetchJobRows) {
    const CollectionImportScreenTexts& texts = collectionImportScreenTexts(localizations);
    std::string detail;
    try {
        const Json answer = fetchJobRows ? fetchJobRows(jobId) : Json();
        const Json& items = jsonMember(answer, "items");
        if (items.is_array() && !items.empty() && items[0].is_object()) {
            const Json& item = items[0];
            const Json& errors = jsonMember(item, "errors");
            if (errors.is_array()) {
                for (const auto& entry : errors) {
                    const std::string text = trim(cellTextOf(entry));
                    if (!text.empty()) {
                        detail = text;
                        break;
                    }
                }
            }
            const Json& issues = jsonMember(jsonMember(item, "result"), "issues");
            if (issues.is_array() && !issues.empty() && issues[0].is_object()) {
                detail = collectionImportSavedIssueMessage(issues[0], localizations);
            }
            if (!detail.empty()) {
                detail = fillCollectionsText(texts.firstFailure,
                                             {{"row", std::to_string(collectionImportIntValue(
                                                  jsonMember(item, "sheetRowNumber").is_null() ? jsonMember(item, "rowNumber")
                                                                                              : jsonMember(item, "sheetRowNumber")))},
                                              {"detail", detail}});
            }
        }
    } catch (const std::exception& error) {
        SupportLogger::error(source, "fetchImportFailureDetails", error.what());
        detail.clear();
    } catch (...) {
        SupportLogger::error(source, "fetchImportFailureDetails", "unknown failure");
        detail.clear();
    }
    return fillCollectionsText(pluralText(localizations.language(), texts.failureSummary, failedCount),
                               {{"detail", detail}});
}

CollectionImportCompletionNotice collectionImportCompletionNotice(long long duplicates, long long imported,
                                                                  const CollectionImportScreenTexts& texts) {
    std::vector<std::string> parts;
    if (imported > 0) {
        parts.push_back(imported == 1 ? std::string(texts.oneImported)
                                      : fillCollectionsText(texts.manyImported, {{"count", std::to_string(imported)}}));
    }
    if (duplicates > 0) {
        parts.push_back(duplicates == 1
                            ? std::string(texts.oneDuplicate)
                            : fillCollectionsText(texts.manyDuplicates, {{"count", std::to_string(duplicates)}}));
    }
    CollectionImportCompletionNotice notice;
    notice.warning = duplicates > 0;
    if (parts.empty()) {
        notice.message = std::string(texts.noneImported);
    } else {
        notice.message = parts[0];
        for (std::size_t i = 1; i < parts.size(); ++i) notice.message += " " + parts[i];
    }
    return notice;
}

std::string collectionImportStageLine(const std::string& stage, long long elapsedMilliseconds, long long rows,
                                      const std::string& extra) {
    const double rate = elapsedMilliseconds <= 0 ? static_cast<double>(rows)
                                                 : static_cast<double>(rows) / (elapsedMilliseconds / 1000.0);
    char rateText[64];
    std::snprintf(rateText, sizeof rateText, "%.2f", rate);
    std::string line = "Collection import " + stage + " performance | rows=" + std::to_string(rows) +
                       " elapsedMs=" + std::to_string(elapsedMilliseconds) + " rowsPerSecond=" + rateText;
    const std::string cleanExtra = trim(extra);
    if (!cleanExtra.empty()) line += " | " + cleanExtra;
    return line;
}

void logCollectionImportStage(const std::string& stage, long long elapsedMilliseconds, long long rows,
                              const std::string& extra) {
    if (!SupportLogger::isEnabled()) return;
    SupportLogger::log(collectionImportStageLine(stage, elapsedMilliseconds, rows, extra));
}

CollectionImportRunOutcome runCollectionImportRows(const CollectionImportRunRows& rows,
                                                   const CollectionImportJobCalls& calls,
                                                   CollectionImportAttemptSlot& attemptSlot,
                                                   const CollectionImportRunHooks& hooks,
                                                   const AppLocalizations& localizations) {
    const CollectionImportScreenTexts& texts = collectionImportScreenTexts(localizations);
    if (!calls.createJob || !calls.fetchJob || !calls.appendRows || !calls.startJob || !calls.processJob) {
        throw refusalError(RefusalCode::collection_store_not_ready);
    }
    const auto now = [&hooks]() -> long long {
        if (hooks.nowMilliseconds) return hooks.nowMilliseconds();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    const long long n = static_cast<long long>(rows.size());
    const long long started = now();
    const auto report = [&](CollectionImportProgress progress) {
        progress.total = n;
        progress.elapsedMilliseconds = now() - started;
        if (hooks.onProgress) hooks.onProgress(progress);
    };
    const auto build = [](std::string phase, long long queued = 0) {
        CollectionImportProgress progress;
        progress.phase = std::move(phase);
        progress.queued = queued;
        return progress;
    };
    report(build("preparing"));

    std::shared_ptr<CollectionImportAttempt> attempt = attemptSlot.get();
    if (!attempt || !attempt->matches(rows)) {
        // Other rows make a new job: the unfinished one they replace is cancelled, so that its rows
        // are neither left waiting nor imported beside the new ones.
        if (attempt && !attempt->jobId().empty() && calls.cancelJob) {
            try {
                calls.cancelJob(attempt->jobId());
            } catch (const std::exception& error) {
                SupportLogger::error("CollectionImport", "cancelReplacedJob", error.what());
            }
        }
        const std::string key = hooks.newIdempotencyKey ? hooks.newIdempotencyKey()
                                                        : "collection-import-" + cloudBackupUuidV4();
        attempt = std::make_shared<CollectionImportAttempt>(rows.identity(), key, std::string(texts.stoppedBeforeAll));
        attemptSlot.set(attempt);
    }
    const Json opened = attempt->open(
        [&](const std::string& key) { return calls.createJob(n, key); },
        [&](const std::string& id) { return calls.fetchJob(id); });
    const std::string jobId = attempt->jobId();
    const bool completed = collectionImportJobCompleted(opened);
    const bool processing = collectionImportJobProcessing(opened);
    const std::string status = jobStatus(opened);
    if (status == "cancelled" || status == "failed") throw StateError(std::string(texts.cannotContinue));
    const int batchSize = collectionImportProcessingBatchSize(rows.size(), rows.coverAssets());

    const long long queueStarted = now();
    if (!completed && !processing) {
        std::optional<double> speed;
        for (std::size_t i = attempt->appendedRows(); i < rows.size(); i += kAppendChunk) {
            CollectionImportProgress uploading = build("uploading", static_cast<long long>(i));
            uploading.rowsPerSecond = speed;
            report(uploading);
            const std::size_t end = std::min(rows.size(), i + kAppendChunk);
            const long long appendStarted = now();
            // Each append makes its own rows' payloads and lets them go once sent.
            attempt->appendPayloads(i, rows.payloads(i, end), [&](const std::string& id, const Json& chunkRows, long long startRow) {
                return calls.appendRows(id, chunkRows, startRow);
            });
            const long long took = now() - appendStarted;
            const double count = static_cast<double>(end - i);
            speed = took <= 0 ? count : count / (took / 1000.0);
            CollectionImportProgress queued = build("queued", static_cast<long long>(end));
            queued.rowsPerSecond = speed;
            report(queued);
        }
    }
    logCollectionImportStage("queue total", now() - queueStarted, n);
    if (!completed && !processing) calls.startJob(jobId);

    Json last = opened;
    const long long processStarted = now();
    if (!completed) {
        while (true) {
            last = calls.processJob(jobId, batchSize);
            const Json& summary = jsonMember(last, "summary");
            CollectionImportProgress importing = build("importing", n);
            importing.processed = collectionImportIntValue(jsonMember(summary, "processed"));
            importing.imported = collectionImportIntValue(jsonMember(summary, "imported"));
            importing.duplicates = collectionImportIntValue(jsonMember(summary, "duplicates"));
            importing.failed = collectionImportIntValue(jsonMember(summary, "failed"));
            importing.rowsPerSecond = realValue(jsonMember(last, "rowsPerSecond"));
            report(importing);
            if (jsonMember(last, "hasMore") != Json(true)) break;
            if (collectionImportIntValue(jsonMember(last, "processed")) == 0) {
                if (hooks.sleep) {
                    hooks.sleep(500);
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                }
            }
        }
    }
    logCollectionImportStage("process total", now() - processStarted, n);

    CollectionImportRunOutcome outcome;
    outcome.jobId = jobId;
    const Json& summary = jsonMember(last, "summary");
    if (summary.is_object()) outcome.summary = summary;
    attemptSlot.clearIf(attempt);
    if (collectionImportIntValue(jsonMember(outcome.summary, "processed")) != n) {
        throw StateError(std::string(texts.stoppedBeforeAll));
    }
    const long long failed = collectionImportIntValue(jsonMember(outcome.summary, "failed"));
    if (failed >= 1) {
        outcome.failureMessage =
            collectionImportFailureMessage(failed, jobId, localizations, hooks.source, calls.fetchJobRows);
    }
    return outcome;
}

}  // namespace shelvora

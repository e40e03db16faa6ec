#include "core/database/sqlite/modules/scheduled_reporting/scheduled_runs.h"

#include <chrono>
#include <exception>
#include <functional>
#include <vector>

#include "core/database/sqlite/sqlite_database.h"
#include "core/services/security_service.h"
#include "core/domain/scheduled_reporting/scheduled_reporting_exception.h"
#include "core/domain/scheduled_reporting/scheduled_report_recurrence.h"

namespace shelvora::scheduled_store {
namespace {

constexpr auto kLease = std::chrono::seconds(900);
constexpr int kExpiriesPerTick = 100;
constexpr int kStaleRunsPerTick = 25;
constexpr int kDueSchedulesPerTick = 25;

sqlite::Row readRun(sqlite::Connection& db, const std::string& id) {
    return *db.queryOne("SELECT * FROM scheduled_report_runs WHERE id = ?", {id});
}

// A delivery of the organization with its run's snapshot and trigger.
sqlite::Row readDelivery(sqlite::Connection& db, StoreCall& call, const Json& id) {
    auto row = db.queryOne(
        "SELECT d.*, r.snapshot_json, r.\"trigger\" AS run_trigger FROM scheduled_report_deliveries d "
        "JOIN scheduled_report_runs r ON r.id = d.run_id WHERE d.id = ? AND d.tenant_id = ?",
        {valueText(id), call.tenant()});
    if (!row) fail("scheduled_not_found");
    return *row;
}

// The owner's and then the recipient's export access for the snapshot's module and libraries.
void requireDeliveryAccess(StoreCall& call, const Json& snapshot, const std::string& recipient) {
    const std::string module = valueText(member(snapshot, "module"));
    const Json libraries = decodeColumn(member(snapshot, "library_ids_json"));
    call.requireExportAccess(valueText(member(snapshot, "owner_id")), module, libraries);
    call.requireExportAccess(recipient, module, libraries);
}

// Authorization of one delivery for generation or a send: the caller owns the run, holds the
// run's execution level, and owner and recipient may still export the report.
Json authorizeRow(StoreCall& call, sqlite::Connection& db, const sqlite::Row& delivery) {
    const Json snapshot = decodeColumn(delivery["snapshot_json"]);
    if (valueText(member(snapshot, "owner_id")) != call.user()) fail("scheduled_access_revoked");
    const Json& level = member(snapshot, "execution_permission");
    const std::string required =
        level.is_null() ? (delivery["run_trigger"] == "scheduled" ? "manage" : "run") : valueText(level);
    requirePermission(db, call.tenant(), call.user(), required);
    const std::string recipient = valueText(delivery["recipient_id"]);
    requireDeliveryAccess(call, snapshot, recipient);
    const auto user = findUser(db, recipient, "name, email");
    if (!user) fail("scheduled_recipient_unavailable");
    return Json{{"name", (*user)["name"]}, {"email", (*user)["email"]}};
}

bool retriedWithKey(sqlite::Connection& db, const std::string& runId, const std::string& key) {
    return db
        .queryOne("SELECT 1 FROM scheduled_report_events WHERE run_id = ? AND action = 'run_retried' AND error_code = ?",
                  {runId, key})
        .has_value();
}


sqlite::Value columnValue(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number()) return value.get<double>();
    return valueText(value);
}

}  // namespace

sqlite::Row createRun(sqlite::Connection& db, StoreCall& call, const sqlite::Row& schedule, Instant time,
                      std::string_view trigger, const std::optional<std::string>& requestKey, int missedWindows) {
    // One run inserts a delivery per recipient (up to 100): each statement is prepared once.
    sqlite::StatementCacheScope statements(db);
    const std::string runId = SecurityService::generateUuidV7();
    const bool scheduled = trigger == "scheduled";
    Json snapshot = schedule;
    snapshot["execution_permission"] = scheduled ? "manage" : "run";
    snapshot["occurrence"] = timeText(time);
    snapshot["resolvedPeriod"] = ScheduledReportRecurrence::period(decodeColumn(schedule["period_policy_json"]),
                                                                  valueText(schedule["timezone"]), time);
    db.execute(
        "INSERT INTO scheduled_report_runs (id, tenant_id, schedule_id, scheduled_for, \"trigger\", request_key, "
        "snapshot_json, status, attempts, missed_windows, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, 'queued', 0, ?, ?, ?)",
        {runId, schedule["tenant_id"].get<std::string>(), schedule["id"].get<std::string>(),
         scheduled ? sqlite::Value(timeText(time)) : sqlite::Value(), std::string(trigger), requestKey,
         snapshot.dump(), missedWindows, call.nowText(), call.nowText()});
    const std::string emailStatus = schedule["delivery"] == "email" ? "pending" : "not_requested";
    for (const auto& recipient : scheduledIds(decodeColumn(schedule["recipient_ids_json"]))) {
        db.execute(
            "INSERT INTO scheduled_report_deliveries (id, tenant_id, run_id, recipient_id, library_ids_json, status, "
            "email_status, format, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 'queued', ?, ?, ?, ?)",
            {SecurityService::generateUuidV7(), schedule["tenant_id"].get<std::string>(), runId, recipient,
             valueText(schedule["library_ids_json"]), emailStatus, valueText(schedule["format"]), call.nowText(),
             call.nowText()});
    }
    writeEvent(db, call, schedule, "run_queued", nullptr, nullptr, runId);
    return readRun(db, runId);
}

Json manualRun(StoreCall& call, const sqlite::Row& schedule, const std::string& key) {
    Json item;
    bool created = false;
    call.database().executeTransaction([&](sqlite::Connection& db) {
        auto run = db.queryOne("SELECT * FROM scheduled_report_runs WHERE schedule_id = ? AND request_key = ?",
                               {schedule["id"].get<std::string>(), key});
        if (!run) {
            run = createRun(db, call, schedule, call.now(), "manual", key, 0);
            created = true;
        }
        item = runItem(db, *run);
    });
    if (created) call.database().markAsDirty();
    return Json{{"run", item}};
}

Json retryRun(StoreCall& call, const Json& payload) {
    auto& database = call.database();
    const std::string runId = valueText(member(payload, "id"));
    const auto run = database.withConnection([&](sqlite::Connection& db) {
        auto row = db.queryOne(
            "SELECT r.* FROM scheduled_report_runs r JOIN scheduled_reports s ON s.id = r.schedule_id "
            "WHERE r.id = ? AND r.tenant_id = ? AND s.owner_id = ?",
            {runId, call.tenant(), call.user()});
        if (!row) fail("scheduled_not_found");
        return *row;
    });
    const std::string key = text(member(payload, "idempotencyKey"), 80);
    const auto answer = [&] {
        return Json{{"run", database.withConnection([&](sqlite::Connection& db) {
                         return runItem(db, readRun(db, runId));
                     })}};
    };
    if (database.withConnection([&](sqlite::Connection& db) { return retriedWithKey(db, runId, key); })) {
        return answer();
    }
    const auto retryable = [](const Json& status) { return status == "failed" || status == "partial"; };
    if (!retryable(run["status"])) fail("scheduled_run_not_retryable");
    const Json snapshot = decodeColumn(run["snapshot_json"]);
    call.requireExportAccess(call.user(), valueText(member(snapshot, "module")),
                             decodeColumn(member(snapshot, "library_ids_json")));
    const bool workLeft = database.withConnection([&](sqlite::Connection& db) {
        return db
            .queryOne(
                "SELECT 1 FROM scheduled_report_deliveries WHERE run_id = ? AND (status IN "
                "('queued', 'generating', 'failed', 'skipped') OR (status = 'ready' AND email_status = 'failed')) "
                "LIMIT 1",
                {runId})
            .has_value();
    });
    if (!workLeft) fail("scheduled_run_not_retryable");
    bool changed = false;
    database.executeTransaction([&](sqlite::Connection& db) {
        if (retriedWithKey(db, runId, key)) return;
        const auto current = readRun(db, runId);
        if (!retryable(current["status"])) fail("scheduled_run_not_retryable");
        Json updated = decodeColumn(current["snapshot_json"]);
        if (!updated.is_object()) fail("scheduled_run_not_retryable");
        updated["execution_permission"] = "run";
        db.execute(
            "UPDATE scheduled_report_runs SET status = 'queued', snapshot_json = ?, completed_at = NULL, "
            "error_code = NULL, updated_at = ? WHERE id = ? AND status IN ('failed', 'partial')",
            {updated.dump(), call.nowText(), runId});
        if (db.changes() != 1) fail("scheduled_version_conflict");
        writeEvent(db, call, updated, "run_retried", key, nullptr, runId);
        changed = true;
    });
    if (changed) database.markAsDirty();
    return answer();
}

Json claimRun(StoreCall& call) {
    auto& database = call.database();
    Json claimed = Json::object();
    database.executeTransaction([&](sqlite::Connection& db) {
        requireWorkerPermission(db, call.tenant(), call.user());
        const auto run = db.queryOne(
            "SELECT r.id, r.snapshot_json FROM scheduled_report_runs r "
            "JOIN scheduled_reports s ON s.id = r.schedule_id "
            "WHERE r.status = 'queued' AND r.tenant_id = ? AND s.owner_id = ? "
            "ORDER BY r.created_at, r.id LIMIT 1",
            {call.tenant(), call.user()});
        if (!run) return;
        const std::string id = valueText((*run)["id"]);
        db.execute(
            "UPDATE scheduled_report_runs SET status = 'processing', attempts = attempts + 1, started_at = ?, "
            "lease_until = ?, updated_at = ? WHERE id = ? AND status = 'queued'",
            {call.nowText(), timeText(call.now() + kLease), call.nowText(), id});
        if (db.changes() != 1) return;
        claimed = Json{{"runId", id},
                       {"snapshot", decodeColumn((*run)["snapshot_json"])},
                       {"deliveries", db.query("SELECT * FROM scheduled_report_deliveries WHERE run_id = ? ORDER BY id",
                                               {id})}};
    });
    if (!claimed.empty()) database.markAsDirty();
    return claimed;
}

namespace {

// One delivery's report from its worker: the status and the file's columns to store.
struct DeliveryReport {
    std::string id;
    std::string status;
    Json errorCode;
    std::string assignments;
    sqlite::Params params;
};

DeliveryReport readDeliveryReport(StoreCall& call, const Json& report) {
    DeliveryReport read;
    read.id = valueText(member(report, "deliveryId"));
    read.status = valueText(member(report, "status"));
    if (read.status != "ready" && read.status != "failed" && read.status != "skipped") fail("scheduled_invalid_payload");
    read.errorCode = member(report, "errorCode");
    static constexpr std::pair<const char*, const char*> kReported[] = {
        {"path", "artifact_path"}, {"filename", "filename"},       {"mime", "mime"},
        {"sizeBytes", "size_bytes"}, {"sha256", "sha256"},        {"rowCount", "row_count"},
        {"generatedAt", "generated_at"}, {"expiresAt", "expires_at"}, {"emailStatus", "email_status"}};
    read.assignments = "status = ?, updated_at = ?, error_code = ?";
    read.params = {read.status, call.nowText(), columnValue(read.errorCode)};
    for (const auto& [key, column] : kReported) {
        if (!report.contains(key)) continue;
        read.assignments += std::string(", ") + column + " = ?";
        const Json& value = report[key];
        // Reported times are kept in the one stored form, so that text comparisons hold.
        const bool isTime = std::string_view(column) == "generated_at" || std::string_view(column) == "expires_at";
        const auto parsed = isTime ? parseTime(value) : std::nullopt;
        read.params.push_back(parsed ? sqlite::Value(timeText(*parsed)) : columnValue(value));
    }
    return read;
}

// Stores the report on its delivery of the run with its event; false when no such delivery.
bool writeDeliveryReport(sqlite::Connection& db, StoreCall& call, const Json& snapshot, const std::string& runId,
                         const DeliveryReport& report) {
    sqlite::Params params = report.params;
    params.emplace_back(report.id);
    params.emplace_back(runId);
    params.emplace_back(call.tenant());
    db.execute("UPDATE scheduled_report_deliveries SET " + report.assignments +
                   " WHERE id = ? AND run_id = ? AND tenant_id = ?",
               params);
    if (db.changes() != 1) return false;
    writeEvent(db, call, snapshot, report.status == "ready" ? "delivery_ready" : "delivery_failed", report.errorCode,
               Json(report.id), runId);
    return true;
}

// A ready report is authorized as "authorize" does: the delivery of this run, its owner acting,
// owner and recipient still allowed to export. Answers the refusal's code, or nothing.
std::optional<std::string> readyRefusal(sqlite::Connection& db, StoreCall& call, const std::string& runId,
                                        const DeliveryReport& report) {
    // A delivery of another run refuses the whole report, as it does alone.
    const auto delivery = readDelivery(db, call, Json(report.id));
    if (delivery["run_id"] != runId) fail("scheduled_not_found");
    try {
        authorizeRow(call, db, delivery);
        return std::nullopt;
    } catch (const sqlite::SqliteError&) {
        throw;
    } catch (const ScheduledReportingException& refusal) {
        return refusal.errorCode();
    } catch (const std::exception&) {
        // The reporting engine's own refusal, recorded as a generation failure by the worker too.
        return std::string("scheduled_generation_failed");
    }
}

void finishRun(sqlite::Connection& db, StoreCall& call, const Json& snapshot, const std::string& runId,
               const Json& errorCode) {
    // Refused when a tick failed the run for its lease while the worker was reporting.
    const auto current = readRun(db, runId);
    if (current["status"] != "processing") fail("scheduled_access_revoked");
    const auto counts = *db.queryOne(
        "SELECT COUNT(*) AS total, "
        "COALESCE(SUM(CASE WHEN status = 'ready' AND email_status NOT IN ('failed', 'uncertain') "
        "THEN 1 ELSE 0 END), 0) AS good, "
        "COALESCE(SUM(CASE WHEN status = 'ready' THEN 1 ELSE 0 END), 0) AS ready "
        "FROM scheduled_report_deliveries WHERE run_id = ?",
        {runId});
    const long long total = counts["total"].get<long long>();
    const long long good = counts["good"].get<long long>();
    const long long ready = counts["ready"].get<long long>();
    const std::string status = good == total ? "completed" : ready == 0 ? "failed" : "partial";
    db.execute(
        "UPDATE scheduled_report_runs SET status = ?, completed_at = ?, lease_until = NULL, error_code = ?, "
        "updated_at = ? WHERE id = ? AND status = 'processing'",
        {status, call.nowText(), columnValue(errorCode), call.nowText(), runId});
    if (db.changes() != 1) fail("scheduled_access_revoked");
    db.execute("UPDATE scheduled_reports SET last_run_at = ?, last_status = ?, updated_at = ? WHERE id = ?",
               {call.nowText(), status, call.nowText(), valueText(member(snapshot, "id"))});
    writeEvent(db, call, snapshot, "run_" + status, errorCode, nullptr, runId);
}

}  // namespace

Json completeRun(StoreCall& call, const Json& payload) {
    auto& database = call.database();
    const std::string runId = valueText(member(payload, "runId"));
    const auto run = database.withConnection([&](sqlite::Connection& db) {
        return db.queryOne("SELECT * FROM scheduled_report_runs WHERE id = ? AND tenant_id = ?",
                           {runId, call.tenant()});
    });
    if (!run) fail("scheduled_not_found");
    const Json snapshot = decodeColumn((*run)["snapshot_json"]);
    if (valueText(member(snapshot, "owner_id")) != call.user() || (*run)["status"] != "processing") {
        fail("scheduled_access_revoked");
    }
    Json answer = {{"completed", true}};
    Json errorCode = member(payload, "errorCode");
    const bool finish = member(payload, "finish") == true;
    const Json& batch = member(payload, "deliveries");
    if (!batch.is_null()) {
        if (!batch.is_array()) fail("scheduled_invalid_payload");
        std::vector<DeliveryReport> reports;
        for (const Json& report : batch) reports.push_back(readDeliveryReport(call, report));
        Json refused = Json::array();
        // The reports and the run's outcome share one transaction: one disk sync for the run.
        database.executeTransaction([&](sqlite::Connection& db) {
            // The same few statements run for every report of the batch: prepare each once.
            sqlite::StatementCacheScope statements(db);
            if (readRun(db, runId)["status"] != "processing") fail("scheduled_access_revoked");
            for (const auto& report : reports) {
                const auto refusal = report.status == "ready" ? readyRefusal(db, call, runId, report) : std::nullopt;
                if (!refusal) {
                    if (!writeDeliveryReport(db, call, snapshot, runId, report)) fail("scheduled_not_found");
                    continue;
                }
                DeliveryReport failed = readDeliveryReport(
                    call, Json{{"deliveryId", report.id}, {"status", "failed"}, {"errorCode", *refusal}});
                writeDeliveryReport(db, call, snapshot, runId, failed);
                refused.push_back(Json{{"deliveryId", report.id}, {"errorCode", *refusal}});
                errorCode = *refusal;
            }
            if (finish) finishRun(db, call, snapshot, runId, errorCode);
        });
        answer["refused"] = refused;
        if (!refused.empty()) answer["errorCode"] = errorCode;
        database.markAsDirty();
        return answer;
    }
    const Json& deliveryId = member(payload, "deliveryId");
    if (!deliveryId.is_null()) {
        const DeliveryReport report = readDeliveryReport(call, payload);
        if (report.status == "ready") {
            database.withConnection([&](sqlite::Connection& db) {
                const auto delivery = readDelivery(db, call, deliveryId);
                if (delivery["run_id"] != runId) fail("scheduled_not_found");
                authorizeRow(call, db, delivery);
            });
        }
        database.executeTransaction([&](sqlite::Connection& db) {
            // Checked again under the write lock: a tick may have failed the run since.
            if (readRun(db, runId)["status"] != "processing") fail("scheduled_access_revoked");
            if (!writeDeliveryReport(db, call, snapshot, runId, report)) fail("scheduled_not_found");
        });
    }
    if (finish) {
        database.executeTransaction(
            [&](sqlite::Connection& db) { finishRun(db, call, snapshot, runId, errorCode); });
    }
    database.markAsDirty();
    return answer;
}

Json authorizeDelivery(StoreCall& call, const Json& payload) {
    auto& database = call.database();
    Json recipient;
    sqlite::Row delivery;
    database.withConnection([&](sqlite::Connection& db) {
        delivery = readDelivery(db, call, member(payload, "id"));
        recipient = authorizeRow(call, db, delivery);
    });
    if (member(payload, "claimEmail") != true) return Json{{"recipient", recipient}};
    const auto expires = parseTime(delivery["expires_at"]);
    if (!expires || *expires <= call.now()) fail("scheduled_download_unavailable");
    bool claimed = false;
    database.executeTransaction([&](sqlite::Connection& db) {
        db.execute(
            "UPDATE scheduled_report_deliveries SET email_status = 'sending', email_claimed_at = ?, updated_at = ? "
            "WHERE id = ? AND status = 'ready' AND email_status IN ('pending', 'failed')",
            {call.nowText(), call.nowText(), valueText(delivery["id"])});
        claimed = db.changes() == 1;
    });
    if (claimed) database.markAsDirty();
    return Json{{"claimed", claimed}, {"recipient", recipient}};
}

Json download(StoreCall& call, const Json& payload, bool file) {
    const auto delivery = call.database().withConnection(
        [&](sqlite::Connection& db) { return readDelivery(db, call, member(payload, "id")); });
    const Json snapshot = decodeColumn(delivery["snapshot_json"]);
    const bool recipient = valueText(delivery["recipient_id"]) == call.user();
    const bool owner = valueText(member(snapshot, "owner_id")) == call.user();
    if (!recipient && !(file && owner)) fail("scheduled_access_revoked");
    const Json item = deliveryItem(call, delivery);
    if (item["errorCode"] == "scheduled_access_revoked") fail("scheduled_access_revoked");
    if (!file) return Json{{"item", item}};
    if (item["downloadAvailable"] != true) fail("scheduled_download_unavailable");
    return Json{{"item", item}, {"path", delivery["artifact_path"]}};
}

Json artifactReferenced(StoreCall& call, const Json& payload) {
    return call.database().withConnection([&](sqlite::Connection& db) {
        requireWorkerPermission(db, call.tenant(), call.user());
        const bool referenced =
            db.queryOne("SELECT 1 FROM scheduled_report_deliveries WHERE tenant_id = ? AND artifact_path = ? LIMIT 1",
                        {call.tenant(), valueText(member(payload, "path"))})
                .has_value();
        return Json{{"referenced", referenced}};
    });
}

Json tick(StoreCall& call) {
    auto& database = call.database();
    bool manage = false;
    database.withConnection([&](sqlite::Connection& db) {
        requireWorkerPermission(db, call.tenant(), call.user());
        manage = hasPermission(db, call.tenant(), call.user(), "manage");
    });

    const auto expiring = database.withConnection([&](sqlite::Connection& db) {
        return db.query(
            "SELECT d.id, d.run_id, d.artifact_path, r.snapshot_json FROM scheduled_report_deliveries d "
            "JOIN scheduled_report_runs r ON r.id = d.run_id "
            "WHERE d.status = 'ready' AND d.expires_at <= ? AND d.tenant_id = ? ORDER BY d.expires_at LIMIT ?",
            {call.nowText(), call.tenant(), kExpiriesPerTick});
    });
    const auto stale = database.withConnection([&](sqlite::Connection& db) {
        return db.query(
            "SELECT r.id, r.snapshot_json FROM scheduled_report_runs r "
            "JOIN scheduled_reports s ON s.id = r.schedule_id "
            "WHERE r.status = 'processing' AND r.tenant_id = ? AND s.owner_id = ? AND r.lease_until <= ? "
            "ORDER BY r.created_at, r.id LIMIT ?",
            {call.tenant(), call.user(), call.nowText(), kStaleRunsPerTick});
    });
    std::vector<sqlite::Row> due;
    if (manage) {
        due = database.withConnection([&](sqlite::Connection& db) {
            return db.query(
                "SELECT id FROM scheduled_reports WHERE enabled = 1 AND next_run_at <= ? AND tenant_id = ? "
                "AND owner_id = ? ORDER BY next_run_at, id LIMIT ?",
                {call.nowText(), call.tenant(), call.user(), kDueSchedulesPerTick});
        });
    }
    const long long queued = static_cast<long long>(due.size());
    Json expired = Json::array();
    Json interrupted = Json::array();
    if (expiring.empty() && stale.empty() && due.empty()) {
        return Json{{"queued", queued}, {"expired", expired}, {"interrupted", interrupted}};
    }

    // The tick's writes share one transaction, so one disk sync covers them however many rows are
    // due. Each stale run and each due schedule is re-checked and written in a savepoint of its
    // own: one that fails ends the tick with its error and rolls back only itself, the steps before
    // it are kept.
    std::exception_ptr failure;
    bool changed = false;
    const auto step = [&](const std::function<void(sqlite::Connection&)>& write) {
        if (failure) return;
        try {
            database.executeTransaction(write);
        } catch (const sqlite::SqliteError&) {
            throw;  // the store itself failed: nothing of the tick is kept
        } catch (...) {
            failure = std::current_exception();
        }
    };
    database.executeTransaction([&](sqlite::Connection& tx) {
        sqlite::StatementCacheScope statements(tx);
        for (const auto& delivery : expiring) {
            tx.execute(
                "UPDATE scheduled_report_deliveries SET status = 'expired', updated_at = ? "
                "WHERE id = ? AND status = 'ready'",
                {call.nowText(), valueText(delivery["id"])});
            writeEvent(tx, call, decodeColumn(delivery["snapshot_json"]), "artifact_expired", nullptr,
                       delivery["id"], delivery["run_id"]);
            expired.push_back(delivery["artifact_path"]);
        }
        changed = !expiring.empty();

        for (const auto& run : stale) {
            step([&](sqlite::Connection& db) {
                const std::string id = valueText(run["id"]);
                db.execute(
                    "UPDATE scheduled_report_runs SET status = 'failed', error_code = 'scheduled_worker_interrupted', "
                    "completed_at = ?, updated_at = ? WHERE id = ? AND status = 'processing' AND lease_until <= ?",
                    {call.nowText(), call.nowText(), id, call.nowText()});
                if (db.changes() != 1) return;  // finished by its worker meanwhile
                db.execute(
                    "UPDATE scheduled_report_deliveries SET email_status = 'uncertain', "
                    "error_code = 'scheduled_delivery_uncertain', updated_at = ? "
                    "WHERE run_id = ? AND email_status = 'sending'",
                    {call.nowText(), id});
                writeEvent(db, call, decodeColumn(run["snapshot_json"]), "run_interrupted", nullptr, nullptr, id);
                interrupted.push_back(id);
                changed = true;
            });
        }

        for (const auto& entry : due) {
            step([&](sqlite::Connection& db) {
                const auto schedule = loadOwnSchedule(db, call.tenant(), valueText(entry["id"]), call.user());
                const auto dueAt = parseTime(schedule["next_run_at"]);
                if (schedule["enabled"] != 1 || !dueAt || *dueAt > call.now()) return;
                const auto catchup = ScheduledReportRecurrence::catchup(decodeColumn(schedule["recurrence_json"]),
                                                                       valueText(schedule["timezone"]), *dueAt,
                                                                       call.now());
                const std::string occurrence = timeText(catchup.occurrence);
                if (!db.queryOne("SELECT 1 FROM scheduled_report_runs WHERE schedule_id = ? AND scheduled_for = ?",
                                 {schedule["id"].get<std::string>(), occurrence})) {
                    createRun(db, call, schedule, catchup.occurrence, "scheduled", std::nullopt,
                              catchup.missedWindows);
                }
                db.execute("UPDATE scheduled_reports SET next_run_at = ?, updated_at = ? WHERE id = ?",
                           {timeText(catchup.next), call.nowText(), schedule["id"].get<std::string>()});
                changed = true;
            });
        }
    });
    if (changed) database.markAsDirty();
    if (failure) std::rethrow_exception(failure);
    return Json{{"queued", queued}, {"expired", expired}, {"interrupted", interrupted}};
}

}  // namespace shelvora::scheduled_store

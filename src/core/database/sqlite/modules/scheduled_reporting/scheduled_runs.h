#pragma once

#include "core/database/sqlite/modules/scheduled_reporting/scheduled_store_call.h"

namespace shelvora::scheduled_store {

// Inserts a run of the schedule row for the occurrence (or the request time of a manual run) with
// one queued delivery per recipient and its "run_queued" event, inside the caller's transaction;
// answers the inserted run row.
sqlite::Row createRun(sqlite::Connection& db, StoreCall& call, const sqlite::Row& schedule, Instant time,
                      std::string_view trigger, const std::optional<std::string>& requestKey, int missedWindows);

// "run" on the user's own schedule once the level and export access have passed.
Json manualRun(StoreCall& call, const sqlite::Row& schedule, const std::string& key);
Json retryRun(StoreCall& call, const Json& payload);
Json claimRun(StoreCall& call);
// A worker's report on its claimed run: one delivery ("deliveryId" with its status and file), or
// several at once ("deliveries", a list of such reports, written in one transaction; a ready one
// whose owner or recipient may no longer export is stored as failed with the refusal's code, which
// the answer gives as "errorCode"), then with "finish" the run's own outcome.
Json completeRun(StoreCall& call, const Json& payload);
Json authorizeDelivery(StoreCall& call, const Json& payload);
Json download(StoreCall& call, const Json& payload, bool file);
Json artifactReferenced(StoreCall& call, const Json& payload);
// Expiry of ready files (any owner, at most 100), failure of the caller's runs whose lease ran
// out (at most 25), then runs for the caller's due schedules (at most 25), all in one transaction
// with a savepoint for each run and schedule. Answers "queued", the "expired" file paths and the "interrupted" run ids (whose
// worker may have left files that no delivery took).
Json tick(StoreCall& call);

}  // namespace shelvora::scheduled_store

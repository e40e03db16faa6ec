#pragma once

#include "core/database/sqlite/modules/scheduled_reporting/scheduled_store_call.h"

namespace shelvora::scheduled_store {

// "save": creates a schedule (answering the first one again for a repeated idempotency key) or
// updates the user's own one at the expected version. Every check runs before anything is
// written; the write is one transaction. Answers {"item"}.
Json saveSchedule(StoreCall& call, const Json& payload);
// "enabled" on the user's own schedule (already loaded): pause or resume at the expected version.
Json setScheduleEnabled(StoreCall& call, const sqlite::Row& schedule, const Json& payload);
// "detail": the schedule item with its configuration, report definition, saved view name and
// the names of its libraries and (still permitted) recipients.
Json scheduleDetail(StoreCall& call, const sqlite::Row& schedule);

}  // namespace shelvora::scheduled_store

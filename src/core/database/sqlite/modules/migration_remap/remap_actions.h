#pragma once

#include <string>

#include "core/database/sqlite/modules/migration_remap/remap_access.h"

namespace shelvora::remap {

// The remap's actions over one connection; the module decides which run inside a transaction.
// `now` is the stored UTC time of the call.

// Proven legacy runs, the actor's remap runs, the field allow-list.
Json eligibility(sqlite::Connection& db, const Json& payload);
// Sets the run "cancelled" whatever its status; answers the status result.
Json cancel(sqlite::Connection& db, const Json& payload, const std::string& now);

// A page of the proven legacy run's mappings, in (source table, source key, target table, id)
// order; "after" (the last mapping of the previous page) reads on from it through the index.
Json sourceManifest(sqlite::Connection& db, const Json& payload);

// Fingerprint checks that run before the transaction ("remap_invalid_source").
void checkStartRequest(const Json& payload);
Json start(sqlite::Connection& db, const Json& payload, const std::string& now);
// Size checks that run before the transaction ("remap_batch_too_large").
void checkStageBatch(const Json& payload);
Json stage(sqlite::Connection& db, const Json& payload, const std::string& now);

Json analyze(sqlite::Connection& db, const Json& payload, const std::string& now);
// A page of the run's findings in (source table, source key, target table, field, id) order;
// "after" (the last finding of the page before) or "before" (the first of the page after) reads
// on from that finding through the order index.
Json findings(sqlite::Connection& db, const Json& payload);

// A proposal row as callers receive it.
Json finding(const Json& proposal);
// Gives each item (a finding, a preview row or a report row) naming a "target_table" and
// "target_id" the "label" by which staff know that record: a copy's accession number and title,
// a catalogue record's title, a member's name and card number, a loan's copy, a type's or a
// plan's name. Items of other tables, of records that are gone, or with a blank label keep none,
// and their legacy key is shown instead. One query per table of the items.
void labelRecords(sqlite::Connection& db, Json& items);
// One proposal of the run, or "remap_invalid_selection".
Json proposalOf(sqlite::Connection& db, const std::string& runId, const std::string& id);

// The values a catalogue record already shows outside its data fields, by data-field path (what
// a recovered data field is checked against).
Json recoveryCanonical(sqlite::Connection& db, const Json& row);

}  // namespace shelvora::remap

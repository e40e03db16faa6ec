#pragma once

#include <string>

namespace shelvora::sqlite {
class Connection;
}

// What the periodical register orders and groups by, stored on each copy so that a register page
// reads a narrow index instead of parsing every periodical copy's metadata. Each column is a
// function of the copy's copy_metadata_json alone; triggers keep it in step on every insert and
// metadata change, and a one-time fill covers the copies stored before the columns existed.
//   periodical_received      1 when the copy arrived (not marked "no_arrival", and received by
//                            status or with a receivedAt), else NULL
//   periodical_issue_key     issueGroupKey, else periodicalIssueKey (blank counts as missing)
//   periodical_received_at   receivedAt
//   periodical_issue_date    issueDate, else coverDate
//   periodical_publication_date  publicationDate, else publishedDate
//   periodical_volume_number, periodical_issue_number, periodical_issue_date_member
//                            volumeNumber, issueNumber and issueDate as they stand (what an
//                            issue or all-field search compares)
// Metadata that is no JSON gives NULL everywhere. The columns have no declared type, so a value
// keeps its own type and groups and orders exactly as the metadata member does.
namespace shelvora::collection {

// Adds the columns, their index and triggers, and fills them once; also the index that a register
// search reads the received copies' accession numbers and issue members from, and the register's kept
// issues over them (periodical_register_issues.h). Does nothing while the copies table does not
// exist; may run any number of times.
void ensurePeriodicalRegisterKeys(sqlite::Connection& db);

// Whether the columns and their triggers exist, so that the stored values can be trusted.
bool periodicalRegisterKeysExist(sqlite::Connection& db);

}  // namespace shelvora::collection

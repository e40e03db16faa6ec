#pragma once

#include <string>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {

// Inside the caller's transaction (a return or renewal): the loan's due and overdue reminders
// still queued are cancelled, so nothing tells the member about a loan that has ended.
void cancelQueuedLoanReminders(sqlite::Connection& db, const std::string& tenantId, const std::string& loanId);

// The reason stored on a reminder dropped because its loan ended.
std::string loanReminderNoLongerDueReason();

}  // namespace shelvora

#pragma once

// Helpers of the notification store's event queue; not part of its interface.

#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/clock.h"

namespace shelvora::notification_detail {

// What queueing an event reads that no queued event changes: which subject tables the store has,
// members, libraries and plan names, each channel's rule with its template, and WhatsApp consent.
// One event keeps them for itself; a run of events queued in one transaction keeps them for all,
// so each further event reads only its item and writes its rows.
class NotificationEventReads {
public:
    explicit NotificationEventReads(std::string tenantId);

    // Which of the tables a subject reads this store has (older stores lack some).
    struct SubjectTables {
        bool members = false, libraries = false, libraryCatalogs = false, catalogs = false, copies = false,
             membershipPlans = false;
    };
    const SubjectTables& tables(sqlite::Connection& db);
    // The member's row (the columns a delivery names); none when unknown or without a members table.
    const std::optional<sqlite::Row>& member(sqlite::Connection& db, const std::string& memberId);
    // Every column of the library (older libraries tables have no phone).
    const std::optional<sqlite::Row>& library(sqlite::Connection& db, const std::string& libraryId);
    const std::optional<std::string>& planName(sqlite::Connection& db, const std::string& planId);
    // The enabled rule's active template (id, subject, body) for the event and channel, the
    // library's own rule before the organization's; none when either is missing or off.
    const std::optional<sqlite::Row>& activeTemplate(sqlite::Connection& db, const std::string& eventKey,
                                                     const std::string& channel,
                                                     const std::optional<std::string>& libraryId);
    // The member's consent to WhatsApp messages, and not opted out of this event.
    bool whatsAppAllowed(sqlite::Connection& db, const std::string& memberId, const std::string& eventKey);

    // How texts to members show dates and money: the organization's zone ("UTC" when none is
    // set), its date pattern ("d/m/Y" when none) and its currency code ("USD" when none).
    struct DisplaySettings {
        std::string zone = "UTC";
        std::string datePattern = "d/m/Y";
        std::string currency = "USD";
    };
    const DisplaySettings& display(sqlite::Connection& db);
    // What the member owes now (fines as the desk's member card counts them, and other unpaid
    // charges) in the organization's currency: "USD 25.00" (a zero amount when nothing is owed).
    const std::string& openBalanceText(sqlite::Connection& db, const std::string& memberId, const Clock& clock);

private:
    std::string _tenantId;
    std::optional<SubjectTables> _tables;
    std::map<std::string, std::optional<sqlite::Row>> _members;
    std::map<std::string, std::optional<sqlite::Row>> _libraries;
    std::map<std::string, std::optional<std::string>> _planNames;
    std::map<std::tuple<std::string, std::string, std::optional<std::string>>, std::optional<sqlite::Row>> _templates;
    std::map<std::pair<std::string, std::string>, bool> _whatsApp;
    std::optional<DisplaySettings> _display;
    std::map<std::string, std::string> _balances;
};

}  // namespace shelvora::notification_detail

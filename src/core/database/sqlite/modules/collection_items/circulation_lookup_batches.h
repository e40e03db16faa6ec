#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/clock.h"

namespace shelvora {
class CirculationOverduePolicy;
}

// The side data the desk's copy and member lookups read once for all their rows, in one statement:
// open fines by member, library and copy (the positive amount_due, else amount, of open fine
// transactions on the rows' copies), security-deposit balances by member, library and currency
// (paid circulation deposits less posted deposit adjustments, may be negative), the fine policy
// of each member's current plan, and from them the fine, currency and deposit a loan row shows.
// Amounts are integer minor units.
namespace shelvora::collection {

// What a desk row shows about the money on its open loan.
struct DeskLoanMoney {
    long long openFineMinor = 0;
    long long fineDueMinor = 0;
    std::string currencyCode;
    long long depositMinor = 0;
};

// The money side data of rows holding an open loan (member, library, copy, due date, loan
// metadata under the given column names), read once for all rows; money(row) answers per row.
class DeskLoanMoneyReader {
public:
    struct Columns {
        std::string member;
        std::string library;
        std::string copy;
        std::string dueAt;
        std::string metadata;
    };
    DeskLoanMoneyReader(sqlite::Connection& executor, const std::string& tenantId, const std::vector<Json>& rows,
                        Columns columns, const Clock& clock);
    // The same from side data read already, without a statement of its own: the open fines among
    // `fineRows` (fine transactions of the members under the same column names), and each member's
    // fine rules and deposits from the columns memberMoneyColumns() adds to `memberRows` (with "id").
    DeskLoanMoneyReader(sqlite::Connection& executor, const std::string& tenantId, const std::vector<Json>& fineRows,
                        const std::vector<Json>& memberRows, Columns columns, const Clock& clock);
    // Columns of a member row (`alias`, of the members table) holding the fine rules of the
    // member's plan and the member's deposit sums, for the constructor above.
    static std::string memberMoneyColumns(const std::string& alias);
    DeskLoanMoney money(const Json& row) const;

private:
    std::string rowCurrency(const Json& row) const;
    void addOpenFine(const std::string& memberId, const std::string& library, const std::string& copyId,
                     const Json& metadataText);
    void addDeposit(const std::string& memberId, const std::string& library, const std::string& currency,
                    long long signedMinor);

    sqlite::Connection& _executor;
    const Clock& _clock;
    Columns _columns;
    std::string _tenantCurrency;
    std::map<std::string, long long> _openFines;
    Json _finePolicies;
    std::map<std::string, long long> _deposits;
};

}  // namespace shelvora::collection

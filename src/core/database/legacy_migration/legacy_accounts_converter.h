#pragma once

#include <functional>
#include <string>
#include <unordered_set>

#include "core/database/legacy_migration/legacy_conversion_context.h"

namespace shelvora::legacy_migration {

// Turns each legacy payment row into an invoice with one item and, for a paid amount, the payment,
// its income entry in the ledger and an account event. Money is read exactly from the text into
// minor units; no payment row is ever dropped, whatever its amount, member or date.
class LegacyAccountsConverter {
public:
    LegacyAccountsConverter(LegacyConversionContext& context, const LegacyKeyedIds& memberIndex,
                            std::function<void(const LegacyMigrationProgress&)> progress = {});

    void convertPayments();

    // "LEGACY-" and the row key's letters and digits.
    static std::string invoiceNumberOf(const std::string& rowKey);

private:
    // The row's own invoice number, or the first free "-2", "-3" ... form of it when another invoice
    // of the library holds it.
    std::string allocateInvoiceNumber(const std::string& rowKey, const std::string& invoiceId);

    LegacyConversionContext& _context;
    const LegacyKeyedIds& _memberIndex;
    std::function<void(const LegacyMigrationProgress&)> _progress;
    std::unordered_set<std::string> _usedNumbers;
};

}  // namespace shelvora::legacy_migration

#include "core/models/account_record_kind.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(AccountRecordKindTest, NamesPluralsAndParsing) {
    struct Case {
        AccountRecordKind kind;
        const char* name;
        const char* plural;
    };
    for (const auto& c : {Case{AccountRecordKind::Invoice, "invoice", "invoices"},
                          Case{AccountRecordKind::Donation, "donation", "donations"},
                          Case{AccountRecordKind::Expense, "expense", "expenses"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(accountRecordKindName(c.kind), c.name);
        EXPECT_EQ(accountRecordKindPlural(c.kind), c.plural);
        EXPECT_EQ(parseAccountRecordKind(c.name), c.kind);
    }
    EXPECT_EQ(parseAccountRecordKind(" Expense "), AccountRecordKind::Expense);
    // Anything else is no kind, so free text never becomes a resource path.
    for (const char* text : {"", "  ", "invoices", "refund", "invoice/../members"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseAccountRecordKind(text).has_value());
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shelvora {

// The kinds of account record. A closed set: the kind names a resource in the cloud path, so
// free text never reaches it.
enum class AccountRecordKind { Invoice, Donation, Expense };

// "invoice", "donation", "expense".
std::string accountRecordKindName(AccountRecordKind kind);
// The name followed by "s", as the resource is named on the wire.
std::string accountRecordKindPlural(AccountRecordKind kind);
// The kind of a name (any letter case, surrounding spaces ignored), or nothing.
std::optional<AccountRecordKind> parseAccountRecordKind(std::string_view text);

}  // namespace shelvora

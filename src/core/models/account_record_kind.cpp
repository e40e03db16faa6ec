#include "core/models/account_record_kind.h"

#include <cctype>

namespace shelvora {

std::string accountRecordKindName(AccountRecordKind kind) {
    switch (kind) {
        case AccountRecordKind::Invoice: return "invoice";
        case AccountRecordKind::Donation: return "donation";
        case AccountRecordKind::Expense: return "expense";
    }
    return "invoice";
}

std::string accountRecordKindPlural(AccountRecordKind kind) { return accountRecordKindName(kind) + "s"; }

std::optional<AccountRecordKind> parseAccountRecordKind(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return std::nullopt;
    const auto last = text.find_last_not_of(" \t\r\n");
    std::string name;
    for (const char ch : text.substr(first, last - first + 1)) {
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    for (const auto kind : {AccountRecordKind::Invoice, AccountRecordKind::Donation, AccountRecordKind::Expense}) {
        if (name == accountRecordKindName(kind)) return kind;
    }
    return std::nullopt;
}

}  // namespace shelvora

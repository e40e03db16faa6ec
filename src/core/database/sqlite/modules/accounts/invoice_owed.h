#pragma once

#include <string>

#include <nlohmann/json.hpp>

// What an invoice still owes, the one rule every list, document and report reads: its balance,
// and nothing once it is cancelled. The stored balance stays as it was at cancellation, and the
// payments already taken on it stay income.
namespace shelvora::accounts {

using Json = nlohmann::ordered_json;

inline long long invoiceOwedMinor(const Json& invoice) {
    const auto status = invoice.find("status");
    if (status != invoice.end() && status->is_string()) {
        std::string lowered = status->get<std::string>();
        for (char& c : lowered) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (lowered == "cancelled") return 0;
    }
    const auto balance = invoice.find("balance_minor");
    return balance != invoice.end() && balance->is_number_integer() ? balance->get<long long>() : 0;
}

// The invoice row as shown: its balance replaced by what it owes.
inline void showInvoiceOwed(Json& invoice) {
    if (invoice.contains("balance_minor")) invoice["balance_minor"] = invoiceOwedMinor(invoice);
}

// The same rule over an invoice row of the alias, as SQL.
inline std::string invoiceOwedSql(const std::string& alias) {
    return "(CASE WHEN lower(" + alias + ".status) = 'cancelled' THEN 0 ELSE " + alias + ".balance_minor END)";
}

}  // namespace shelvora::accounts

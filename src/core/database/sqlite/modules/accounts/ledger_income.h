#pragma once

// What the ledger counts as money in and money given back, read by every total that shows them
// (the desk's summary, the dashboard and the accounts reports) so that they never differ.
//
// Income is every posted row flowing in. A reversed payment keeps its income posted; the money
// handed back is a posted "payment_reversal" expense of the reversal's day, so each movement
// counts once and the net falls by exactly the refund. Cancelled rows count nowhere, and rows of
// any other direction (fine waivers, deposit adjustments) count in neither total.
namespace shelvora::accounts::ledger_income {

inline constexpr const char* kPostedStatus = "posted";
inline constexpr const char* kIncomeDirection = "income";
inline constexpr const char* kExpenseDirection = "expense";
inline constexpr const char* kRefundType = "payment_reversal";

}  // namespace shelvora::accounts::ledger_income

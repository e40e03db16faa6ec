#pragma once

#include <string>

#include "core/database/sqlite/modules/acquisitions/acquisition_workflow.h"

namespace shelvora::acquisitions {

// Records a receipt against an issued order: accepted and rejected copies per order line, the
// accepted value moved from the budget's commitment to its received amount, the order's receiving
// status and the "goods_receipt" document. {"item": the receipt in detail}.
Json acqReceive(AcqCommand& command, Json& order, const Json& payload);

// Passes accepted copies of one receipt line to the catalogue, as a new record or as new copies of
// a chosen one. {"item": the receipt in detail, "handoff"}.
Json acqHandoff(AcqCommand& command, Json& receipt, const Json& payload);

// The content of the financial document of a presented bill or receipt.
Json acqFinancialSnapshot(const Json& record, const std::string& dateKey);

}  // namespace shelvora::acquisitions

#pragma once

#include <string>

#include "core/database/sqlite/modules/acquisitions/acquisition_scope.h"

namespace shelvora::acquisitions {

// One command inside the transaction of mutateAcquisition: the store (for the neighbouring
// catalogue and accounts steps and the actor's keys), the transaction and the call's scope.
struct AcqCommand {
    SqliteDatabase& database;
    sqlite::Connection& db;
    const AcqScope& scope;
    bool viewAccounts = false;
};

// The status changes of requests, orders and bills, ordering an approved request, receiving an
// order and handing a receipt line to the catalogue. The record is read and its version checked
// before anything else; any other action or status is "invalid_transition".
Json acqAction(AcqCommand& command, const std::string& resource, const std::string& action, const std::string& id,
               const Json& payload);

// The number of a new order or request: prefix, the call's UTC date as eight digits and the last
// eight hexadecimal digits of the record id.
std::string acqDocumentNumber(const std::string& prefix, const AcqScope& scope, const std::string& id);

}  // namespace shelvora::acquisitions

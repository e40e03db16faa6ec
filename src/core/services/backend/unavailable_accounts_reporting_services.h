#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/errors/errors.h"
#include "core/services/interfaces/accounts_service.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

// The local accounts service until it is built: every operation refuses with a
// plain sentence, so a screen shows why instead of failing silently.
inline constexpr const char* kAccountsReportingLocalUnavailable = "This action is not available in local mode yet.";

class UnavailableAccountsService final : public AccountsService {
public:
    using Text = std::optional<std::string>;

    Map getRecords(const std::string&, AccountRecordKind, const Text&, int, int, const Text&, const Text&,
                   const Text&, const Text&) override { refuse(); }
    Map getRecord(const std::string&, AccountRecordKind, const std::string&) override { refuse(); }
    Map createRecord(const std::string&, AccountRecordKind, const Map&) override { refuse(); }
    Map updateInvoice(const std::string&, const std::string&, const Map&) override { refuse(); }
    Map recordPayment(const std::string&, const std::string&, const Map&) override { refuse(); }
    Map reversePayment(const std::string&, const std::string&, const std::string&, const std::string&) override {
        refuse();
    }
    Map cancelRecord(const std::string&, AccountRecordKind, const std::string&, const std::string&,
                     const std::string&) override { refuse(); }
    Map regenerateDocument(const std::string&, const std::string&, const std::string&) override { refuse(); }
    Map getTransactions(const std::string&, const Text&, const Text&, const Text&, int, int, const Text&) override {
        refuse();
    }
    Map getSummary(const std::string&, const Text&, const Text&, const Text&) override { refuse(); }
    Map getDocumentSettings(const std::string&) override { refuse(); }
    Map saveDocumentSettings(const std::string&, const Map&) override { refuse(); }

private:
    [[noreturn]] static void refuse() { throw refusalError(RefusalCode::local_mode_unavailable); }
};

}  // namespace shelvora

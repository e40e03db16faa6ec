#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/errors/errors.h"
#include "core/services/interfaces/circulation_service.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

// The local circulation service until it is built: every operation refuses with a plain
// sentence, so a screen shows why instead of failing silently.
inline constexpr const char* kCirculationLocalUnavailable = "This action is not available in local mode yet.";

class UnavailableCirculationService final : public CirculationService {
public:
    Json batchIssue(const std::string&, const std::vector<std::string>&, const std::optional<std::string>&,
                    const std::string&, const Json&) override {
        refuse();
    }
    Json batchRenew(const std::string&, const std::vector<std::string>&, const std::vector<Json>&,
                    const Json&) override {
        refuse();
    }
    Json batchReserve(const std::string&, const std::vector<std::string>&, const std::optional<std::string>&,
                      const std::string&, const Json&) override {
        refuse();
    }
    Json cancelReservation(const std::string&, const std::string&) override { refuse(); }
    void deleteBorrowingRule(const std::string&, const std::string&) override { refuse(); }
    Json getBorrowingRules(const std::string&, const std::string&) override { refuse(); }
    std::optional<Json> getDeskPreferences(const std::string&, const std::string&) override { refuse(); }
    Json getEvents(const std::string&, const std::optional<std::string>&, const std::string&, int, int,
                   const std::string&) override {
        refuse();
    }
    Json getSummary(const std::string&, const std::string&) override { refuse(); }
    Json getTransactions(const std::string&, const std::string&, const std::string&, const std::string&,
                         const std::string&, const std::string&, const std::string&,
                         const std::optional<std::string>&, const std::optional<std::string>&, int, int) override {
        refuse();
    }
    std::vector<Json> lookupCopies(const std::string&, const std::string&, const std::string&,
                                   const std::string&) override {
        refuse();
    }
    std::vector<Json> lookupMembers(const std::string&, const std::string&, const std::string&, int) override {
        refuse();
    }
    Json previewPolicy(const std::string&, const std::vector<std::string>&, const std::string&, const std::string&,
                       const std::string&) override {
        refuse();
    }
    Json recoverLostItem(const std::string&, const std::string&) override { refuse(); }
    Json reportLibraryCondition(const std::string&, const std::string&, const std::string&) override { refuse(); }
    Json resolveLostItem(const std::string&, const std::string&, const std::string&, double, double,
                         const std::string&, const std::optional<std::string>&, const std::optional<std::string>&,
                         const std::optional<std::string>&, const std::string&, const std::string&) override {
        refuse();
    }
    Json resolveReturn(const std::string&, const ReturnResolutionRequest&) override { refuse(); }
    Json saveBorrowingRule(const std::string&, const Json&) override { refuse(); }
    void saveDeskPreferences(const Json&, const std::string&, const std::string&) override { refuse(); }
    Json sendOverdueReminders(const std::string&, const std::vector<std::string>&, const std::vector<std::string>&,
                              bool) override {
        refuse();
    }
    Json updateChargeDecision(const std::string&, const std::string&, double, const std::string&,
                              const std::string&, const std::optional<std::string>&) override {
        refuse();
    }
    void validateReturn(const std::string&, const ReturnResolutionRequest&) override { refuse(); }

private:
    [[noreturn]] static void refuse() { throw refusalError(RefusalCode::local_mode_unavailable); }
};

}  // namespace shelvora

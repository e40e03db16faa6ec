#pragma once

#include <QString>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "features/circulation_manager/fake_circulation_service.h"
#include "features/circulation_manager/presentation/circulation_desk_state.h"

namespace shelvora::testing {

// The circulation page as the records views see it: a scripted service, the permission keys the
// test grants, and the banner messages in order.
class FakeRecordsDesk final : public CirculationDeskState {
public:
    bool isMounted() const override { return true; }
    QWidget* dialogParent() override { return &window; }
    std::string tenantId() const override { return "org-rec"; }
    nlohmann::ordered_json deskMetadata() const override { return nlohmann::ordered_json::object(); }
    void showFeedback(const QString& message, bool error) override { feedback.push_back({message, error}); }
    std::string datePattern() const override { return "d/m/Y"; }
    std::string currencyCode() const override { return "INR"; }
    bool hasPermission(std::string_view key) const override {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
    bool isCloudMode() const override { return false; }
    std::optional<std::string> activeLibraryId() const override { return "L1"; }
    std::shared_ptr<CirculationService> circulation() const override { return service; }
    ReplacementResourceContext replacementResourceContext() const override { return {}; }
    void setBusy(bool) override {}
    void clearSelection() override {}
    void loadRows() override { ++reloads; }
    void loadSummary() override {}

    QString lastFeedback() const { return feedback.empty() ? QString() : feedback.back().first; }

    QWidget window;
    std::vector<std::string> keys = {"circulation.return", "circulation.override", "collections.update",
                                     "accounts.invoice.create", "accounts.payment.record", "circulation.rules.update"};
    std::shared_ptr<FakeCirculationService> service = std::make_shared<FakeCirculationService>();
    std::vector<std::pair<QString, bool>> feedback;
    int reloads = 0;
};

}  // namespace shelvora::testing

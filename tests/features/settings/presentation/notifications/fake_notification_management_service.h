#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/interfaces/notification_management_service.h"

namespace shelvora::testing {

// Answers a set overview and records what the page sends; `failure` makes the next calls throw.
class FakeNotificationManagementService final : public NotificationManagementService {
public:
    struct RulesSave {
        std::string organizationId;
        std::vector<Map> rules;
        std::optional<std::string> libraryId;
    };

    Map overviewAnswer = Map::object();
    std::optional<std::string> failure;        // overview
    std::optional<std::string> writeFailure;   // saves, previews, restores and tests
    std::vector<std::string> overviewRequests;
    std::vector<RulesSave> ruleSaves;
    std::vector<Map> templateSaves;
    std::vector<Map> previews;
    std::vector<std::string> restores;
    std::vector<Map> tests;
    std::vector<Map> gatewaySaves;
    std::vector<std::string> gatewayTests;
    std::vector<Map> historyRequests;
    // The history's answer to the filters; runs on the worker (a test may hold it there).
    std::function<Map(const Map& filters)> historyAnswer = [](const Map&) {
        return Map{{"items", Map::array()}, {"total", 0}};
    };
    std::optional<std::string> historyFailure;

    Map overview(const std::string& organizationId) override {
        const std::lock_guard lock(_mutex);
        overviewRequests.push_back(organizationId);
        if (failure) throw std::runtime_error(*failure);
        return overviewAnswer;
    }
    Map saveRules(const std::string& organizationId, const std::vector<Map>& rules,
                  const std::optional<std::string>& libraryId) override {
        const std::lock_guard lock(_mutex);
        ruleSaves.push_back({organizationId, rules, libraryId});
        if (writeFailure) throw std::runtime_error(*writeFailure);
        return Map{{"message", "Notification rules saved."}};
    }
    Map saveTemplate(const std::string&, const Map& notificationTemplate) override {
        const std::lock_guard lock(_mutex);
        templateSaves.push_back(notificationTemplate);
        if (writeFailure) throw std::runtime_error(*writeFailure);
        return Map{{"message", "Notification template saved."}, {"id", "saved"}};
    }
    Map previewTemplate(const std::string&, const Map& notificationTemplate) override {
        const std::lock_guard lock(_mutex);
        previews.push_back(notificationTemplate);
        if (writeFailure) throw std::runtime_error(*writeFailure);
        return Map{{"subject", "Rendered subject"}, {"title", nullptr}, {"body", "Rendered body"}};
    }
    Map restoreTemplate(const std::string&, const std::string& templateId) override {
        const std::lock_guard lock(_mutex);
        restores.push_back(templateId);
        if (writeFailure) throw std::runtime_error(*writeFailure);
        return Map{{"message", "Default notification template restored."}};
    }
    Map saveGateway(const std::string&, const Map& gateway) override {
        const std::lock_guard lock(_mutex);
        gatewaySaves.push_back(gateway);
        if (writeFailure) throw std::runtime_error(*writeFailure);
        return Map{{"message", "Gateway settings saved. Test the connection to activate it."}};
    }
    Map testGateway(const std::string&, const std::string& channel) override {
        const std::lock_guard lock(_mutex);
        gatewayTests.push_back(channel);
        if (writeFailure) throw std::runtime_error(*writeFailure);
        return Map{{"message", "Gateway connection verified. No member notification was sent."}};
    }
    Map sendGatewayTest(const std::string&, const std::string& channel, const std::string& recipient,
                        const std::optional<Map>& notificationTemplate) override {
        const std::lock_guard lock(_mutex);
        tests.push_back(Map{{"channel", channel}, {"recipient", recipient},
                            {"template", notificationTemplate.value_or(Map())}});
        if (writeFailure) throw std::runtime_error(*writeFailure);
        return Map{{"message", "Test message sent."}};
    }
    Map history(const std::string&, const Map& filters) override {
        std::function<Map(const Map&)> answer;
        {
            const std::lock_guard lock(_mutex);
            historyRequests.push_back(filters);
            if (historyFailure) throw std::runtime_error(*historyFailure);
            answer = historyAnswer;
        }
        return answer(filters);
    }
    std::vector<Map> historyRequestsSoFar() {
        const std::lock_guard lock(_mutex);
        return historyRequests;
    }
    void processPending(const std::string&) override {}

private:
    std::mutex _mutex;
};

}  // namespace shelvora::testing

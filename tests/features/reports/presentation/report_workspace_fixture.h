#pragma once

#include <QApplication>
#include <QThreadPool>

#include <memory>
#include <set>
#include <string>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/reporting/report_runner_fixture.h"
#include "core/services/implementations/sqlite/sqlite_reporting_service.h"
#include "features/reports/presentation/report_workspace_services.h"
#include "support/app_config_fakes.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {

// The report pages over the local reporting service of the runner's small library, signed in as
// its owner. The page's permission check passes the keys in `keys` (every key while it is
// empty); exports go to the path in `savePath`.
class ReportWorkspaceFixture : public ReportRunnerTest {
protected:
    ReportWorkspaceFixture() {
        store().setCurrentActorContext(true, {}, std::string(kOwner), std::nullopt, std::string(kTenant));
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setSessionUser({.userId = kOwner, .email = "owner@example.org", .role = "admin"});
    }

    void TearDown() override {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LocalizationScope::setLanguage("en");
    }

    ReportWorkspaceServices services() {
        ReportWorkspaceServices given;
        given.reporting = [this]() -> std::shared_ptr<ReportingService> { return reporting; };
        given.organizationId = [] { return std::string(kTenant); };
        given.hasPermission = [this](std::string_view key) { return keys.empty() || keys.count(std::string(key)) > 0; };
        given.datePattern = [] { return std::string("d/m/Y"); };
        given.timezone = [] { return std::string("Asia/Dhaka"); };
        given.today = [] { return std::string("2026-02-01"); };
        given.chooseSavePath = [this](QWidget*, const QString&, const std::string& suggested,
                                      const std::string&) -> std::optional<std::string> {
            suggestedNames.push_back(suggested);
            if (savePath.empty()) return std::nullopt;
            return savePath;
        };
        given.askViewName = [this](QWidget*, const QString&, const QString&) { return viewName; };
        given.confirmDeleteView = [this](QWidget*, const QString&, const QString& question) {
            deleteQuestions.push_back(question.toStdString());
            return confirmDelete;
        };
        return given;
    }

    AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<ReportingService> reporting = std::make_shared<SqliteReportingService>(store());
    std::set<std::string> keys;
    std::string savePath;
    std::optional<std::string> viewName;
    std::vector<std::string> suggestedNames;
    bool confirmDelete = true;
    std::vector<std::string> deleteQuestions;
};

}  // namespace shelvora::testing

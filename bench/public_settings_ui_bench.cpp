// The OPAC and public page settings in cloud mode over in-memory services: each page shown once
// its record has arrived, and a keystroke in a branding or draft field (the change test runs over
// a few dozen keys on every keystroke).
// Goals: shown <= 100 ms after the answer; keystroke <= 5 ms.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include "core/config/app_config.h"
#include "core/services/interfaces/pending_registration_service.h"
#include "core/services/interfaces/public_page_service.h"
#include "features/settings/presentation/opac/opac_settings_page.h"
#include "features/settings/presentation/public_page/public_page_settings_page.h"
#include "support/app_config_fakes.h"
#include "support/test_environment.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

class MemoryRegistrations final : public PendingRegistrationService {
public:
    PendingRegistrationListResult getPendingRegistrations(const std::string&, const std::string&) override { return {}; }
    void approve(const std::string&, const Json&) override {}
    void reject(const std::string&, const std::string&) override {}
    Json getSettings(const std::string&) override {
        Json custom = Json::object();
        for (const char* key : {"app_name", "logo_url", "welcome_message", "primary_color"}) custom[key] = "value";
        return Json{{"custom_settings", custom}, {"section_visibility", Json::object()}};
    }
    Json saveSettings(const Json& settings, const std::string&) override { return settings; }
};

class MemoryPublicPage final : public PublicPageService {
public:
    Json load(const std::string&) override {
        return Json{{"public_page",
                     {{"revision", 3},
                      {"draft", {{"hero", {{"heading", "Welcome"}}}, {"about", {{"description", "Open daily."}}}}}}}};
    }
    Json saveDraft(const std::string&, const Json& content) override { return Json{{"public_page", {{"draft", content}}}}; }
    Json publish(const std::string&, const Json& content) override { return Json{{"public_page", {{"draft", content}}}}; }
};

struct CloudConfig {
    testing::IsolatedDataFolder data;
    testing::AppConfigFakes fakes;
    AppConfig config{fakes.dependencies()};
    CloudConfig() {
        config.initialize();
        config.setMode(AppMode::Cloud);
        config.setTenantId(std::string("org-1"));
        config.setSessionUser({.userId = "7", .name = "Admin", .role = "admin"});
    }
};

template <typename Page>
void waitLoaded(Page& page) {
    while (page.isLoading()) {
        QThreadPool::globalInstance()->waitForDone(1);
        QCoreApplication::processEvents();
    }
}

void BM_OpacSettingsShown(benchmark::State& state) {
    CloudConfig cloud;
    auto service = std::make_shared<MemoryRegistrations>();
    for (auto _ : state) {
        OpacSettingsPage page(cloud.config, {.service = [service] { return service; }});
        page.resize(1200, 860);
        page.show();
        waitLoaded(page);
    }
}
BENCHMARK(BM_OpacSettingsShown)->Unit(benchmark::kMillisecond);

void BM_OpacBrandingKeystroke(benchmark::State& state) {
    CloudConfig cloud;
    auto service = std::make_shared<MemoryRegistrations>();
    OpacSettingsPage page(cloud.config, {.service = [service] { return service; }});
    page.show();
    waitLoaded(page);
    page.brandingInput(0)->setFocus();
    for (auto _ : state) QTest::keyClick(page.brandingInput(0), Qt::Key_A);
}
BENCHMARK(BM_OpacBrandingKeystroke)->Unit(benchmark::kMillisecond);

void BM_PublicPageShownAndTyped(benchmark::State& state) {
    CloudConfig cloud;
    auto service = std::make_shared<MemoryPublicPage>();
    PublicPageSettingsPageOptions options;
    options.service = [service] { return service; };
    PublicPageSettingsPage page(cloud.config, options);
    page.show();
    waitLoaded(page);
    page.headingInput()->setFocus();
    for (auto _ : state) QTest::keyClick(page.headingInput(), Qt::Key_A);
}
BENCHMARK(BM_PublicPageShownAndTyped)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora

#include "features/dashboard/presentation/dashboard_overview.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "core/services/interfaces/dashboard_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "support/screen_samples.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// Overviews per period from a worker; a held period waits until released.
class FakeDashboardService final : public DashboardService {
public:
    Json getOverview(const std::string&, const std::string&, const std::string& period) override {
        ++calls;
        while (isHeld(period)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (fail) throw std::runtime_error("offline");
        std::lock_guard lock(mutex);
        return fresh.count(period) ? fresh[period] : Json::object();
    }
    std::optional<Json> getCachedOverview(const std::string&, const std::string&, const std::string& period) override {
        std::lock_guard lock(mutex);
        return snapshots.count(period) ? std::optional<Json>(snapshots[period]) : std::nullopt;
    }
    void hold(const std::string& period, bool on) {
        std::lock_guard lock(mutex);
        held[period] = on;
    }
    bool isHeld(const std::string& period) {
        std::lock_guard lock(mutex);
        return held[period];
    }
    std::mutex mutex;
    std::map<std::string, Json> fresh, snapshots;
    std::map<std::string, bool> held;
    std::atomic<int> calls{0};
    std::atomic<bool> fail{false};
};

Json overviewWith(long long totalItems) {
    return Json{{"kpis", {{"totalItems", totalItems}, {"currentlyBorrowed", 4}, {"overdue", 3}}},
                {"insights", Json::parse(R"([{"key":"overdue","severity":"critical","value":3},
                    {"key":"circulation_change","severity":"positive","value":12.345}])")},
                {"accounts", {{"enabled", true}, {"currencyCode", "USD"}, {"collectedMinor", 1234}}}};
}

class DashboardOverviewTest : public UiStateFixture {
protected:
    void TearDown() override {
        for (const char* period : {"daily", "weekly", "monthly", "yearly"}) service->hold(period, false);
        view.reset();
        QThreadPool::globalInstance()->waitForDone();
        UiStateFixture::TearDown();
    }
    void start() {
        view = std::make_unique<DashboardOverview>();
        view->resize(1000, 900);
        view->show();
        DashboardOverviewSettings settings;
        settings.service = service;
        settings.organizationId = "org-1";
        settings.greetingName = QStringLiteral("Rahim");
        settings.libraryName = QStringLiteral("Central");
        settings.libraryId = "b1";
        settings.ready = true;
        settings.onInsight = [this](const std::string& key) { opened.push_back(key); };
        view->setSettings(settings);
    }
    template <typename T>
    T* find(const QString& name) {
        return view->findChild<T*>(name);
    }
    QString metricFigure(const char* title) {
        auto* card = find<QWidget>(QStringLiteral("dashboard-metric-") + QString::fromLatin1(title));
        auto* figure = card ? card->findChild<QLabel*>(QStringLiteral("dashboard-metric-figure")) : nullptr;
        return figure ? figure->text() : QString();
    }
    bool settled() { return !view->loading(); }

    std::shared_ptr<FakeDashboardService> service = std::make_shared<FakeDashboardService>();
    std::unique_ptr<DashboardOverview> view;
    std::vector<std::string> opened;
};

TEST_F(DashboardOverviewTest, WithNoFiguresYetTheBlockIsDimmedAndShowsZeroes) {
    service->hold("daily", true);
    start();
    ASSERT_TRUE(processEventsUntil([&] { return service->calls == 1; }));
    processEventsFor(20);
    EXPECT_EQ(metricFigure("Total items"), QStringLiteral("0"));
    auto* content = find<QWidget>(QStringLiteral("dashboard-overview-content"));
    ASSERT_NE(content, nullptr);
    EXPECT_NE(qobject_cast<QGraphicsOpacityEffect*>(content->graphicsEffect()), nullptr);
    EXPECT_EQ(find<QWidget>(QStringLiteral("dashboard-accounts-summary")), nullptr);
    EXPECT_FALSE(find<QToolButton>(QStringLiteral("dashboard-refresh"))->isEnabled());
    int texts = 0;
    for (auto* label : content->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("No activity is available for this period.")) ++texts;
        if (label->text() == QStringLiteral("Nothing needs immediate attention.")) ++texts;
    }
    EXPECT_EQ(texts, 4);  // both panels, the trend and the insights
    // The greeting ends at the name, with no blank before the mark.
    EXPECT_EQ(find<QLabel>(QStringLiteral("dashboard-greeting"))->text(), QStringLiteral("Hello, Rahim!"));
}

TEST_F(DashboardOverviewTest, TheSnapshotShowsFirstThenTheFreshFigures) {
    service->snapshots["daily"] = overviewWith(1200);
    service->fresh["daily"] = overviewWith(1500);
    service->hold("daily", true);
    start();
    ASSERT_TRUE(processEventsUntil([&] { return metricFigure("Total items") == QStringLiteral("1.2K"); }));
    EXPECT_TRUE(view->loading());
    EXPECT_EQ(find<QWidget>(QStringLiteral("dashboard-overview-content"))->graphicsEffect(), nullptr);
    // A refresh while the load runs does nothing.
    find<QToolButton>(QStringLiteral("dashboard-refresh"))->setEnabled(true);
    find<QToolButton>(QStringLiteral("dashboard-refresh"))->click();
    service->hold("daily", false);
    ASSERT_TRUE(processEventsUntil([&] { return settled(); }));
    EXPECT_EQ(metricFigure("Total items"), QStringLiteral("1.5K"));
    EXPECT_EQ(service->calls, 1);

    // The insights read in their colours' order and open their pages.
    auto* overdue = find<QPushButton>(QStringLiteral("dashboard-insight-overdue"));
    ASSERT_NE(overdue, nullptr);
    EXPECT_EQ(overdue->text(), QStringLiteral("3 overdue"));
    EXPECT_EQ(find<QPushButton>(QStringLiteral("dashboard-insight-circulation_change"))->text(),
              QStringLiteral("Circulation trend: 12.3%"));
    overdue->click();
    EXPECT_EQ(opened, std::vector<std::string>{"overdue"});
    auto* collected = find<QWidget>(QStringLiteral("dashboard-account-collected"));
    ASSERT_NE(collected, nullptr);
    EXPECT_EQ(collected->findChild<QLabel*>(QStringLiteral("dashboard-account-amount"))->text(), QStringLiteral("$12.34"));
}

// A built-in type comes from the store labelled by its key; the legend names it in the interface
// language. A type's stored name is shown as it is.
TEST_F(DashboardOverviewTest, TheMaterialLegendNamesBuiltInTypesInTheInterfaceLanguage) {
    Json overview = overviewWith(3);
    overview["collection"] = Json::parse(R"({"total":3,"segments":[{"key":"zine","label":"zine","value":2},
        {"key":"book","label":"book","value":1},{"key":"map","label":"Atlases","value":1}]})");
    service->fresh["daily"] = overview;
    const auto legend = [&] {
        QStringList texts;
        for (auto* label : find<QWidget>(QStringLiteral("dashboard-collection"))->findChildren<QLabel*>()) texts << label->text();
        return texts;
    };
    for (const auto& [language, book] : {std::pair{"en", QStringLiteral("Book")}, {"ar", QStringLiteral("\u0643\u062a\u0627\u0628")}}) {
        SCOPED_TRACE(language);
        LocalizationScope::setLanguage(language);
        start();
        ASSERT_TRUE(processEventsUntil([&] { return settled() && find<QWidget>(QStringLiteral("dashboard-collection")); }));
        const QStringList texts = legend();
        EXPECT_TRUE(texts.contains(book)) << texts.join(u'|').toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("book")));
        EXPECT_TRUE(texts.contains(QStringLiteral("zine")));     // no built-in name: the key stays
        EXPECT_TRUE(texts.contains(QStringLiteral("Atlases")));  // a stored name is kept
        view.reset();
    }
}

// Members on no plan come from the store as "Unassigned" and read in the interface language; a
// plan's own name is kept.
TEST_F(DashboardOverviewTest, MembersOnNoPlanAreNamedInTheInterfaceLanguage) {
    Json overview = overviewWith(3);
    overview["membership"] = Json::parse(R"({"total":3,"distribution":[{"label":"Student","value":2},
        {"label":"Unassigned","value":1}]})");
    service->fresh["daily"] = overview;
    LocalizationScope::setLanguage("bn");
    start();
    ASSERT_TRUE(processEventsUntil([&] { return settled() && find<QWidget>(QStringLiteral("dashboard-membership")); }));
    QStringList texts;
    for (auto* label : find<QWidget>(QStringLiteral("dashboard-membership"))->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Student"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("অনির্ধারিত"))) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Unassigned")));
}

TEST_F(DashboardOverviewTest, OnlyTheNewestLoadIsShownAndAFailureKeepsTheFigures) {
    service->fresh["daily"] = overviewWith(10);
    service->fresh["weekly"] = overviewWith(70);
    start();
    ASSERT_TRUE(processEventsUntil([&] { return settled(); }));
    const int before = service->calls;

    // Daily is asked again and held; weekly is chosen meanwhile and wins.
    service->hold("daily", true);
    view->load(true);
    ASSERT_TRUE(processEventsUntil([&] { return service->calls == before + 1; }));
    find<QPushButton>(QStringLiteral("dashboard-period-weekly"))->click();
    find<QPushButton>(QStringLiteral("dashboard-period-weekly"))->click();  // the current period: nothing
    ASSERT_TRUE(processEventsUntil([&] { return metricFigure("Total items") == QStringLiteral("70"); }));
    EXPECT_TRUE(settled());
    service->fresh["daily"] = overviewWith(99);
    service->hold("daily", false);
    QThreadPool::globalInstance()->waitForDone();
    processEventsFor(50);
    EXPECT_EQ(metricFigure("Total items"), QStringLiteral("70"));
    EXPECT_EQ(service->calls, before + 2);
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("dashboard-period-weekly"))->isChecked());
    // The chosen period is filled, the others outlined text buttons.
    for (const char* period : {"daily", "weekly", "monthly", "yearly"}) {
        const auto variant = find<QPushButton>(QStringLiteral("dashboard-period-") + QLatin1String(period))
                                 ->property(AppTheme::variantProperty)
                                 .toString();
        EXPECT_EQ(variant, QLatin1String(std::string_view(period) == "weekly" ? "primary" : "text")) << period;
    }

    service->fail = true;
    find<QToolButton>(QStringLiteral("dashboard-refresh"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return view->failed() && settled(); }));
    EXPECT_EQ(metricFigure("Total items"), QStringLiteral("70"));
    auto* retry = find<QPushButton>(QStringLiteral("dashboard-retry"));
    ASSERT_NE(retry, nullptr);
    service->fail = false;
    retry->click();
    ASSERT_TRUE(processEventsUntil([&] { return !view->failed() && settled(); }));
    EXPECT_EQ(find<QPushButton>(QStringLiteral("dashboard-retry")), nullptr);
}

// While the tallies are counted, the tallied figures, the two rings, the member figures and the
// trend read "Counting…" in the screen's language instead of zeroes or "no activity"; the loan
// figures show at once. A picture of each look when SHELVORA_SCREEN_SAMPLES names a folder.
TEST_F(DashboardOverviewTest, TalliesStillCountingReadAsCountingInEachLook) {
    Json counting = overviewWith(0);
    counting["kpis"]["totalItems"] = nullptr;
    counting["countingFigures"] = Json::parse(R"(["kpis.totalItems", "kpis.itemsAdded", "collection.total",
        "collection.segments", "kpis.activeMembers", "kpis.totalMembers", "membership.total", "membership.active",
        "membership.expired", "membership.inactive", "membership.distribution", "kpis.issues", "kpis.circulated",
        "circulation.series"])");
    service->fresh["daily"] = counting;
    const std::map<std::string, QString> countingText = {{"en", QStringLiteral("Counting…")},
                                                         {"ar", QStringLiteral("جارٍ العدّ…")}};
    for (const auto& look : kScreenLooks) {
        SCOPED_TRACE(look.name);
        applyScreenLook(look);
        start();
        ASSERT_TRUE(processEventsUntil([&] { return service->calls > 0 && settled(); }));
        processEventsFor(50);
        const auto countingIn = [&](const QString& name) {
            auto* panel = find<QWidget>(name);
            int labels = 0;
            for (auto* label : panel ? panel->findChildren<QLabel*>() : QList<QLabel*>()) {
                if (label->text() == countingText.at(look.language)) ++labels;
            }
            return labels;
        };
        int figures = 0;
        for (auto* label : view->findChildren<QLabel*>(QStringLiteral("dashboard-metric-figure"))) {
            if (label->text() == countingText.at(look.language)) ++figures;
        }
        EXPECT_EQ(figures, 3);
        EXPECT_EQ(countingIn(QStringLiteral("dashboard-collection")), 1);
        EXPECT_EQ(countingIn(QStringLiteral("dashboard-membership")), 4);  // the ring and the three figures
        EXPECT_EQ(countingIn(QStringLiteral("dashboard-circulation-trend")), 1);
        if (!screenSamplesFolder().isEmpty()) saveScreenSample(view.get(), QStringLiteral("dashboard-counting"), look);
        view.reset();
    }
    endScreenLooks();
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing

#include "core/services/dashboard_notification_inbox_service.h"

#include <chrono>

#include <gtest/gtest.h>

#include "core/config/app_config.h"
#include "core/config/app_config_fixture.h"
#include "core/services/fake_user_preference_backend.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::json;
using Service = DashboardNotificationInboxService;
using testing::cloudRefusal;
using testing::FakeUserPreferenceBackend;

SystemTime utc(int day, int hour, int minute = 0, int second = 0) {
    using namespace std::chrono;
    return SystemTime(sys_days(year(2026) / March / day) + hours(hour) + minutes(minute) + seconds(second));
}

std::vector<std::string> ids(const std::vector<DashboardNotificationItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.id);
    return out;
}

// --- Rows to items ----------------------------------------------------------------------------

TEST(DashboardNotificationInbox, KeepsOneItemPerEventFromThePreferredChannel) {
    const std::vector<Json> rows = {
        {{"id", "d1"}, {"event_id", "e1"}, {"channel", "email"}, {"rendered_subject", "By mail"}},
        {{"id", "d2"}, {"event_id", "e1"}, {"channel", " app "}, {"rendered_subject", "In app"}},
        {{"id", "d3"}, {"event_id", "e2"}, {"channel", "app"}},
        {{"id", "d4"}, {"event_id", "e2"}, {"channel", "email"}},
        {{"id", "d5"}, {"event_id", "e3"}, {"channel", "fax"}},
        {{"id", "d6"}, {"event_id", "e3"}, {"channel", "pigeon"}},  // equal rank: the first stays
        {{"id", "d7"}, {"event_id", "e3"}, {"channel", "whatsapp"}},
        {{"id", "d8"}, {"dedupe_key", " e1 "}, {"channel", "sms"}},  // the same event by dedupe key
        {{"channel", "app"}, {"rendered_subject", "no key at all"}},
        {{"id", "d9"}, {"event_id", "  "}, {"channel", "app"}},  // a blank key is no key
        {{"id", "d10"}, {"event_id", nullptr}, {"dedupe_key", nullptr}, {"channel", "app"}},
    };
    const auto items = Service::normalizeRows(rows);
    EXPECT_EQ(ids(items), (std::vector<std::string>{"d2", "d3", "d7", "d10"}));
    EXPECT_EQ(items[0].title, "In app");
}

TEST(DashboardNotificationInbox, BuildsTitlesAndTextsFromTheRow) {
    const std::vector<Json> rows = {
        {{"id", " a "}, {"rendered_subject", " Book due "}, {"template_name", "Due"}, {"rendered_body", " Return it "},
         {"member_name", " Ann "}},
        {{"id", "b"}, {"rendered_subject", ""}, {"template_name", "Due reminder"}, {"event_key", "loan_due"}},
        {{"id", "c"}, {"event_key", "item_issued"}},
        {{"id", "d"}},
        {{"id", 42}, {"event_key", "x"}},
    };
    const auto items = Service::normalizeRows(rows);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0], (DashboardNotificationItem{"a", "Book due", "Return it", "Ann", std::nullopt}));
    EXPECT_EQ(items[1].title, "Due reminder");
    EXPECT_EQ(items[2].title, "Item issued");
    EXPECT_EQ(items[3].title, "");
    EXPECT_EQ(items[4].id, "42");
}

TEST(DashboardNotificationInbox, ReadsTimesAsUtc) {
    struct Case {
        Json row;
        std::optional<SystemTime> expected;
    };
    const std::vector<Case> cases = {
        {{{"occurred_at", "2026-03-16 10:00:00"}}, utc(16, 10)},
        {{{"occurred_at", "2026-03-16T10:00:00+05:30"}}, utc(16, 4, 30)},
        {{{"occurred_at", "2026-03-16 10:00:00-0200"}}, utc(16, 12)},
        {{{"occurred_at", " 2026-03-16T10:00:00.250z "}}, utc(16, 10) + std::chrono::milliseconds(250)},
        {{{"occurred_at", "2026-03-16T10:00"}}, utc(16, 10)},
        {{{"occurred_at", nullptr}, {"created_at", "2026-03-16T09:00:00Z"}}, utc(16, 9)},
        {{{"sent_at", "2026-03-16T08:00:00Z"}, {"delivered_at", "2026-03-16T07:00:00Z"}}, utc(16, 8)},
        {{{"delivered_at", "2026-03-16T07:00:00Z"}}, utc(16, 7)},
        // The first present time is used even when it cannot be read.
        {{{"occurred_at", "yesterday"}, {"created_at", "2026-03-16T09:00:00Z"}}, std::nullopt},
        {{{"occurred_at", ""}}, std::nullopt},
        {{{"occurred_at", "2026-02-30 10:00:00"}}, std::nullopt},
        {{{"occurred_at", "2026-03-16 25:00:00"}}, std::nullopt},
        {{{"occurred_at", 1773655200}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.dump());
        Json row = c.row;
        row["id"] = "x";
        const auto items = Service::normalizeRows({row});
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].time, c.expected);
    }
}

TEST(DashboardNotificationInbox, AnswersTheTenNewestWithUntimedItemsLast) {
    std::vector<Json> rows;
    rows.push_back({{"id", "untimed"}});
    for (int day = 1; day <= 12; ++day) {
        const std::string dd = (day < 10 ? "0" : "") + std::to_string(day);
        rows.push_back({{"id", "d" + std::to_string(day)}, {"created_at", "2026-03-" + dd + "T10:00:00Z"}});
    }
    auto items = Service::normalizeRows(rows);
    EXPECT_EQ(ids(items), (std::vector<std::string>{"d12", "d11", "d10", "d9", "d8", "d7", "d6", "d5", "d4", "d3"}));

    rows.resize(3);  // untimed, d1, d2
    items = Service::normalizeRows(rows);
    EXPECT_EQ(ids(items), (std::vector<std::string>{"d2", "d1", "untimed"}));
}

TEST(DashboardNotificationInbox, CountsUnreadAndFindsTheNewest) {
    const std::vector<DashboardNotificationItem> items = {
        {"a", "", "", "", utc(16, 10)},
        {"b", "", "", "", std::nullopt},
        {"c", "", "", "", utc(16, 9)},
        {"d", "", "", "", utc(16, 8)},
    };
    EXPECT_EQ(Service::unreadCount(items, std::nullopt), 4);
    EXPECT_EQ(Service::unreadCount(items, utc(16, 9)), 1);  // strictly after
    EXPECT_EQ(Service::unreadCount(items, utc(16, 7)), 3);
    EXPECT_EQ(Service::unreadCount({}, std::nullopt), 0);

    EXPECT_EQ(Service::newestTimestamp(items), utc(16, 10));
    EXPECT_EQ(Service::newestTimestamp({{"b", "", "", "", std::nullopt}}), std::nullopt);
}

// --- The service ------------------------------------------------------------------------------

class DashboardNotificationInboxServiceTest : public testing::AppConfigTest {
protected:
    void SetUp() override {
        AppConfigTest::SetUp();
        _config = make();
    }
    Service service() {
        return Service(*_config, _backend, [this](const std::string& organizationId) {
            _overviewCalls.push_back(organizationId);
            return _overview;
        });
    }
    void signIn() { _config->setSessionUser({.email = " ann@lib.org "}); }

    std::unique_ptr<AppConfig> _config;
    FakeUserPreferenceBackend _backend;
    Json _overview = Json::object();
    std::vector<std::string> _overviewCalls;
};

TEST_F(DashboardNotificationInboxServiceTest, LoadsItemsFromTheOrganizationsRecentDeliveries) {
    _overview = {{"recent", Json::array({Json{{"id", "d1"}, {"event_id", "e1"}}, "not a row", 7,
                                         Json{{"id", "d2"}, {"event_id", "e2"}}})}};
    EXPECT_EQ(ids(service().loadItems("org-1")), (std::vector<std::string>{"d1", "d2"}));
    EXPECT_EQ(_overviewCalls, std::vector<std::string>{"org-1"});

    _overview = {{"total", 0}};
    EXPECT_TRUE(service().loadItems("org-1").empty());
}

TEST_F(DashboardNotificationInboxServiceTest, OverviewFailuresReachTheCaller) {
    Service failing(*_config, _backend, [](const std::string&) -> Json {
        throw StateError("The current staff role cannot perform this action.");
    });
    EXPECT_THROW(failing.loadItems("org-1"), StateError);
}

TEST_F(DashboardNotificationInboxServiceTest, MarksSeenPerOrganizationAndReadsItBack) {
    signIn();
    service().markSeen("org-1", utc(16, 10) + std::chrono::milliseconds(5));
    EXPECT_EQ(_backend.stored("ann@lib.org", "notifications.inbox.org-1")->dump(),
              R"({"lastSeenAt":"2026-03-16T10:00:00.005Z"})");
    EXPECT_EQ(service().loadLastSeen("org-1"), utc(16, 10) + std::chrono::milliseconds(5));
    EXPECT_EQ(service().loadLastSeen("org-2"), std::nullopt);
}

TEST_F(DashboardNotificationInboxServiceTest, ReadsLastSeenLeniently) {
    signIn();
    struct Case {
        const char* name;
        nlohmann::ordered_json stored;
        std::optional<SystemTime> expected;
    };
    const std::vector<Case> cases = {
        {"older key", {{"last_seen_at", "2026-03-16 10:00:00"}}, utc(16, 10)},
        {"newer key wins", {{"lastSeenAt", "2026-03-16T11:00:00Z"}, {"last_seen_at", "2026-03-16T10:00:00Z"}},
         utc(16, 11)},
        {"unreadable time", {{"lastSeenAt", "soon"}}, std::nullopt},
        {"not an object", "2026-03-16T10:00:00Z", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        _backend.values[{"ann@lib.org", "notifications.inbox.org-1"}] = c.stored;
        EXPECT_EQ(service().loadLastSeen("org-1"), c.expected);
    }
}

TEST_F(DashboardNotificationInboxServiceTest, FailedLastSeenLoadCountsAsNeverSeen) {
    signIn();
    _backend.values[{"ann@lib.org", "notifications.inbox.org-1"}] = {{"lastSeenAt", "2026-03-16T10:00:00Z"}};
    _backend.refusal = cloudRefusal("Server unavailable");
    EXPECT_EQ(service().loadLastSeen("org-1"), std::nullopt);
    _backend.refusal.reset();
    _backend.throwMessage = "disk I/O error";
    EXPECT_EQ(service().loadLastSeen("org-1"), std::nullopt);
}

TEST_F(DashboardNotificationInboxServiceTest, WithoutUserKeyNothingIsReadOrStored) {
    _backend.values[{"", "notifications.inbox.org-1"}] = {{"lastSeenAt", "2026-03-16T10:00:00Z"}};
    EXPECT_EQ(service().loadLastSeen("org-1"), std::nullopt);
    service().markSeen("org-1", utc(16, 10));
    EXPECT_TRUE(_backend.reads.empty());
    EXPECT_TRUE(_backend.writes.empty());
}

TEST_F(DashboardNotificationInboxServiceTest, FailedMarkSeenRaises) {
    signIn();
    _backend.refusal = cloudRefusal(std::nullopt);
    try {
        service().markSeen("org-1", utc(16, 10));
        ADD_FAILURE() << "markSeen did not raise";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Unable to save notification preference.");
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/services/interfaces/audit_log_service.h"
#include "features/audit/presentation/actor_profile_dialog.h"
#include "features/audit/presentation/audit_dialog_parts.h"
#include "features/audit/presentation/audit_history_dialog.h"
#include "features/audit/presentation/audit_log_card.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

// An audit service whose answers the test releases when it wants.
class GatedAuditService : public AuditLogService {
public:
    std::vector<AuditLogEntry> entries;
    bool failLoad = false;
    bool failDelete = false;
    bool gated = false;
    std::vector<std::string> deleted;

    std::vector<AuditLogEntry> getAuditLogs(const std::string&, const std::string&, const std::optional<std::string>& tenant) override {
        waitForGate();
        std::lock_guard lock(_mutex);
        lastTenant = tenant;
        if (failLoad) throw std::runtime_error("server said no");
        return entries;
    }
    void deleteAuditLog(const std::string& id) override {
        waitForGate();
        std::lock_guard lock(_mutex);
        if (failDelete) throw std::runtime_error("server said no");
        deleted.push_back(id);
    }
    void open() {
        std::lock_guard lock(_mutex);
        gated = false;
        _changed.notify_all();
    }
    std::optional<std::string> lastTenant;

private:
    void waitForGate() {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this] { return !gated; });
    }
    std::mutex _mutex;
    std::condition_variable _changed;
};

AuditLogEntry entry(std::string id, std::string event, const char* oldValues, const char* newValues) {
    AuditLogEntry e;
    e.id = std::move(id);
    e.event = std::move(event);
    if (oldValues) e.oldValues = nlohmann::ordered_json::parse(oldValues);
    if (newValues) e.newValues = nlohmann::ordered_json::parse(newValues);
    e.createdAt = "2026-03-11T09:30:00Z";
    return e;
}

class AuditHistoryDialogTest : public testing::UiStateFixture {
protected:
    std::shared_ptr<GatedAuditService> service = std::make_shared<GatedAuditService>();
    testing::SupportLogRecording log;

    AuditHistoryContext context(bool mayDelete) { return {.service = service, .mayDeleteEntries = mayDelete}; }

    std::unique_ptr<AuditHistoryDialog> openDialog(bool allowDelete, bool mayDelete, QWidget* parent = nullptr) {
        auto dialog = std::make_unique<AuditHistoryDialog>(
            AuditHistoryRequest{.tenantId = "  ", .entityType = "library", .entityId = "lib-1",
                                .title = QStringLiteral("Audit History: Main Library"), .allowDelete = allowDelete},
            context(mayDelete), parent);
        dialog->show();
        return dialog;
    }
};

TEST_F(AuditHistoryDialogTest, ShowsEntriesNewestFirstWithTheirChanges) {
    service->entries = {entry("2", "UPDATE", R"({"name":"Old","search_index":"x"})", R"({"name":"New","search_index":"y"})"),
                        entry("1", "CREATE", nullptr, R"({"name":"Old"})")};
    auto dialog = openDialog(false, true);
    EXPECT_TRUE(dialog->isLoading());
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isLoading(); }));
    EXPECT_EQ(service->lastTenant, std::nullopt);  // a blank organization is not sent
    const auto cards = dialog->cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0]->deleteButton(), nullptr);
    const auto rows = cards[0]->findChildren<ChangeRow*>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->heading(), QStringLiteral("Name"));
    EXPECT_EQ(rows[0]->beforeText(), QStringLiteral("Old"));
    EXPECT_EQ(rows[0]->afterText(), QStringLiteral("New"));
    EXPECT_EQ(cards[1]->findChildren<ChangeRow*>()[0]->beforeText(), QStringLiteral("N/A"));
    EXPECT_EQ(cards[0]->actorPill()->name(), QStringLiteral("System"));
    EXPECT_FALSE(cards[0]->actorPill()->isClickable());
    EXPECT_EQ(cards[0]->findChild<QLabel*>(QStringLiteral("auditEventPill"))->text(), QStringLiteral("Updated"));
    EXPECT_NE(log.text().find("AuditHistory: ACTION load entries succeeded | count=2"), std::string::npos);
}

TEST_F(AuditHistoryDialogTest, DeletingNeedsThePagesAllowanceAndTheAuditDeletePermission) {
    service->entries = {entry("only", "DELETE", R"({"a":1})", nullptr)};
    for (const auto& [allow, may, shown] : std::vector<std::tuple<bool, bool, bool>>{{true, false, false}, {false, true, false},
                                                                                    {true, true, true}}) {
        auto dialog = openDialog(allow, may);
        ASSERT_TRUE(processEventsUntil([&] { return !dialog->isLoading(); }));
        EXPECT_EQ(dialog->cards()[0]->deleteButton() != nullptr, shown);
    }

    auto dialog = openDialog(true, true);
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isLoading(); }));
    // Cancelling changes nothing.
    dialog->cards()[0]->deleteButton()->click();
    ASSERT_NE(dialog->confirmation(), nullptr);
    dialog->confirmation()->reject();
    testing::processEventsFor(50);
    EXPECT_TRUE(service->deleted.empty());
    EXPECT_EQ(log.text().find("delete entry"), std::string::npos);

    dialog->cards()[0]->deleteButton()->click();
    QMessageBox* box = dialog->confirmation();
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QStringLiteral("Delete")) button->click();
    }
    EXPECT_EQ(dialog->deletingId(), "only");
    ASSERT_TRUE(processEventsUntil([&] { return dialog->entries().empty(); }));
    EXPECT_EQ(service->deleted, std::vector<std::string>{"only"});
    EXPECT_FALSE(dialog->deletingId().has_value());
    EXPECT_NE(dialog->findChild<QLabel*>(QStringLiteral("auditEmpty")), nullptr);
}

TEST_F(AuditHistoryDialogTest, FailuresShowTheirBannerAndKeepTheEntries) {
    service->failLoad = true;
    auto failed = openDialog(false, false);
    ASSERT_TRUE(processEventsUntil([&] { return !failed->isLoading(); }));
    EXPECT_EQ(failed->errorMessage(), QStringLiteral("Unable to load audit history."));
    EXPECT_NE(failed->findChild<QLabel*>(QStringLiteral("auditEmpty")), nullptr);
    EXPECT_NE(log.text().find("AuditHistory: ERROR load entries"), std::string::npos);  // the server's words go to the log only

    service->failLoad = false;
    service->failDelete = true;
    service->entries = {entry("e1", "UPDATE", R"({"a":1})", R"({"a":2})")};
    auto dialog = openDialog(true, true);
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isLoading(); }));
    dialog->cards()[0]->deleteButton()->click();
    for (QAbstractButton* button : dialog->confirmation()->buttons()) {
        if (button->text() == QStringLiteral("Delete")) button->click();
    }
    ASSERT_TRUE(processEventsUntil([&] { return dialog->errorMessage().has_value(); }));
    EXPECT_EQ(dialog->errorMessage(), QStringLiteral("Unable to delete audit entry."));
    EXPECT_EQ(dialog->entries().size(), 1u);
    EXPECT_NE(dialog->findChild<StatusBanner*>(), nullptr);
}

TEST_F(AuditHistoryDialogTest, ClosingDuringALoadDropsTheLateAnswer) {
    service->entries = {entry("e1", "UPDATE", R"({"a":1})", R"({"a":2})")};
    service->gated = true;
    auto dialog = openDialog(false, false);
    testing::processEventsFor(50);
    dialog->reject();
    service->open();
    testing::processEventsFor(200);
    EXPECT_TRUE(dialog->entries().empty());
    dialog.reset();
    testing::processEventsFor(50);
}

TEST_F(AuditHistoryDialogTest, NarrowWindowsGetTheNarrowLayout) {
    for (const auto& [width, narrow] : std::vector<std::pair<int, bool>>{{479, true}, {480, false}}) {
        QWidget window;
        window.resize(width, 700);
        auto dialog = openDialog(false, false, &window);
        EXPECT_EQ(dialog->isNarrow(), narrow);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("auditHistoryTitle"))->font().weight(), narrow ? 700 : 900);
        ASSERT_TRUE(processEventsUntil([&] { return !dialog->isLoading(); }));
    }
}

TEST_F(AuditHistoryDialogTest, ActorProfileShowsInitialsWithoutAReadablePicture) {
    testing::TemporaryDirectory temp;
    AuditActor nobody{.profileImage = (temp.path() / "missing.png").string()};
    ActorProfileDialog unknown(nobody, {temp.path()}, false);
    EXPECT_EQ(unknown.initials(), QStringLiteral("UU"));
    EXPECT_FALSE(unknown.hasPicture());
    EXPECT_EQ(unknown.detailValue(0), QStringLiteral("N/A"));

    AuditActor admin{.userId = "u-7", .name = "rahim", .role = "ADMIN"};
    ActorProfileDialog profile(admin, {}, false);
    EXPECT_EQ(profile.initials(), QStringLiteral("R"));
    EXPECT_EQ(profile.detailValue(0), QStringLiteral("u-7"));
    EXPECT_EQ(profile.detailValue(2), QStringLiteral("Admin"));

    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const auto file = temp.path() / "me.png";
    image.save(QString::fromStdString(file.string()));
    ActorProfileDialog pictured(AuditActor{.name = "A B", .profileImage = file.string()}, {temp.path()}, false);
    EXPECT_TRUE(pictured.hasPicture());
    ActorProfileDialog outside(AuditActor{.name = "A B", .profileImage = file.string()}, {temp.path() / "profiles"}, false);
    EXPECT_FALSE(outside.hasPicture());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include "features/circulation_manager/presentation/return_resolution_run.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "features/circulation_manager/domain/pending_return_submissions.h"
#include "features/circulation_manager/fake_circulation_service.h"
#include "features/circulation_manager/presentation/circulation_desk_state.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Rows = std::vector<Json>;

class FakeDesk final : public CirculationDeskState {
public:
    bool isMounted() const override { return true; }
    QWidget* dialogParent() override { return &window; }
    std::string tenantId() const override { return "org-run"; }
    Json deskMetadata() const override { return Json{{"deskMode", "return"}}; }
    void showFeedback(const QString& message, bool error) override { feedback.push_back({message, error}); }
    std::string datePattern() const override { return "d/m/Y"; }
    std::string currencyCode() const override { return "INR"; }
    bool hasPermission(std::string_view) const override { return true; }
    bool isCloudMode() const override { return cloud; }
    std::optional<std::string> activeLibraryId() const override { return "L1"; }
    std::shared_ptr<CirculationService> circulation() const override { return service; }
    ReplacementResourceContext replacementResourceContext() const override { return {}; }
    void setBusy(bool) override {}
    void clearSelection() override {}
    void loadRows() override {}
    void loadSummary() override {}

    QWidget window;
    bool cloud = false;
    std::shared_ptr<testing::FakeCirculationService> service = std::make_shared<testing::FakeCirculationService>();
    std::vector<std::pair<QString, bool>> feedback;
};

// Presses the named button of the next modal dialog once it shows, recording which dialog it was.
void answerNextDialog(const char* button, QString* seen) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, button, seen] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible()) return;
        auto* target = dialog->findChild<QPushButton*>(QString::fromLatin1(button));
        if (!target) return;
        if (seen) *seen = dialog->objectName();
        poll->stop();
        poll->deleteLater();
        target->click();
    });
    poll->start();
}

class ReturnResolutionRunTest : public testing::UiStateFixture {
protected:
    void TearDown() override {
        PendingReturnSubmissions::shared().clear();
        testing::UiStateFixture::TearDown();
    }
};

}  // namespace

TEST_F(ReturnResolutionRunTest, RowsInOrderWithNothingDueReturnPlainlyWithoutDialogs) {
    FakeDesk desk;
    Rows rows{Json{{"id", "A"}, {"returnCondition", "ok"}}, Json{{"id", "B"}, {"returnCondition", "ok"}},
              Json{{"id", "C"}, {"returnCondition", "ok"}, {"fineAmountDue", "n/a"}}};
    const Json result = resolveReturnsSequentially(rows, desk);
    EXPECT_EQ(result["success"], 3);
    EXPECT_EQ(result["failed"], 0);
    EXPECT_EQ(result["cancelled"], false);
    const auto resolved = desk.service->bodiesOf("resolve");
    ASSERT_EQ(resolved.size(), 3u);
    EXPECT_EQ(resolved[2]["action"], "return");
    EXPECT_EQ(resolved[2]["metadata"]["deskMode"], "return");
    EXPECT_EQ(desk.feedback.back().first, "Resolving return 3 of 3");
}

TEST_F(ReturnResolutionRunTest, CancellingTheConditionOrTheDialogEndsTheRunAsCancelled) {
    FakeDesk desk;
    Rows rows{Json{{"id", "A"}, {"returnCondition", "ok"}}, Json{{"id", "B"}, {"dueAt", "2026-03-01"}}};
    QString seen;
    answerNextDialog("cancelButton", &seen);
    const Json first = resolveReturnsSequentially(rows, desk);
    EXPECT_EQ(seen, "returnConditionDialog");
    EXPECT_EQ(first["cancelled"], true);
    EXPECT_EQ(first["failed"], 0);
    EXPECT_EQ(first["completedTransactionIds"], Json::array({"A"}));

    Rows fined{Json{{"id", "F"}, {"returnCondition", "ok"}, {"fineAmountDue", 12.5}}};
    answerNextDialog("cancelButton", &seen);
    const Json second = resolveReturnsSequentially(fined, desk);
    EXPECT_EQ(seen, "returnResolutionDialog");
    EXPECT_EQ(second["cancelled"], true);
    EXPECT_TRUE(desk.service->bodiesOf("validate").size() == 1u);  // only the plain return of A
}

TEST_F(ReturnResolutionRunTest, ACloudTimeOutIsResolvedByTheNextRunWithoutAsking) {
    FakeDesk desk;
    desk.cloud = true;
    int resolves = 0;
    desk.service->onResolve = [&](const Json& body) -> Json {
        if (++resolves == 1) throw ReturnResolutionServiceException("RETURN_RESOLUTION_FAILED", std::nullopt, {}, "x");
        return Json{{"item", body["transactionId"]}};
    };
    Rows rows{Json{{"id", "T1"}, {"returnCondition", "ok"}}};
    const Json failed = resolveReturnsSequentially(rows, desk);
    EXPECT_EQ(failed["failed"], 1);
    EXPECT_EQ(desk.feedback.back(), (std::pair<QString, bool>{"Unable to resolve this return.", true}));
    EXPECT_EQ(PendingReturnSubmissions::shared().size(), 1u);

    Rows again{Json{{"id", "T1"}}};  // no condition: still nothing is asked
    const Json done = resolveReturnsSequentially(again, desk);
    EXPECT_EQ(done["success"], 1);
    const auto resolved = desk.service->bodiesOf("resolve");
    EXPECT_EQ(resolved[1], resolved[0]);
    EXPECT_EQ(PendingReturnSubmissions::shared().size(), 0u);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

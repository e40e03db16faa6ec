#include "features/circulation_manager/presentation/circulation_manager_page.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QScroller>
#include <QToolButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QThreadPool>

#include <atomic>

#include "core/config/app_config.h"
#include "core/services/interfaces/member_service.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/fake_circulation_service.h"
#include "features/circulation_manager/presentation/desk_lookup_box.h"
#include "features/circulation_manager/presentation/desk_lookup_selection_dialog.h"
#include "features/circulation_manager/presentation/desk_member_card.h"
#include "features/circulation_manager/presentation/desk_member_renewal_dialog.h"
#include "features/circulation_manager/presentation/desk_policy_preview_panel.h"
#include "features/circulation_manager/presentation/desk_settings_dialog.h"
#include "features/circulation_manager/presentation/desk_sounds.h"
#include "features/circulation_manager/presentation/desk_summary_tiles.h"
#include "core/services/barcode_decoder.h"
#include "features/circulation_manager/presentation/desk_code_scanner_dialog.h"
#include "support/app_config_fakes.h"
#include "support/fake_camera.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsFor;
using testing::processEventsUntil;

class CountingDeskSounds final : public DeskSounds {
public:
    void click() override { ++clicks; }
    void alert() override { ++alerts; }
    int clicks = 0;
    int alerts = 0;
};

// Renews on the member's plan; every other member operation is not used by the desk.
class DeskFakeMemberService final : public MemberService {
public:
    std::function<Member(const std::string&)> onRenew;
    std::vector<std::string> renewed;

    Member renewMember(const std::string& memberId, const std::optional<nlohmann::ordered_json>&) override {
        renewed.push_back(memberId);
        return onRenew(memberId);
    }
    MemberBatchResult applyMemberBatch(const MemberBatchUpdate&) override { unused(); }
    MemberBatchResult applyPromotion(const MemberPromotion&) override { unused(); }
    Member createMember(const Member&, const std::optional<nlohmann::ordered_json>&,
                        const std::optional<std::string>&) override { unused(); }
    void deleteMember(const std::string&) override { unused(); }
    MemberBatchResult deleteMemberBatch(const MemberBatchDelete&) override { unused(); }
    Member getMember(const std::string&, const std::string&) override { unused(); }
    MemberIdSettingsPreview getMemberIdSettings(const std::string&, const std::optional<std::string>&) override {
        unused();
    }
    std::vector<std::string> getMemberTableColumnOrder(const std::vector<std::string>&, const std::string&,
                                                       const std::string&) override { unused(); }
    std::string getMemberViewMode(const std::string&, const std::string&) override { unused(); }
    MemberListResult getMembers(const std::string&, const MemberListQuery&) override { unused(); }
    MemberImportBatchResult importMembers(const MemberImport&) override { unused(); }
    MemberBatchResult previewPromotion(const MemberPromotionPreview&) override { unused(); }
    Member resetMemberPasswordToDefault(const std::string&) override { unused(); }
    MemberEmailSettingsPreview saveMemberEmailSettings(const std::string&, const MemberEmailSettings&,
                                                       const std::string&) override { unused(); }
    MemberIdSettingsPreview saveMemberIdSettings(const std::string&, const MemberIdSettings&,
                                                 const std::string&) override { unused(); }
    std::vector<std::string> saveMemberTableColumnOrder(const std::vector<std::string>&, const std::string&,
                                                        const std::string&) override { unused(); }
    std::string saveMemberViewMode(const std::string&, const std::string&, const std::string&) override { unused(); }
    Member updateMember(const Member&, const std::optional<std::string>&) override { unused(); }
    Member updateMemberProfileImage(const std::string&, const std::string&) override { unused(); }
    Member updateMemberStatus(const std::string&, const std::string&) override { unused(); }

private:
    [[noreturn]] static void unused() { throw std::logic_error("not used by the desk"); }
};

class ScriptedDecoder final : public BarcodeDecoder {
public:
    std::optional<std::string> decode(const GreyImage& image) const override {
        ++calls;
        lastWidth = image.width;
        return text;
    }
    std::optional<std::string> text;
    mutable std::atomic<int> calls{0};
    mutable std::atomic<int> lastWidth{0};
};

QByteArray deskPngPicture() {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Json deskCard(const std::string& card, const std::string& name, const std::string& expiry = "2099-12-31") {
    return Json{{"id", "id-" + card},       {"memberId", "m-" + card}, {"name", name},
                {"libraryCardNumber", card}, {"status", "active"},     {"membershipExpiryDate", expiry}};
}

class CirculationManagerPageTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        // The configuration is written to a folder of the test's own, never the machine's.
        dataFolder = std::make_unique<testing::IsolatedDataFolder>();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setLastLoginUserId("desk@city-lib.org");
        service->onLookupMembers = [this](const std::string& query, const std::string&) {
            std::vector<Json> rows;
            for (const Json& member : directory) {
                if (member["libraryCardNumber"].get<std::string>().find(query) != std::string::npos) rows.push_back(member);
            }
            return rows;
        };
    }
    void TearDown() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        dataFolder.reset();
        UiStateFixture::TearDown();
    }
    CirculationManagerPage* open(const std::string& view = "desk") {
        CirculationManagerPage::Options options;
        options.circulation = [this] { return service; };
        options.members = [this] { return memberService; };
        options.sounds = sounds;
        options.cameras = cameras;
        options.decoder = decoder;
        page = std::make_unique<CirculationManagerPage>(*config, view, std::move(options));
        page->resize(1280, 900);
        page->show();
        EXPECT_TRUE(processEventsUntil([&] { return page->preferencesLoaded() && page->summaryLoaded(); }));
        return page.get();
    }
    void scan(QLineEdit* field, const QString& digits) {
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, digits);
        QTest::keyClick(field, Qt::Key_Return);
    }
    DeskLookupSelectionDialog* openSelection() {
        DeskLookupSelectionDialog* dialog = nullptr;
        processEventsUntil([&] {
            dialog = page->findChild<DeskLookupSelectionDialog*>();
            return dialog && dialog->isVisible();
        });
        return dialog;
    }

    std::unique_ptr<testing::IsolatedDataFolder> dataFolder;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<testing::FakeCirculationService> service = std::make_shared<testing::FakeCirculationService>();
    std::shared_ptr<DeskFakeMemberService> memberService = std::make_shared<DeskFakeMemberService>();
    std::shared_ptr<CountingDeskSounds> sounds = std::make_shared<CountingDeskSounds>();
    std::shared_ptr<testing::FakeCameraProvider> cameras = std::make_shared<testing::FakeCameraProvider>();
    std::shared_ptr<ScriptedDecoder> decoder = std::make_shared<ScriptedDecoder>();
    std::vector<Json> directory;
    std::unique_ptr<CirculationManagerPage> page;
};

}  // namespace

TEST_F(CirculationManagerPageTest, OpensWithStoredPreferencesAndTheSummaryInTheOrganizationCurrency) {
    config->updateSystemSettings({.currencyCode = "INR", .currencySymbol = "\u20B9"});
    service->storedDeskPreferences = Json{{"mode", "return"}, {"printTransactionSlip", true}, {"keepFocus", "yes"}};
    service->onSummary = [] { return Json{{"finesCollectedToday", 149.6}, {"activeLoans", "12.7"}, {"overdue", "x"}}; };
    open();
    EXPECT_EQ(page->deskMode(), "return");
    EXPECT_TRUE(page->preferences().isOn("printTransactionMemo"));
    EXPECT_TRUE(page->preferences().isOn("keepFocus"));
    EXPECT_EQ(page->summaryTiles()->valueOf("finesCollectedToday"), QString::fromUtf8("\u20B9149.60"));
    EXPECT_EQ(page->summaryTiles()->valueOf("activeLoans"), "12");
    EXPECT_EQ(page->summaryTiles()->valueOf("overdue"), "0");
    EXPECT_EQ(page->memberBox()->field()->placeholderText(), "Optional: scan or search member...");
    EXPECT_EQ(service->bodiesOf("getDeskPreferences").at(0)["tenant"], "local-organization");
}

TEST_F(CirculationManagerPageTest, TheRecordViewsShowThePlainHeaderWithoutTheDeskMode) {
    service->storedDeskPreferences = Json{{"mode", "return"}};
    open("exceptions");
    EXPECT_EQ(page->currentView(), "exceptions");
    EXPECT_FALSE(page->header()->isVisibleTo(page.get()));
    ASSERT_TRUE(page->recordsHeader()->isVisibleTo(page.get()));
    EXPECT_NE(page->recordsHeader()->normalHeader(), nullptr);
    EXPECT_EQ(page->recordsHeader()->scanDeskHeader(), nullptr);

    // The desk keeps its mode and its scan-desk header.
    page->showView("desk");
    EXPECT_TRUE(page->header()->isVisibleTo(page.get()));
    EXPECT_FALSE(page->recordsHeader()->isVisibleTo(page.get()));
    EXPECT_EQ(page->deskMode(), "return");
}

TEST_F(CirculationManagerPageTest, TheDeskFollowsTheInterfaceLanguage) {
    open();
    LocalizationScope::setLanguage("ar");
    processEventsFor(20);
    EXPECT_EQ(page->memberBox()->field()->placeholderText(), QString::fromUtf8("امسح العضو أو ابحث عنه..."));
    auto* tile = page->summaryTiles()->findChild<QWidget*>(QStringLiteral("desk-summary-lostItems"));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->findChildren<QLabel*>().front()->text(), QString::fromUtf8("المواد المفقودة"));
}

TEST_F(CirculationManagerPageTest, AScannerBurstEndsWithTheLastCardSelected) {
    directory = {deskCard("30001", "First"), deskCard("30002", "Second"), deskCard("30003", "Third")};
    // Each answer takes longer than the gap between two scans, so the older lookups are still
    // running when the newer ones start.
    service->lookupDelay = std::chrono::milliseconds(120);
    open();
    QLineEdit* field = page->memberBox()->field();
    for (const char* card : {"30001", "30002", "30003"}) {
        scan(field, QString::fromLatin1(card));
        processEventsFor(50);
    }
    ASSERT_TRUE(processEventsUntil([&] {
        return page->selectedMember() && (*page->selectedMember())["memberId"] == "m-30003" &&
               service->bodiesOf("lookupMembers").size() == 3;
    }));
    processEventsFor(150);
    EXPECT_EQ((*page->selectedMember())["memberId"], "m-30003");
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(sounds->clicks, 1);
    EXPECT_TRUE(page->itemBox()->field()->hasFocus() || !QApplication::focusWidget());
}

TEST_F(CirculationManagerPageTest, TwoContainedMatchesOpenTheSelectionWhichWrapsWithTheArrowKeys) {
    directory = {deskCard("41001", "Ayesha"), deskCard("51001", "Babar")};
    open();
    scan(page->memberBox()->field(), "1001");
    auto* dialog = openSelection();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->table()->rowCount(), 2);
    QTest::keyClick(dialog->table(), Qt::Key_Up);
    EXPECT_EQ(dialog->highlighted(), 1);
    QTest::keyClick(dialog->table(), Qt::Key_Down);
    EXPECT_EQ(dialog->highlighted(), 0);
    QTest::keyClick(dialog->table(), Qt::Key_Up);
    QTest::keyClick(dialog->table(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return page->selectedMember().has_value(); }));
    EXPECT_EQ((*page->selectedMember())["name"], "Babar");

    scan(page->memberBox()->field(), "99999");
    ASSERT_TRUE(processEventsUntil([&] { return !page->memberBox()->message().isEmpty(); }));
    EXPECT_EQ(page->memberBox()->message(), "No members match the current search filters.");
    EXPECT_EQ(sounds->alerts, 1);
}

TEST_F(CirculationManagerPageTest, AnExpiredMemberIsRenewedFromTheDeskAndTheCardShowsTheNewExpiry) {
    directory = {deskCard("60001", "Expired Reader", "2020-01-31")};
    memberService->onRenew = [](const std::string& id) {
        Member renewed;
        renewed.id = id;
        renewed.fullName = "Expired Reader";
        renewed.status = "active";
        renewed.membershipExpiryDate = "2099-01-31";
        return renewed;
    };
    open();
    scan(page->memberBox()->field(), "60001");
    ASSERT_TRUE(processEventsUntil([&] { return page->renewalDialog() && page->renewalDialog()->isVisible(); }));
    page->renewalDialog()->renewButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !page->renewalDialog(); }));
    EXPECT_EQ(memberService->renewed, std::vector<std::string>{"id-60001"});
    EXPECT_EQ((*page->selectedMember())["membershipExpiryDate"], "2099-01-31");
    EXPECT_EQ(page->feedbackMessage(), "Membership renewed successfully.");
    EXPECT_FALSE(page->feedbackLabel()->isVisible());
    bool shown = false;
    for (auto* label : page->memberCard()->findChildren<QLabel*>(QStringLiteral("desk-member-fact-value"))) {
        if (label->text() == "31/01/2099") shown = true;
    }
    EXPECT_TRUE(shown);
}

TEST_F(CirculationManagerPageTest, AFailedRenewalKeepsTheDialogOpenWithItsButtonsEnabled) {
    directory = {deskCard("70001", "Planless", "2020-01-31")};
    memberService->onRenew = [](const std::string&) -> Member {
        throw std::runtime_error("This member does not have an active membership plan to renew.");
    };
    open();
    scan(page->memberBox()->field(), "70001");
    ASSERT_TRUE(processEventsUntil([&] { return page->renewalDialog() && page->renewalDialog()->isVisible(); }));
    page->renewalDialog()->renewButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->feedbackIsError(); }));
    EXPECT_EQ(page->feedbackMessage(), "This member does not have an active membership plan to renew.");
    ASSERT_NE(page->renewalDialog(), nullptr);
    EXPECT_TRUE(page->renewalDialog()->renewButton()->isEnabled());
    EXPECT_TRUE(page->feedbackLabel()->isVisible());
}

TEST_F(CirculationManagerPageTest, SettingsApplyAtOnceAndSaveOneRecordAtATime) {
    // Shared with the save worker, which may still run when the test body has ended.
    auto running = std::make_shared<std::atomic<int>>(0);
    auto overlapped = std::make_shared<std::atomic<int>>(0);
    service->onSaveDeskPreferences = [running, overlapped](const Json&) {
        if (++*running > 1) ++*overlapped;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        --*running;
    };
    open();
    page->showCirculationSettings("itemScan");
    DeskSettingsDialog* dialog = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (dialog = page->findChild<DeskSettingsDialog*>()) != nullptr; }));
    EXPECT_EQ(dialog->tabs()->count(), 3);
    dialog->chip("exactScan")->click();
    dialog->chip("searchItemByTitle")->click();
    dialog->chip("searchItemByTitle")->click();
    EXPECT_TRUE(page->preferences().isOn("exactScan"));
    ASSERT_TRUE(processEventsUntil([&] {
        const auto saves = service->bodiesOf("saveDeskPreferences");
        return saves.size() == 2 && saves.back()["record"]["searchItemByTitle"] == true;
    }));
    EXPECT_EQ(overlapped->load(), 0);
    EXPECT_EQ(service->bodiesOf("saveDeskPreferences").back()["record"].size(), 98U);
    dialog->close();

    page->showCirculationSettings("memberScan");
    ASSERT_TRUE(processEventsUntil([&] {
        dialog = page->findChild<DeskSettingsDialog*>();
        return dialog && dialog->chip("exactScan");
    }));
    EXPECT_TRUE(dialog->chip("exactScan")->isChecked());
    dialog->findChild<QPushButton*>(QStringLiteral("desk-settings-reset"))->click();
    EXPECT_FALSE(dialog->chip("exactScan")->isChecked());
    EXPECT_FALSE(page->preferences().isOn("exactScan"));
}

TEST_F(CirculationManagerPageTest, TheCardFollowsTheDisplaySwitches) {
    Json member = deskCard("80001", "Loans Reader");
    member["activeLoansList"] = Json::array({Json{{"accessionNumber", "A-1"}, {"title", "Dune"}},
                                             Json{{"accessionNumber", "A-2"}, {"title", "Emma"}},
                                             Json{{"accessionNumber", "A-3"}, {"title", "Ulysses"}}});
    member["activeReservationItems"] = Json::array({Json{{"title", "Kim"}, {"status", "queued"}}});
    directory = {member};
    open();
    scan(page->memberBox()->field(), "80001");
    ASSERT_TRUE(processEventsUntil([&] { return page->selectedMember().has_value(); }));
    QTabWidget* tabs = page->memberCard()->tabs();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(1), "Current Loans (3)");
    EXPECT_EQ(tabs->tabText(2), "Reservations (1)");
    EXPECT_NE(page->memberCard()->findChild<QWidget*>(QStringLiteral("desk-tile-amount-due")), nullptr);
    page->updateSetting("showCharges", false);
    page->updateSetting("showCurrentLoans", false);
    EXPECT_EQ(page->memberCard()->findChild<QWidget*>(QStringLiteral("desk-tile-amount-due")), nullptr);
    EXPECT_NE(page->memberCard()->findChild<QLabel*>(QStringLiteral("desk-member-loans-hidden")), nullptr);
    page->memberCard()->findChild<QToolButton*>(QStringLiteral("desk-member-clear"))->click();
    EXPECT_FALSE(page->selectedMember().has_value());
    EXPECT_EQ(page->memberCard()->tabs(), nullptr);
}

TEST_F(CirculationManagerPageTest, InRenewModeTheMembersLoansAreQueuedAndAskedForRenewal) {
    Json member = deskCard("95001", "Renewing Reader");
    member["activeLoanItems"] = Json::array({Json{{"id", "t1"}, {"copyId", "c1"}}, Json{{"id", "t2"}, {"copyId", "c2"}}});
    directory = {member};
    service->storedDeskPreferences = Json{{"mode", "renew"}};
    service->onPreviewPolicy = [](const Json& body) {
        EXPECT_EQ(body["action"], "renew");
        return Json{{"items", Json::array({Json{{"copyId", "c1"}, {"allowed", true}, {"dueAt", "2026-05-01"}}})}};
    };
    open();
    scan(page->memberBox()->field(), "95001");
    ASSERT_TRUE(processEventsUntil([&] { return page->renewEligibility().has_value(); }));
    ASSERT_EQ(page->deskQueue().size(), 2U);
    EXPECT_EQ(page->deskQueue()[0]["renewAllowed"], true);
    EXPECT_EQ(page->deskQueue()[0]["returnDate"], "2026-05-01");
    EXPECT_EQ(page->deskQueue()[1]["renewReason"], "Blocked");
    page->changeDeskMode("issue");
    EXPECT_TRUE(page->deskQueue().empty());
    EXPECT_FALSE(page->renewEligibility().has_value());
}

TEST_F(CirculationManagerPageTest, TheCameraScannerPutsTheTrimmedCodeInTheBoxAndRunsItsLookup) {
    directory = {deskCard("90001", "Camera Reader")};
    cameras->script.picture = deskPngPicture();
    decoder->text = "  90001 \n";
    open();
    page->memberBox()->cameraButton()->click();
    DeskCodeScannerDialog* dialog = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (dialog = page->findChild<DeskCodeScannerDialog*>()) && !dialog->busy(); }));
    EXPECT_EQ(cameras->lastPreset, CameraResolutionPreset::High);
    dialog->scanButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->selectedMember().has_value(); }));
    EXPECT_EQ(decoder->lastWidth.load(), 8);
    EXPECT_EQ(service->bodiesOf("lookupMembers").at(0)["query"], "90001");
    EXPECT_EQ(cameras->disposeCalls, 1);
}

TEST_F(CirculationManagerPageTest, TheCameraScannerReportsMissingCamerasAndCodesAndCancelChangesNothing) {
    cameras->script.cameras.clear();
    open();
    page->itemBox()->cameraButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->feedbackIsError(); }));
    EXPECT_EQ(page->feedbackMessage(), "No camera is available on this device.");

    cameras->script = {};
    cameras->script.picture = deskPngPicture();
    page->itemBox()->field()->setText(QStringLiteral("typed"));
    page->itemBox()->cameraButton()->click();
    DeskCodeScannerDialog* dialog = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (dialog = page->findChild<DeskCodeScannerDialog*>()) && !dialog->busy(); }));
    dialog->scanButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->busy(); }));
    EXPECT_EQ(dialog->error(), "No barcode or QR code was detected. Hold the code steady and try again.");
    EXPECT_TRUE(dialog->scanButton()->isEnabled());
    dialog->cancelButton()->click();
    processEventsFor(50);
    EXPECT_EQ(page->itemBox()->field()->text(), "typed");
    EXPECT_TRUE(service->bodiesOf("lookupCopies").empty());
}

// The policy panel's lines as "label | reason | colour".
std::vector<std::string> policyPanelLines(DeskPolicyPreviewPanel* panel) {
    const auto names = panel->findChildren<QLabel*>(QStringLiteral("desk-policy-preview-item"));
    const auto reasons = panel->findChildren<QLabel*>(QStringLiteral("desk-policy-preview-reason"));
    std::vector<std::string> lines;
    for (qsizetype i = 0; i < names.size() && i < reasons.size(); ++i) {
        const QString style = reasons[i]->styleSheet();
        const std::string colour = style.contains(QStringLiteral("#D32F2F")) ? "red"
                                   : style.contains(QStringLiteral("#EF6C00")) ? "orange" : "?";
        lines.push_back(names[i]->text().toStdString() + " | " + reasons[i]->text().toStdString() + " | " + colour);
    }
    return lines;
}

TEST_F(CirculationManagerPageTest, AnArabicDeskReadsTheStoresRenewalRefusalsInArabic) {
    Json member = deskCard("97001", "Fined Reader");
    member["activeLoanItems"] = Json::array({
        Json{{"id", "t1"}, {"copyId", "c1"}, {"title", "Dune"}},
        Json{{"id", "t2"}, {"copyId", "c2"}, {"title", "Emma"}},
    });
    directory = {member};
    service->storedDeskPreferences = Json{{"mode", "renew"}};
    service->onPreviewPolicy = [](const Json&) {
        return Json{{"items", Json::array({
            // A coded refusal, and a known sentence that came without its code.
            Json{{"copyId", "c1"},
                 {"allowed", false},
                 {"warnings", Json::array({"Bad state: Resolve the outstanding overdue fine before renewing this item."})},
                 {"warningCodes", Json::array({"renewal_fine_unresolved"})}},
            Json{{"copyId", "c2"},
                 {"allowed", true},
                 {"warnings", Json::array({"Reading-room use only. This item must be returned today."})}},
        })}};
    };
    LocalizationScope::setLanguage("ar");
    open();
    scan(page->memberBox()->field(), "97001");
    ASSERT_TRUE(processEventsUntil([&] { return page->renewEligibility().has_value(); }));
    EXPECT_EQ(policyPanelLines(page->policyPreviewPanel()),
              (std::vector<std::string>{
                  "Dune | قم بتسوية غرامة التأخير المستحقة قبل تجديد هذه المادة. | red",
                  "Emma | للاستخدام في قاعة المطالعة فقط. يجب إرجاع هذه المادة اليوم. | orange",
              }));
    LocalizationScope::setLanguage("en");
    processEventsFor(20);
    EXPECT_EQ(policyPanelLines(page->policyPreviewPanel()).at(0),
              "Dune | Bad state: Resolve the outstanding overdue fine before renewing this item. | red");
}

TEST_F(CirculationManagerPageTest, InRenewModeThePolicyPanelListsTheLoansThatNeedALook) {
    Json member = deskCard("96001", "Policy Reader");
    member["activeLoanItems"] = Json::array({
        Json{{"id", "t1"}, {"copyId", "c1"}, {"title", "Dune"}},
        Json{{"id", "t2"}, {"copyId", "c2"}, {"title", "Emma"}},
        Json{{"id", "t3"}, {"copyId", "c3"}, {"accessionNumber", "ACC-3"}},
        Json{{"id", "t4"}, {"copyId", "c4"}, {"title", "Kim"}},
        Json{{"id", "t5"}, {"copyId", "c5"}, {"title", " null "}},
    });
    directory = {member};
    service->storedDeskPreferences = Json{{"mode", "renew"}};
    service->onPreviewPolicy = [](const Json&) {
        return Json{{"items", Json::array({
            Json{{"copyId", "c1"}, {"allowed", true}, {"warnings", Json::array()}},
            Json{{"copyId", "c2"}, {"allowed", false}, {"warnings", Json::array({"Renewal limit reached", "  "})}},
            // Needs an approval the desk cannot give while renewing: blocked, with no reason of its own.
            Json{{"copyId", "c3"}, {"allowed", false}, {"specialApprovalRequired", true}},
            Json{{"copyId", "c4"}, {"allowed", true}, {"warnings", Json::array({"Due on a holiday"})}},
            Json{{"copyId", "c5"}, {"allowed", false}, {"matchedExceptionRule", "Exam hold"}},
        })}};
    };
    open();
    DeskPolicyPreviewPanel* panel = page->policyPreviewPanel();
    EXPECT_FALSE(panel->isVisible());
    scan(page->memberBox()->field(), "96001");
    ASSERT_TRUE(processEventsUntil([&] { return page->renewEligibility().has_value(); }));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(policyPanelLines(panel), (std::vector<std::string>{
                                           "Emma | Renewal limit reached | red",
                                           "ACC-3 | Blocked by circulation rules | red",
                                           "Kim | Due on a holiday | orange",
                                           "Item | Exam hold | red",
                                       }));

    LocalizationScope::setLanguage("ar");
    page->setLayoutDirection(Qt::RightToLeft);
    processEventsFor(20);
    EXPECT_EQ(policyPanelLines(panel).at(1), "ACC-3 | محظور بموجب قواعد الإعارة | red");
    // An English warning on a right-to-left desk still stands at the end side (the left).
    const auto reasons = panel->findChildren<QLabel*>(QStringLiteral("desk-policy-preview-reason"));
    ASSERT_FALSE(reasons.isEmpty());
    EXPECT_TRUE(reasons.front()->alignment().testFlag(Qt::AlignLeft));
    EXPECT_TRUE(reasons.front()->alignment().testFlag(Qt::AlignAbsolute));
    page->setLayoutDirection(Qt::LeftToRight);
    LocalizationScope::setLanguage("en");
    processEventsFor(20);

    // Removing a loan drops the policy answer, and with it the panel.
    page->removeQueueEntry(0);
    processEventsFor(20);
    EXPECT_FALSE(page->renewEligibility().has_value());
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(CirculationManagerPageTest, AnIssueRefusalStaysUnderTheItemBoxWithoutThePolicyPanel) {
    directory = {deskCard("97001", "Issue Reader")};
    service->onLookupCopies = [](const std::string&) {
        return std::vector<Json>{Json{{"copyId", "c-9"}, {"accessionNumber", "ACC-9"}, {"title", "Emma"},
                                      {"catalogId", "cat-emma"}, {"status", "available"}}};
    };
    service->onPreviewPolicy = [](const Json&) {
        return Json{{"items", Json::array({Json{{"copyId", "c-9"}, {"allowed", false}, {"warnings", Json::array({"Fines unpaid"})}}})}};
    };
    open();
    scan(page->memberBox()->field(), "97001");
    ASSERT_TRUE(processEventsUntil([&] { return page->selectedMember().has_value(); }));
    scan(page->itemBox()->field(), "ACC-9");
    ASSERT_TRUE(processEventsUntil([&] { return !page->itemBox()->message().isEmpty(); }));
    EXPECT_EQ(page->itemBox()->message(), "Fines unpaid");
    EXPECT_TRUE(page->deskQueue().empty());
    EXPECT_FALSE(page->policyPreviewPanel()->isVisible());
}

TEST_F(CirculationManagerPageTest, TheItemCameraButtonSitsInTheFieldAndItsCodeIsAdmittedOnce) {
    directory = {deskCard("91001", "Camera Borrower")};
    service->onLookupCopies = [](const std::string& query) {
        std::vector<Json> rows;
        if (query == "ACC-7") {
            rows.push_back(Json{{"copyId", "c-7"}, {"accessionNumber", "ACC-7"}, {"title", "Dune"},
                                {"catalogId", "cat-dune"}, {"status", "available"}});
        }
        return rows;
    };
    service->onPreviewPolicy = [](const Json& body) {
        return Json{{"items", Json::array({Json{{"copyId", body["copyIds"][0]}, {"allowed", true}, {"dueAt", "2027-02-01"}}})}};
    };
    cameras->script.picture = deskPngPicture();
    decoder->text = " ACC-7\t";
    open();
    page->updateSetting("globalIgnoreDuplicateScans", false);
    scan(page->memberBox()->field(), "91001");
    ASSERT_TRUE(processEventsUntil([&] { return page->selectedMember().has_value(); }));

    QToolButton* camera = page->itemBox()->cameraButton();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->parentWidget(), page->itemBox()->field());
    EXPECT_EQ(camera->toolTip(), "Scan barcode or QR code with camera");
    camera->click();
    DeskCodeScannerDialog* dialog = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (dialog = page->findChild<DeskCodeScannerDialog*>()) && !dialog->busy(); }));
    dialog->scanButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return page->deskQueue().size() == 1 && !page->admitting(); }));
    processEventsFor(100);
    ASSERT_EQ(page->deskQueue().size(), 1U);
    EXPECT_EQ(page->deskQueue()[0]["copyId"], "c-7");
    EXPECT_EQ(page->deskQueue()[0]["returnDate"], "2027-02-01");
    EXPECT_EQ(service->bodiesOf("lookupCopies").size(), 1U);
    EXPECT_EQ(service->bodiesOf("previewPolicy").size(), 1U);
    EXPECT_TRUE(page->itemBox()->message().isEmpty());
}

TEST_F(CirculationManagerPageTest, TheReservationsTableScrollsSidewaysUnderItsKey) {
    Json member = deskCard("82001", "Reserving Reader");
    member["activeReservationItems"] = Json::array(
        {Json{{"title", "Kim"}, {"accessionNumber", "R-1"}, {"status", "queued"}, {"reservationDate", "2026-03-01T10:00:00Z"}},
         Json{{"title", "Middlemarch"}, {"barcode", "R-2"}, {"status", "Ready_For_Pickup"},
              {"pickupExpiresAt", "2026-03-09T10:00:00Z"}}});
    directory = {member};
    open();
    page->resize(1000, 900);
    scan(page->memberBox()->field(), "82001");
    ASSERT_TRUE(processEventsUntil([&] { return page->memberCard()->tabs() != nullptr; }));
    page->memberCard()->tabs()->setCurrentIndex(2);
    auto* area = page->memberCard()->findChild<QTableWidget*>(QStringLiteral("scan-desk-reservations-horizontal-scroll"));
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return area->isVisible() && area->horizontalScrollBar()->maximum() > 0; }));
    EXPECT_EQ(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_LE(area->maximumHeight(), 154);
    int spanned = 0;
    for (int c = 0; c < area->columnCount(); ++c) spanned += area->columnWidth(c);
    EXPECT_GE(spanned, 900);
    EXPECT_EQ(area->item(0, 5)->text(), "-");
    EXPECT_EQ(area->item(1, 3)->text(), "ready_for_pickup");
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    EXPECT_GT(area->horizontalScrollBar()->value(), 0);
    EXPECT_GT(area->horizontalHeader()->offset(), 0);

    // A left-button drag (mouse, trackpad, stylus) feeds the content's panning; dragging it
    // leftwards brings the later columns in. The drag is fed with its own clock, so a busy
    // machine cannot turn it into a slow press.
    area->horizontalScrollBar()->setValue(0);
    QWidget* surface = area->viewport();
    ASSERT_TRUE(QScroller::hasScroller(surface));
    EXPECT_NE(QScroller::grabbedGesture(surface), Qt::GestureType{});
    QScroller* scroller = QScroller::scroller(surface);
    QPointF at(surface->width() - 20, surface->height() / 2.0);
    qint64 clock = 0;
    scroller->handleInput(QScroller::InputPress, at, clock);
    for (int step = 0; step < 12; ++step) {
        at.rx() -= 20;
        scroller->handleInput(QScroller::InputMove, at, clock += 15);
    }
    scroller->handleInput(QScroller::InputRelease, at, clock += 15);
    EXPECT_TRUE(processEventsUntil([&] { return area->horizontalScrollBar()->value() > 0; }));
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

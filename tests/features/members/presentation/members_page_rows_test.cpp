#include "features/members/presentation/members_page.h"

#include <QPointer>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

#include "core/config/app_config.h"
#include "core/services/interfaces/library_card_service.h"
#include "features/members/domain/member_row_actions.h"
#include "features/members/fake_member_service.h"
#include "support/app_config_fakes.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

// Records the card lists created; nothing else is used by the members page.
class RecordingCardService final : public LibraryCardService {
public:
    Json createCardList(const std::string& tenantId, const std::string& name, const std::string&,
                        const std::vector<std::string>& memberIds, const std::string&) override {
        lists.push_back({tenantId, name, memberIds});
        return Json{{"id", "list-1"}, {"name", name}};
    }
    struct Created {
        std::string tenantId;
        std::string name;
        std::vector<std::string> memberIds;
    };
    std::vector<Created> lists;

    Json archiveTemplate(const std::string&) override { return {}; }
    void deleteCardList(const std::string&, bool, const std::string&) override {}
    void deletePrinterCalibrationProfile(const std::string&) override {}
    Json getCardListDetail(const std::string&, bool, const std::string&) override { return {}; }
    std::vector<Json> getCardLists(const std::string&, bool, const std::string&) override { return {}; }
    std::vector<Json> getPrinterCalibrationProfiles(const std::string&, const std::string&) override { return {}; }
    Json getSettings(const std::string&) override { return {}; }
    std::vector<Json> getTemplates(const std::string&) override { return {}; }
    Json refreshPreviewSampleData(const std::vector<std::string>&, const std::string&) override { return {}; }
    Json savePrinterCalibrationProfile(const Json&, const std::string&, const std::string&) override { return {}; }
    Json saveSettings(const Json&, const std::string&) override { return {}; }
    Json saveTemplate(const Json&, const std::optional<std::string>&, const std::string&) override { return {}; }
    Json setDefaultTemplate(const std::string&, const std::string&) override { return {}; }
};

class MembersPageRowsTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setSessionUser({.userId = "7", .name = "Staff", .role = "admin", .permissions = {}});
        library->tenants = {Tenant{"local-organization", "School", std::nullopt}};
        service = std::make_shared<testing::FakeMemberService>(3);
        MembershipPlan plan;
        plan.id = "p";
        plan.name = "Yearly";
        MembershipRuleGroup group;
        MembershipRule fee;
        fee.ruleKey = "renewal_fee";
        fee.value = "25";
        group.rules.push_back(fee);
        plan.ruleGroups.push_back(group);
        service->plans.push_back(plan);
        Library main;
        main.id = "lib-1";
        main.name = "Main";
        service->libraries.push_back(main);
        service->editMember("m1", [](Member& member) {
            member.membershipPlanId = "p";
            member.libraryIds = {"lib-1"};
        });
    }
    void TearDown() override {
        delete page.data();
        config.reset();
        UiStateFixture::TearDown();
    }
    void open() {
        MembersPageServices services;
        services.members = [this] { return service; };
        services.library = [this] { return library; };
        services.libraryCards = [this] { return cards; };
        services.askCardList = [this](QWidget*, long long count, const QString& name) {
            cardListCount = count;
            suggestedCardListName = name;
            return std::optional<std::pair<QString, QString>>(std::pair{QStringLiteral("Class 5"), QString()});
        };
        services.confirmDelete = [this](QWidget*, const TypedConfirmationTexts& texts) {
            deleteTexts = texts;
            return confirm;
        };
        services.confirmRenewal = [this](QWidget*, const MemberRenewalOffer& offer) {
            renewalOffer = offer;
            return renewalAnswer;
        };
        page = new MembersPage(*config, [] {}, services);
        page->resize(1200, 800);
        page->show();
        settle();
    }
    void settle() {
        EXPECT_TRUE(processEventsUntil([this] { return !page->isReloading(); }));
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(50);
        EXPECT_TRUE(processEventsUntil([this] { return !page->isReloading(); }));
    }
    const Member& member(const std::string& id) {
        for (const auto& shown : page->members()) {
            if (shown.id == id) return shown;
        }
        throw std::runtime_error("not shown");
    }

    testing::IsolatedDataFolder folder;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<testing::StubLibraryService> library = std::make_shared<testing::StubLibraryService>();
    std::shared_ptr<testing::FakeMemberService> service;
    QPointer<MembersPage> page;
    std::shared_ptr<RecordingCardService> cards = std::make_shared<RecordingCardService>();
    long long cardListCount = 0;
    QString suggestedCardListName;
    bool confirm = true;
    TypedConfirmationTexts deleteTexts;
    std::optional<MemberRenewalOffer> renewalOffer;
    std::optional<MemberRenewalAnswer> renewalAnswer;
};

}  // namespace

TEST_F(MembersPageRowsTest, DeleteIsConfirmedByTheStoredCardNumberAndAFailureKeepsTheRow) {
    open();
    service->failure = "Member not found.";
    page->deleteMember(member("m2"));
    settle();
    EXPECT_EQ(deleteTexts.confirmationText, "C2");
    EXPECT_TRUE(page->bannerIsError());
    EXPECT_EQ(page->bannerText(), "Member not found.");
    EXPECT_FALSE(page->isBusy("m2"));
    EXPECT_EQ(page->members().size(), 3u);

    service->failure.clear();
    page->deleteMember(member("m2"));
    settle();
    EXPECT_EQ(service->deleted, std::vector<std::string>{"m2"});
    EXPECT_EQ(page->bannerText(), "Member deleted successfully.");

    confirm = false;
    page->deleteMember(member("m3"));
    settle();
    EXPECT_EQ(service->deleted.size(), 1u) << "a cancelled confirmation sends nothing";
}

TEST_F(MembersPageRowsTest, RenewalWithAndWithoutTheFee) {
    open();
    renewalAnswer = MemberRenewalAnswer{};
    page->renewMember(member("m1"));
    settle();
    ASSERT_TRUE(renewalOffer);
    EXPECT_TRUE(renewalOffer->mayCollect);
    EXPECT_EQ(renewalOffer->fee.minor, 2500);
    EXPECT_EQ(renewalOffer->defaultLibrary, "lib-1");
    ASSERT_EQ(service->renewals.size(), 1u);
    EXPECT_FALSE(service->renewals.back().second) << "no fee: no financial collection";
    EXPECT_EQ(page->bannerText(), "Membership renewed successfully.");
    EXPECT_EQ(member("m1").membershipExpiryDate, "2027-12-31");

    renewalAnswer = confirmMemberRenewal({.collectFee = true, .libraryId = "lib-1"}, "2026-03-05");
    page->renewMember(member("m1"));
    settle();
    ASSERT_EQ(service->renewals.size(), 2u);
    const auto& collection = service->renewals.back().second;
    ASSERT_TRUE(collection);
    EXPECT_EQ((*collection)["library_id"], "lib-1");
    EXPECT_EQ((*collection)["method"], "cash");
    EXPECT_EQ(page->bannerText(), "Payment recorded in Rorazaza Raruvod. Document: PS-R2");

    renewalAnswer.reset();
    page->renewMember(member("m1"));
    settle();
    EXPECT_EQ(service->renewals.size(), 2u) << "a dismissed dialog renews nothing";
}

TEST_F(MembersPageRowsTest, TheStatusSwitchReplacesTheRowInPlace) {
    open();
    page->changeMemberStatus(member("m3"));
    settle();
    EXPECT_EQ(member("m3").status, "inactive");
    EXPECT_EQ(page->bannerText(), "Member status updated.");
    EXPECT_FALSE(page->isBusy("m3"));
    ASSERT_TRUE(page->rowMenu(0));
}

TEST_F(MembersPageRowsTest, ACardListHoldsExactlyTheSelectedMembers) {
    open();
    page->toggleMember("m1");
    page->toggleMember("m3");
    page->openCreateCardList();
    settle();
    // The list is made on a worker of its own; its answer reaches the page when it reaches it.
    EXPECT_TRUE(processEventsUntil([this] { return !page->bannerText().isEmpty(); }));
    EXPECT_EQ(cardListCount, 2);
    EXPECT_TRUE(suggestedCardListName.startsWith("Card List - "));
    ASSERT_EQ(cards->lists.size(), 1u);
    EXPECT_EQ(cards->lists.front().memberIds, (std::vector<std::string>{"m1", "m3"}));
    EXPECT_EQ(page->bannerText(), "Class 5 created successfully.");
    EXPECT_TRUE(page->selection().isEmpty());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

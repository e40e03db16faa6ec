#include "features/members/presentation/members_page.h"

#include <QListWidget>
#include <QTextDocumentFragment>
#include <QPointer>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

#include "core/config/app_config.h"
#include "features/members/domain/member_row_actions.h"
#include "core/widgets/table_action_popup.h"
#include "features/members/fake_member_service.h"
#include "features/members/presentation/member_card_views.h"
#include "features/members/presentation/member_name_label.h"
#include "features/members/presentation/member_row_menu_button.h"
#include "support/app_config_fakes.h"
#include "support/fake_library_card_service.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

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
    void open(int width = 1200) {
        delete page.data();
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
        services.cardListCreated = cardListCreated;
        page = new MembersPage(*config, [] {}, services);
        page->resize(width, 800);
        page->show();
        settle();
    }
    // The grid's tile, or (narrow table view) the compact list's card, of a row.
    QWidget* card(int row, bool grid) {
        page->saveViewMode(grid ? "grid" : "table");
        testing::processEventsFor(20);
        return grid ? static_cast<QWidget*>(page->gridTile(row)) : static_cast<QWidget*>(page->listCard(row));
    }
    static MemberRowMenuButton* menuOf(QWidget* shown) {
        if (auto* tile = qobject_cast<MemberGridTile*>(shown)) return tile->menuButton();
        return qobject_cast<MemberListCard*>(shown)->menuButton();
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
    std::shared_ptr<testing::FakeLibraryCardService> cards = std::make_shared<testing::FakeLibraryCardService>();
    long long cardListCount = 0;
    std::function<void(const std::string&, const QString&)> cardListCreated;
    QString suggestedCardListName;
    bool confirm = true;
    TypedConfirmationTexts deleteTexts;
    std::optional<MemberRenewalOffer> renewalOffer;
    std::optional<MemberRenewalAnswer> renewalAnswer;
};

// Labels with their state, for comparing one menu with another.
QStringList menuEntries(const TableActionItems& items) {
    QStringList entries;
    for (const auto& item : presentTableActions(items)) {
        entries << item.label + (item.enabled ? QString() : QStringLiteral(" (off)")) +
                       (item.destructive ? QStringLiteral(" (red)") : QString());
    }
    return entries;
}

}  // namespace

TEST_F(MembersPageRowsTest, CardsAndTilesOfferTheTableRowsActionsUnderTheSamePermissions) {
    struct Case {
        const char* role;
        std::vector<std::string> permissions;
        QStringList expected;
    };
    const Case cases[] = {
        {"librarian", {}, {"Member 360", "Renew Membership", "Reset password to default"}},
        {"librarian",
         {"members.update", "members.activate"},
         {"Member 360", "Edit", "Renew Membership", "Activate", "Reset password to default"}},
        {"admin", {}, {"Member 360", "Edit", "Renew Membership", "Activate", "Reset password to default", "Delete member (red)"}},
    };
    service->editMember("m2", [](Member& member) { member.status = "blocked"; });
    for (const auto& [role, permissions, expected] : cases) {
        config->setSessionUser({.userId = "7", .name = "Staff", .role = role, .permissions = permissions});
        for (const bool grid : {true, false}) {
            open(grid ? 1200 : 500);
            const auto row = page->rowMenu(1);
            ASSERT_TRUE(row);
            ASSERT_EQ(menuEntries(row->items), expected) << role;
            QWidget* shown = card(1, grid);
            ASSERT_NE(shown, nullptr) << grid;
            ASSERT_TRUE(shown->isVisible()) << grid;
            MemberRowMenuButton* button = menuOf(shown);
            ASSERT_NE(button->menu(), nullptr);
            EXPECT_TRUE(button->menu()->isVisible());
            EXPECT_EQ(menuEntries(button->menu()->items()), expected) << role << (grid ? " grid" : " list");
        }
    }
}

TEST_F(MembersPageRowsTest, ACardsMenuOpensFromTheKeyboardAndActsOnItsMember) {
    for (const bool grid : {true, false}) {
        open(grid ? 1200 : 500);
        MemberRowMenuButton* button = menuOf(card(1, grid));
        TableActionMenu* menu = button->menu();
        EXPECT_TRUE(menu->focusPolicy() & Qt::TabFocus);
        EXPECT_EQ(menu->toolTip(), "Member actions");
        EXPECT_EQ(menu->accessibleName(), "Member actions: Member 2");
        menu->setFocus();
        QTest::keyClick(menu, Qt::Key_Space);
        auto* popup = page->window()->findChild<TableActionPopup*>();
        ASSERT_NE(popup, nullptr) << grid;
        ASSERT_FALSE(popup->list()->entries().empty());
        EXPECT_EQ(popup->list()->entries().front()->item().label, "Member 360");
        QTest::keyClick(popup, Qt::Key_Escape);
        delete popup;
    }

    // The tile's Delete deletes its own member; the card's Deactivate switches its own member.
    open(1200);
    for (const auto& item : presentTableActions(menuOf(card(1, true))->menu()->items())) {
        if (item.label == "Delete member") item.onSelected();
    }
    settle();
    EXPECT_EQ(deleteTexts.confirmationText, "C2");
    EXPECT_EQ(service->deleted, std::vector<std::string>{"m2"});

    open(500);
    MemberRowMenuButton* button = menuOf(card(2, false));
    for (const auto& item : presentTableActions(button->menu()->items())) {
        if (item.label == "Deactivate") item.onSelected();
    }
    // While the switch runs a spinner stands in for the card's button.
    EXPECT_TRUE(page->isBusy("m3"));
    EXPECT_TRUE(page->listCard(2)->menuButton()->isBusy());
    EXPECT_EQ(page->listCard(2)->menuButton()->menu(), nullptr);
    settle();
    EXPECT_EQ(member("m3").status, "inactive");
    EXPECT_EQ(member("m1").status, "active");
    ASSERT_NE(card(2, false), nullptr);
    EXPECT_EQ(menuEntries(page->listCard(2)->menuButton()->menu()->items()).at(3), "Activate");
}

TEST_F(MembersPageRowsTest, ALongNameEndsInAnEllipsisWithTheWholeNameInItsTooltip) {
    const QString longName = QStringLiteral("Muhammad Abdullah Al Mamun Chowdhury Bin Rahman Talukder Siddiqui");
    service->editMember("m1", [&](Member& member) { member.fullName = longName.toStdString(); });
    for (const bool grid : {true, false}) {
        open(grid ? 1200 : 500);
        QWidget* shown = card(0, grid);
        ASSERT_NE(shown, nullptr);
        MemberNameLabel* name = grid ? page->gridTile(0)->nameLabel() : page->listCard(0)->nameLabel();
        EXPECT_TRUE(name->isElided()) << grid;
        EXPECT_TRUE(name->text().contains(QChar(0x2026))) << grid;
        EXPECT_TRUE(name->text().startsWith(QStringLiteral("Muhammad"))) << grid;
        EXPECT_LE(name->fontMetrics().horizontalAdvance(QTextDocumentFragment::fromHtml(name->text()).toPlainText()),
                  name->contentsRect().width())
            << grid;
        EXPECT_EQ(name->toolTip(), longName);
        MemberNameLabel* shortName = grid ? page->gridTile(1)->nameLabel() : page->listCard(1)->nameLabel();
        EXPECT_FALSE(shortName->isElided());
        EXPECT_EQ(shortName->text(), "Member 2");
    }
}

TEST(MemberNameLabelTest, AnArabicNameLosesItsEndAndASearchStaysMarked) {
    const QString name = QString::fromUtf8("محمد عبد الله المأمون شودري بن رحمن تالوكدار صديقي الأنصاري");
    MemberNameLabel label(name, QString::fromUtf8("محمد"), QFont());
    label.setLayoutDirection(Qt::RightToLeft);
    label.show();
    label.resize(120, label.height());
    testing::processEventsFor(10);
    ASSERT_TRUE(label.isElided());
    const QString shown = QTextDocumentFragment::fromHtml(label.text()).toPlainText();
    // Cut at the logical end, which an Arabic line draws at the left.
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8("محمد"))) << shown.toStdString();
    // The ellipsis, held to the Arabic name by a right-to-left mark.
    EXPECT_TRUE(shown.endsWith(QString(QChar(0x2026)) + QChar(0x200F))) << shown.toStdString();
    EXPECT_TRUE(label.text().contains(QStringLiteral("background:#fef08a")));
    label.resize(2000, label.height());
    testing::processEventsFor(10);
    EXPECT_FALSE(label.isElided());
    EXPECT_EQ(QTextDocumentFragment::fromHtml(label.text()).toPlainText(), name);
}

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
    ASSERT_EQ(cards->createdLists.size(), 1u);
    EXPECT_EQ(cards->createdLists.front().memberIds, (std::vector<std::string>{"m1", "m3"}));
    EXPECT_EQ(page->bannerText(), "Class 5 created successfully.");
    EXPECT_TRUE(page->selection().isEmpty());
}

// Opened from Library Cards, the page hands the new list back there instead of showing it itself.
TEST_F(MembersPageRowsTest, ACardListMadeForLibraryCardsGoesBackThere) {
    std::vector<std::pair<std::string, QString>> handedBack;
    cardListCreated = [&](const std::string& id, const QString& notice) { handedBack.emplace_back(id, notice); };
    open();
    page->toggleMember("m2");
    page->openCreateCardList();
    ASSERT_TRUE(processEventsUntil([&] { return !handedBack.empty(); }));
    EXPECT_EQ(cardListCount, 1);
    ASSERT_EQ(handedBack.size(), 1u);
    EXPECT_EQ(handedBack[0].first, "list-1");
    EXPECT_EQ(handedBack[0].second, "Class 5 created successfully.");
    EXPECT_TRUE(page->bannerText().isEmpty());
    EXPECT_TRUE(page->selection().isEmpty());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

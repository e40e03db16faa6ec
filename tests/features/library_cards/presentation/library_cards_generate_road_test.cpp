#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/printing/library_card/card_sheet_layout.h"
#include "core/printing/pdf_page_images.h"
#include "core/printing/pdf_test_support.h"
#include "core/printing/recording_document_printer.h"
#include "core/services/backend/unavailable_dashboard_calendar_notification_services.h"
#include "core/services/barcode_decoder.h"
#include "core/services/barcode_encoder.h"
#include "core/services/implementations/sqlite/sqlite_library_card_service.h"
#include "core/services/implementations/sqlite/sqlite_library_service.h"
#include "core/services/implementations/sqlite/sqlite_member_service.h"
#include "core/theme/app_fonts.h"
#include "core/utils/background_executor.h"
#include "features/library_cards/domain/card_print_presets.h"
#include "features/library_cards/presentation/card_generate_dialog.h"
#include "features/library_cards/presentation/library_cards_generate_tab.h"
#include "features/library_cards/presentation/library_cards_page.h"
#include "features/members/presentation/members_page.h"
#include "support/app_config_fakes.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

// A school's term-start road over the real local store: three members put on a card list on the
// members page, the list ticked on Library Cards and "Horizontal ID Card" generated as a PDF
// whose printed cards scan back to the three card numbers.
class LibraryCardsGenerateRoad : public testing::MemberStoreTest {
protected:
    void SetUp() override {
        AppFonts::ensureRegistered();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setTenantId(std::string(kOrg));
        config->setActiveLibraryId(std::string("lib-1"));
        SessionUserUpdate user;
        user.userId = "admin-uuid";
        user.role = "admin";
        user.email = "admin@example.org";
        config->setSessionUser(user);
    }
    void TearDown() override {
        membersPage.reset();
        cardsPage.reset();
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(20);
        config.reset();
    }

    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    testing::TemporaryDirectory output;
    std::shared_ptr<SqliteLibraryService> library = std::make_shared<SqliteLibraryService>(store());
    std::shared_ptr<SqliteMemberService> members = std::make_shared<SqliteMemberService>(
        store(), std::make_shared<UnavailableNotificationManagementService>(), std::make_shared<ManualBackgroundExecutor>());
    std::shared_ptr<SqliteLibraryCardService> cards = std::make_shared<SqliteLibraryCardService>(store());
    std::unique_ptr<MembersPage> membersPage;
    std::unique_ptr<LibraryCardsPage> cardsPage;
};

}  // namespace

TEST_F(LibraryCardsGenerateRoad, AListOfThreeMembersPrintsThreeCardsThatScan) {
    const std::vector<std::string> numbers = {"LC-100201", "LC-100202", "LC-100203"};
    create(memberPayload("Nadia Islam", "nadia@example.org", numbers[0]));
    create(memberPayload("Rafiq Hasan", "rafiq@example.org", numbers[1]));
    create(memberPayload("Tania Akter", "tania@example.org", numbers[2]));

    // The members page: every member ticked and put on a new card list.
    MembersPageServices memberServices;
    memberServices.members = [this] { return members; };
    memberServices.library = [this] { return library; };
    memberServices.libraryCards = [this] { return cards; };
    memberServices.askCardList = [](QWidget*, long long count, const QString&) {
        EXPECT_EQ(count, 3);
        return std::optional<std::pair<QString, QString>>(std::pair{QStringLiteral("Class 5"), QString()});
    };
    membersPage = std::make_unique<MembersPage>(*config, [] {}, memberServices);
    membersPage->resize(1280, 800);
    membersPage->show();
    ASSERT_TRUE(processEventsUntil([&] { return !membersPage->isReloading() && membersPage->members().size() == 3; }));
    membersPage->selectAllFiltered();
    membersPage->openCreateCardList();
    ASSERT_TRUE(processEventsUntil([&] { return !cards->getCardLists(std::string(kOrg), true, "admin-uuid").empty(); }));
    membersPage.reset();

    // Library Cards: the list ticked, a PDF of "Horizontal ID Card" into the folder.
    LibraryCardsPageServices services;
    services.cards = [this] { return cards; };
    services.printer = std::make_shared<testing::RecordingDocumentPrinter>();
    services.encoder = makeZintBarcodeEncoder();
    services.tenantId = [] { return std::string(kOrg); };
    services.userKey = [this] { return config->currentUserKey(); };
    services.canManageAll = [] { return true; };
    services.dialogs.chooseFolder = [this](QWidget*, const QString&) { return std::optional(output.path()); };
    cardsPage = std::make_unique<LibraryCardsPage>(services);
    cardsPage->resize(1400, 900);
    cardsPage->show();
    ASSERT_TRUE(processEventsUntil([&] { return cardsPage->hasLoaded() && cardsPage->cardLists().size() == 1; }));
    ASSERT_EQ(cardsPage->selectedTemplate()->name, "Horizontal ID Card");
    QTest::mouseClick(cardsPage->generateTab()->table()->viewport(), Qt::LeftButton, {},
                      cardsPage->generateTab()->table()->visualRect(cardsPage->generateTab()->table()->model()->index(0, 1)).center());
    ASSERT_EQ(cardsPage->selectedListIds().size(), 1u);
    ASSERT_TRUE(processEventsUntil([&] { return cardsPage->previewMembers().size() == 3; }));
    QTest::mouseClick(cardsPage->generateTab()->generateButton(), Qt::LeftButton);
    CardGenerateDialog* dialog = cardsPage->generateDialog();
    ASSERT_NE(dialog, nullptr);
    bool ended = false;
    QObject::connect(cardsPage.get(), &LibraryCardsPage::generationEnded, [&](bool ok) { ended = ok; });
    QTest::mouseClick(dialog->outputButton("pdf"), Qt::LeftButton);
    QTest::mouseClick(dialog->startButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return ended; }, 30000));

    std::vector<std::filesystem::path> pdfs;
    for (const auto& entry : std::filesystem::directory_iterator(output.path())) {
        if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
    }
    ASSERT_EQ(pdfs.size(), 1u);
    QFile file(QString::fromStdU16String(pdfs.front().u16string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    const auto pages = testing::rendered(pdf, 300);
    if (!pages) GTEST_SKIP() << "poppler's pdftoppm is not installed";
    ASSERT_EQ(pages->size(), 1u);
    const auto& cardTemplate = *cardsPage->selectedTemplate();
    const QSizeF card = card_printing::cardSizePt(cardTemplate);
    const int sides = cardTemplate.hasBack ? 6 : 3;
    const auto layout = card_printing::layOutCardSheet(cardsPage->printSettings().media,
                                                       std::vector<double>(sides, card.width()), card.height());
    ASSERT_EQ(layout.size(), 1u);
    const auto decoder = makeZxingBarcodeDecoder();
    std::vector<std::string> scanned;
    for (const auto& slot : layout[0].cards) {
        if (cardTemplate.hasBack && slot.unit % 2 == 1) continue;
        scanned.push_back(decoder->decode(testing::crop((*pages)[0], QRectF(slot.x, slot.y, card.width(), card.height()), 300)).value_or("-"));
    }
    std::sort(scanned.begin(), scanned.end());
    EXPECT_EQ(scanned, numbers);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

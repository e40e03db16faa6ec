#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QStackedWidget>

#include <future>

#include "core/printing/recording_document_printer.h"
#include "core/services/barcode_encoder.h"
#include "core/theme/app_fonts.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/snack_bar.h"
#include "features/library_cards/domain/card_starters.h"
#include "features/library_cards/presentation/card_generate_dialog.h"
#include "features/library_cards/presentation/library_cards_generate_tab.h"
#include "features/library_cards/presentation/library_cards_page.h"
#include "features/library_cards/presentation/library_cards_preview_panel.h"
#include "support/fake_library_card_service.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using library_cards::Json;

Json member(const std::string& name, const std::string& number) {
    return {{"name", name}, {"full_name", name}, {"member_id", number}, {"library_card_number", number}, {"barcode", number}};
}

Json cardList(const std::string& id, const std::string& name, int count, const std::string& updated) {
    return {{"id", id}, {"name", name}, {"members_count", count}, {"created_by_name", "Admin"}, {"updated_at", updated}};
}

class LibraryCardsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppFonts::ensureRegistered();
        cards->lists = {cardList("a", "Class Five", 3, "2026-01-02T10:00:00Z"),
                        cardList("b", "class six", 100, "2026-03-01T22:30:00Z"),
                        cardList("c", "Staff", 20, "2026-02-01T10:00:00Z")};
        cards->details["a"] = {{"members", {member("Ana Roy", "M-1"), member("Bina Das", "M-2"), member("Chan Li", "M-3")}}};
        cards->details["b"] = {{"members", Json::array()}, {"data", {{"members", {member("Dev Sen", "M-4")}}}}};
        cards->details["c"] = {{"members", Json::array()}};
    }

    LibraryCardsPageServices services() {
        LibraryCardsPageServices s;
        s.cards = [this] { return cards; };
        s.printer = printer;
        s.encoder = makeZintBarcodeEncoder();
        s.tenantId = [] { return std::string(); };
        s.userKey = [] { return std::string("admin@school"); };
        s.canManageAll = [] { return true; };
        s.timezone = [] { return std::string("Asia/Dhaka"); };
        s.openMembersPage = [this] { ++membersOpened; };
        s.dialogs.confirmDelete = [this](QWidget*, const QString& title, const QString& message) {
            asked.push_back(title + QStringLiteral(" | ") + message);
            return confirmAnswer;
        };
        s.dialogs.chooseFolder = [this](QWidget*, const QString&) -> std::optional<std::filesystem::path> {
            ++folderAsks;
            return folderAnswer;
        };
        return s;
    }

    std::unique_ptr<LibraryCardsPage> openPage() {
        auto page = std::make_unique<LibraryCardsPage>(services());
        page->resize(1400, 900);
        page->show();
        EXPECT_TRUE(testing::processEventsUntil([&] { return page->hasLoaded() && !page->isLoadingPrinters(); }));
        return page;
    }

    static QStringList shownNames(const LibraryCardsPage& page) {
        QStringList names;
        const QTableWidget* table = page.generateTab()->table();
        for (int r = 0; r < table->rowCount(); ++r) names << table->item(r, 1)->text();
        return names;
    }

    std::shared_ptr<testing::FakeLibraryCardService> cards = std::make_shared<testing::FakeLibraryCardService>();
    std::shared_ptr<testing::RecordingDocumentPrinter> printer = std::make_shared<testing::RecordingDocumentPrinter>();
    int membersOpened = 0;
    int folderAsks = 0;
    bool confirmAnswer = true;
    std::optional<std::filesystem::path> folderAnswer;
    QStringList asked;
};

TEST_F(LibraryCardsPageTest, DefaultTemplateAfterTheLoad) {
    const auto starters = library_cards::starterCardTemplates();
    struct Case {
        Json settings;
        std::string selected;
    };
    const std::vector<Case> cases = {
        {Json::object(), "horizontal-id-card"},
        {{{"default_template_id", "   "}}, "horizontal-id-card"},
        {{{"default_template_id", starters[2].id}}, "horizontal-id-card"},  // the selection stays
        {{{"default_template_id", "deleted-template"}}, "horizontal-id-card"},
    };
    for (const auto& c : cases) {
        cards->settings = c.settings;
        auto page = openPage();
        ASSERT_EQ(page->templates().size(), starters.size());
        EXPECT_EQ(page->selectedTemplate()->id, c.selected) << c.settings.dump();
        const std::string wantedDefault = c.settings.value("default_template_id", "") == starters[2].id
                                              ? starters[2].id
                                              : starters.front().id;
        for (const auto& card : page->templates()) EXPECT_EQ(card.isSelectedDefault, card.id == wantedDefault) << card.id;
        EXPECT_EQ(page->generateTab()->templateField()->shownText(), QString::fromStdString(page->selectedTemplate()->name));
    }
}

TEST_F(LibraryCardsPageTest, FailingTemplatesFallBackToTheStartersWithoutANotice) {
    cards->templatesFailure = "Unable to load card templates.";
    QWidget window;
    auto* page = new LibraryCardsPage(services(), &window);
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->hasLoaded(); }));
    EXPECT_EQ(page->templates().size(), library_cards::starterCardTemplates().size());
    EXPECT_EQ(page->cardLists().size(), 3u);
    EXPECT_EQ(SnackBar::current(&window), nullptr);
}

TEST_F(LibraryCardsPageTest, FailingListsApplyNothingAndShowOneNotice) {
    QWidget window;
    auto* page = new LibraryCardsPage(services(), &window);
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->hasLoaded(); }));
    page->toggleList("a");
    cards->listsFailure = "Unable to load card lists.";
    cards->settings = {{"default_template_id", library_cards::starterCardTemplates()[1].id}};
    page->load();
    ASSERT_TRUE(testing::processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(page->cardLists().size(), 3u);
    EXPECT_EQ(page->selectedListIds(), std::vector<std::string>{"a"});
    EXPECT_TRUE(page->templates().front().isSelectedDefault);  // the new settings were not applied
    const SnackBar* notice = SnackBar::current(&window);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("Unable to load members for card generation."));
    EXPECT_FALSE(page->generateTab()->loadingNotice()->isVisibleTo(page));
}

TEST_F(LibraryCardsPageTest, APageClosedDuringItsLoadAppliesNothing) {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    cards->onGetSettings = [&entered, gate](Json&) {
        entered.set_value();
        gate.wait();
    };
    cards->listsFailure.reset();
    QWidget window;
    window.show();
    auto* page = new LibraryCardsPage(services(), &window);
    std::future<void> inside = entered.get_future();
    ASSERT_TRUE(testing::processEventsUntil(
        [&] { return inside.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    delete page;
    cards->listsFailure = "too late";  // nothing may show it either
    release.set_value();
    QThreadPool::globalInstance()->waitForDone();
    testing::processEventsFor(20);
    EXPECT_EQ(SnackBar::current(&window), nullptr);
}

TEST_F(LibraryCardsPageTest, SearchSortAndTheOrganizationsDates) {
    auto page = openPage();
    EXPECT_EQ(shownNames(*page), (QStringList{"class six", "Staff", "Class Five"}));
    // 22:30 UTC is the next morning in Dhaka.
    EXPECT_EQ(page->generateTab()->table()->item(0, 4)->text(), QStringLiteral("2026-03-02"));
    page->generateTab()->searchField()->setText(QStringLiteral("  CLASS "));
    EXPECT_EQ(shownNames(*page), (QStringList{"class six", "Class Five"}));
    EXPECT_EQ(page->generateTab()->countLine()->text(), QStringLiteral("2 member lists found"));
    page->generateTab()->searchField()->clear();

    auto* header = page->generateTab()->table()->horizontalHeader();
    emit header->sectionClicked(4);  // "Last Modified" turns ascending
    EXPECT_EQ(shownNames(*page), (QStringList{"Class Five", "Staff", "class six"}));
    emit header->sectionClicked(2);  // "Total Members" by number
    EXPECT_EQ(shownNames(*page), (QStringList{"Class Five", "Staff", "class six"}));
    emit header->sectionClicked(2);
    EXPECT_EQ(shownNames(*page), (QStringList{"class six", "Staff", "Class Five"}));
    emit header->sectionClicked(0);  // the tick column does not sort
    EXPECT_EQ(page->sort().column, "members_count");

    page->generateTab()->searchField()->setText(QStringLiteral("nothing like it"));
    EXPECT_TRUE(page->generateTab()->emptyNotice()->isVisibleTo(page.get()));
    EXPECT_EQ(page->generateTab()->countLine()->text(), QStringLiteral("0 member lists found"));
}

TEST_F(LibraryCardsPageTest, OnlyTheNewestPreviewMemberLoadApplies) {
    auto page = openPage();
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    cards->onGetDetail = [gate](const std::string& id) {
        if (id == "a") gate.wait();
    };
    page->toggleList("a");
    page->toggleList("a");
    page->toggleList("b");  // lists "b" alone
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->previewMembers().size() == 1; }));
    release.set_value();
    testing::processEventsFor(100);
    ASSERT_EQ(page->previewMembers().size(), 1u);  // members under "data" → "members"
    EXPECT_EQ(page->previewMembers()[0].value("name", ""), "Dev Sen");
    EXPECT_FALSE(page->isLoadingPreviewMembers());
    EXPECT_EQ(page->generateTab()->selectedChip()->text(), QStringLiteral("Selected Lists: 1"));
    EXPECT_EQ(page->generateTab()->totalChip()->text(), QStringLiteral("Total Members: 100"));
}

TEST_F(LibraryCardsPageTest, DeletingATickedListDropsItFromTheSelection) {
    QWidget window;
    auto* page = new LibraryCardsPage(services(), &window);
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->hasLoaded(); }));
    page->toggleList("a");
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->previewMembers().size() == 3; }));

    confirmAnswer = false;
    page->deleteMemberList(cards->lists[0]);
    EXPECT_TRUE(cards->deletedLists.empty());
    confirmAnswer = true;
    page->generateTab()->deleteButton(2)->click();  // "Class Five" is last, newest first
    ASSERT_TRUE(testing::processEventsUntil([&] { return !page->isBusy() && page->cardLists().size() == 2; }));
    EXPECT_EQ(cards->deletedLists, std::vector<std::string>{"a"});
    EXPECT_EQ(asked.back(), QStringLiteral("Delete Card List | Delete Class Five? The saved member list for this card "
                                           "list will be removed."));
    EXPECT_TRUE(page->selectedListIds().empty());
    EXPECT_TRUE(page->previewMembers().empty());
    EXPECT_EQ(SnackBar::current(&window)->text(), QStringLiteral("Member List deleted."));
    EXPECT_EQ(page->generateTab()->selectedChip()->text(), QStringLiteral("Selected Lists: 0"));

    cards->deleteFailure = "no";
    page->deleteMemberList(cards->lists[1]);
    ASSERT_TRUE(testing::processEventsUntil([&] { return !page->isBusy(); }));
    EXPECT_EQ(page->cardLists().size(), 2u);
    EXPECT_EQ(SnackBar::current(&window)->text(), QStringLiteral("Could not delete the Member List."));
}

TEST_F(LibraryCardsPageTest, PrintersAreListedDefaultFirstAndTheDefaultIsChosen) {
    printer->systemPrinters = {PrinterTarget{QStringLiteral("a")}, PrinterTarget{QStringLiteral("B"), true},
                               PrinterTarget{QStringLiteral("C")},
                               PrinterTarget{QStringLiteral("Off"), false, {}, false}};
    auto page = openPage();
    QStringList names;
    for (const auto& p : page->systemPrinters()) names << QString::fromStdString(p.name);
    EXPECT_EQ(names, (QStringList{"B", "a", "C"}));
    ASSERT_TRUE(page->selectedPrinter());
    EXPECT_EQ(page->selectedPrinter()->name, "B");

    printer->systemPrinters.clear();
    auto empty = openPage();
    EXPECT_FALSE(empty->selectedPrinter());
}

TEST_F(LibraryCardsPageTest, GenerateRefusesWithoutAListAndOpensWithTheLastOutput) {
    QWidget window;
    cards->settings = {{"generate_cards_output_type", "png"}};
    auto* page = new LibraryCardsPage(services(), &window);
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->hasLoaded(); }));
    EXPECT_FALSE(page->generateTab()->generateButton()->isEnabled());
    page->openGenerateDialog();
    EXPECT_EQ(SnackBar::current(&window)->text(), QStringLiteral("Select at least one Member List before generating cards."));
    EXPECT_EQ(page->generateDialog(), nullptr);

    page->toggleList("a");
    page->generateTab()->generateButton()->click();
    ASSERT_NE(page->generateDialog(), nullptr);
    EXPECT_EQ(page->generateDialog()->format(), "png");
    EXPECT_TRUE(page->generateDialog()->folderButton()->isVisibleTo(page->generateDialog()));
    EXPECT_EQ(page->generateDialog()->folderButton()->text(), QStringLiteral("Choose output folder"));

    // No folder: the picker opens, and a cancelled one starts nothing.
    page->generateDialog()->startButton()->click();
    EXPECT_EQ(folderAsks, 1);
    EXPECT_FALSE(page->generateDialog()->isRunning());
    EXPECT_FALSE(page->isBusy());
}

TEST_F(LibraryCardsPageTest, AGenerationRunSkipsFailedAndEmptyListsAndWritesThePdf) {
    QTemporaryDir folder;
    folderAnswer = std::filesystem::path(folder.path().toStdString()) / "cards";
    cards->failingDetails = {"c"};
    cards->details["b"] = {{"members", Json::array()}};
    QWidget window;
    auto* page = new LibraryCardsPage(services(), &window);
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->hasLoaded(); }));
    for (const char* id : {"a", "b", "c"}) page->toggleList(id);
    page->openGenerateDialog();
    CardGenerateDialog* dialog = page->generateDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->format(), "pdf");
    std::vector<CardGenerationProgress> seen;
    QObject::connect(page, &LibraryCardsPage::stateChanged, dialog, [&] {
        if (dialog->progress()) seen.push_back(*dialog->progress());
    });
    bool ended = false;
    QObject::connect(page, &LibraryCardsPage::generationEnded, &window, [&](bool ok) { ended = ok; });
    QPointer<CardGenerateDialog> shown(dialog);
    dialog->startButton()->click();
    EXPECT_EQ(folderAsks, 1);
    ASSERT_TRUE(testing::processEventsUntil([&] { return ended; }, 20000));
    EXPECT_FALSE(page->isBusy());
    EXPECT_TRUE(!shown || !shown->isVisible());
    EXPECT_EQ(cards->settingsSaves.front(), (Json{{"generate_cards_output_type", "pdf"}, {"generate_cards_mode", "selected_lists"}}));
    int pdfs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(*folderAnswer)) {
        if (entry.path().extension() == ".pdf") ++pdfs;
    }
    EXPECT_EQ(pdfs, 1);
    EXPECT_EQ(SnackBar::current(&window)->text(), QStringLiteral("Card generation preview is ready. - PDF"));
}

TEST_F(LibraryCardsPageTest, TheRunCountsSidesAndReservedStepsAndNeverFillsTheBarEarly) {
    QTemporaryDir folder;
    std::vector<Json> ten;
    for (int i = 1; i <= 10; ++i) ten.push_back(member("Member " + std::to_string(i), "M-" + std::to_string(i)));
    cards->details["a"] = {{"members", ten}};
    cards->details["b"] = {{"members", Json::array()}};
    cards->failingDetails = {"c"};
    auto page = openPage();
    ASSERT_TRUE(page->selectedTemplate()->hasBack);
    for (const char* id : {"a", "b", "c"}) page->toggleList(id);
    std::vector<CardGenerationProgress> seen;
    std::optional<std::optional<std::string>> outcome;
    page->runGeneration("png", folder.path().toStdString(),
                        [&](const CardGenerationProgress& p) { seen.push_back(p); },
                        [&](std::optional<std::string> error) { outcome = error; });
    ASSERT_TRUE(testing::processEventsUntil([&] { return outcome.has_value(); }, 20000));
    testing::processEventsFor(10);
    EXPECT_EQ(*outcome, std::nullopt);
    ASSERT_FALSE(seen.empty());
    const auto& last = seen.back();
    EXPECT_EQ(last.currentList, "Generate Cards");
    EXPECT_EQ(last.failedCount, 2);
    EXPECT_EQ(last.successCount, 10);
    EXPECT_EQ(last.stepTotal, 24);  // S 20, R 4
    EXPECT_EQ(last.stepDone, 24);
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
        if (seen[i].stepTotal == 24) EXPECT_LE(seen[i].stepDone, 23);
    }
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path().toStdString())) {
        if (entry.path().extension() == ".png") ++files;
    }
    EXPECT_EQ(files, 20);
}

TEST_F(LibraryCardsPageTest, EveryListEmptyKeepsTheDialogOpenWithTheReason) {
    folderAnswer = std::filesystem::temp_directory_path();
    cards->details["a"] = {{"members", Json::array()}};
    QWidget window;
    auto* page = new LibraryCardsPage(services(), &window);
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->hasLoaded(); }));
    page->toggleList("a");
    page->openGenerateDialog();
    CardGenerateDialog* dialog = page->generateDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setFormat("png");
    dialog->startButton()->click();
    ASSERT_TRUE(testing::processEventsUntil([&] { return !dialog->isRunning(); }));
    EXPECT_EQ(dialog->errorText(), QStringLiteral("No members available for card generation."));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(page->isBusy());
    EXPECT_EQ(dialog->progress()->failedCount, 1);
}

TEST_F(LibraryCardsPageTest, PrintGoesToTheChosenPrinterWithoutAskingForAFolder) {
    printer->systemPrinters = {PrinterTarget{QStringLiteral("B"), true}};
    QWidget window;
    auto* page = new LibraryCardsPage(services(), &window);
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->hasLoaded() && page->selectedPrinter(); }));
    page->toggleList("b");
    page->openGenerateDialog();
    CardGenerateDialog* dialog = page->generateDialog();
    dialog->setFormat("print");
    EXPECT_EQ(dialog->printerButton()->text().mid(3), QStringLiteral("B"));
    bool ended = false;
    QObject::connect(page, &LibraryCardsPage::generationEnded, &window, [&](bool ok) { ended = ok; });
    dialog->startButton()->click();
    ASSERT_TRUE(testing::processEventsUntil([&] { return ended; }, 20000));
    EXPECT_EQ(folderAsks, 0);
    ASSERT_EQ(printer->directJobs.size(), 1u);
    EXPECT_EQ(printer->directJobs[0].printer, QStringLiteral("B"));
    EXPECT_TRUE(printer->directJobs[0].pdf.startsWith("%PDF"));
    EXPECT_TRUE(printer->directJobs[0].name.startsWith(QStringLiteral("Horizontal-ID-Card-")));
}

// Back from the members page with a new list: the lists are read again, the search cleared and the
// new list the only one ticked, on the Generate tab.
TEST_F(LibraryCardsPageTest, ANewListFromTheMembersPageIsShownTicked) {
    auto page = openPage();
    page->setActiveTab(1);
    page->setSearchText(QStringLiteral("five"));
    page->toggleList("a");
    cards->lists.push_back(cardList("n", "Class Seven", 2, "2026-04-01T10:00:00Z"));
    page->showCreatedList("n", QStringLiteral("Class Seven created successfully."));
    ASSERT_TRUE(testing::processEventsUntil([&] { return !page->isLoading() && page->cardLists().size() == 4u; }));
    EXPECT_EQ(page->activeTab(), 0);
    EXPECT_TRUE(page->searchText().isEmpty());
    EXPECT_EQ(page->selectedListIds(), std::vector<std::string>{"n"});
}

// No card PDF of the run is left in the system's temporary folder.
bool noCardScratchFiles() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), error)) {
        if (entry.path().filename().string().starts_with("shelvora-cards-")) return false;
    }
    return true;
}

// A printed run paints its sides on a worker while the window keeps answering; Cancel (enabled
// while the cards go to the printer) drops the job between two sides.
TEST_F(LibraryCardsPageTest, PrintPaintsTheSidesOnAWorkerAndCancelDropsTheJob) {
    Json fifty = Json::array();
    for (int i = 0; i < 50; ++i) fifty.push_back(member("Member " + std::to_string(i), "M-" + std::to_string(100 + i)));
    cards->details["c"] = {{"members", fifty}};
    printer->systemPrinters = {PrinterTarget{QStringLiteral("B"), true}};
    QWidget window;
    auto* page = new LibraryCardsPage(services(), &window);
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->hasLoaded() && page->selectedPrinter(); }));
    page->toggleList("c");
    const int sides = 50 * (page->selectedTemplate()->hasBack ? 2 : 1);
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "printed");
        printer->abortedJobs.clear();
        printer->directJobs.clear();
        printer->holdAfter = 10;
        page->openGenerateDialog();
        QPointer<CardGenerateDialog> dialog = page->generateDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->setFormat("print");
        std::optional<bool> ended;
        auto connection = QObject::connect(page, &LibraryCardsPage::generationEnded, [&](bool ok) { ended = ok; });
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        dialog->startButton()->click();
        ASSERT_TRUE(testing::processEventsUntil([&] { return printer->holding.load(); }, 20000));
        const int before = ticks;
        testing::processEventsFor(60);
        EXPECT_GT(ticks, before);
        EXPECT_TRUE(page->isPrinting());
        EXPECT_TRUE(dialog->cancelButton()->isEnabled());
        EXPECT_EQ(dialog->progress()->stepTotal, sides);
        if (cancel) dialog->cancelButton()->click();
        printer->release();
        ASSERT_TRUE(testing::processEventsUntil([&] { return ended.has_value(); }, 60000));
        QObject::disconnect(connection);
        EXPECT_EQ(*ended, !cancel);
        EXPECT_FALSE(page->isPrinting());
        EXPECT_FALSE(page->isBusy());
        if (cancel) {
            ASSERT_EQ(printer->abortedJobs.size(), 1u);
            EXPECT_EQ(printer->abortedJobs[0].painted, 10);
            EXPECT_TRUE(printer->directJobs.empty());
        } else {
            EXPECT_TRUE(printer->abortedJobs.empty());
            ASSERT_EQ(printer->directJobs.size(), 1u);
            EXPECT_EQ(printer->directJobs[0].printer, QStringLiteral("B"));
            EXPECT_EQ(printer->paintedSteps.load(), sides);
        }
        EXPECT_TRUE(noCardScratchFiles());
        EXPECT_TRUE(testing::processEventsUntil([&] { return dialog.isNull(); }));
    }
}

TEST_F(LibraryCardsPageTest, ThePreviewFollowsTheTemplateSideAndMode) {
    auto page = openPage();
    auto* preview = page->generateTab()->previewPanel();
    page->setPreviewSide(library_cards::PreviewSide::Back);
    const auto& templates = page->templates();
    const auto frontOnly = std::find_if(templates.begin(), templates.end(), [](const auto& t) { return !t.hasBack; });
    const auto twoSided = std::find_if(templates.begin(), templates.end(), [](const auto& t) { return t.hasBack; });
    ASSERT_NE(twoSided, templates.end());
    page->selectTemplate(twoSided->id);
    EXPECT_EQ(preview->card()->shownSide(), library_cards::PreviewSide::Back);
    if (frontOnly != templates.end()) {
        page->selectTemplate(frontOnly->id);
        EXPECT_EQ(preview->card()->shownSide(), library_cards::PreviewSide::Front);
        EXPECT_FALSE(preview->sideButton(library_cards::PreviewSide::Back)->isVisibleTo(preview));
    }
    preview->modeButton(library_cards::PreviewDataMode::Maximum)->click();
    EXPECT_EQ(page->previewMode(), library_cards::PreviewDataMode::Maximum);

    TemplatePreviewCard::Inputs inputs;
    inputs.cardTemplate = *twoSided;
    QWidget narrow;
    narrow.resize(600, 700);
    MagnifiedCardPreview magnified(inputs, page->encoder(), page->pictures(), &narrow);
    magnified.show();
    magnified.setZoom(2.0);
    testing::processEventsFor(1);
    EXPECT_LE(magnified.card()->width(), 600);
    EXPECT_EQ(magnified.slider()->value(), 40);
    magnified.setZoom(1.0);
    EXPECT_EQ(magnified.card()->width(), 400);
}

}  // namespace

// Lists are made on the members page, opened over this one in the shell's stack; coming back,
// with or without the list handed over, shows it rather than "No Member Lists found".
TEST_F(LibraryCardsPageTest, AListMadeOnAPageOpenedOverThisOneShowsOnReturn) {
    for (const bool handedOver : {false, true}) {
        cards->lists.clear();
        QStackedWidget stack;
        auto* page = new LibraryCardsPage(services(), &stack);
        stack.addWidget(page);
        stack.resize(1400, 900);
        stack.show();
        ASSERT_TRUE(testing::processEventsUntil([&] { return page->hasLoaded() && !page->isLoadingPrinters(); }));
        EXPECT_TRUE(page->generateTab()->emptyNotice()->isVisibleTo(page));
        page->generateTab()->searchField()->setText(QStringLiteral("Class"));

        auto* members = new QWidget(&stack);
        stack.addWidget(members);
        stack.setCurrentWidget(members);
        cards->lists = {cardList("a", "Class Five", 3, "2026-01-02T10:00:00Z"),
                        cardList("b", "Staff", 20, "2026-02-01T10:00:00Z")};
        delete members;
        stack.setCurrentWidget(page);
        if (handedOver) page->showCreatedList("a", QStringLiteral("Class Five created successfully."));

        ASSERT_TRUE(testing::processEventsUntil([&] { return !page->isLoading() && page->cardLists().size() == 2; }))
            << handedOver;
        EXPECT_FALSE(page->generateTab()->emptyNotice()->isVisibleTo(page)) << handedOver;
        EXPECT_TRUE(page->generateTab()->table()->isVisibleTo(page)) << handedOver;
        // A handed-over list is shown with the filter cleared, in the field too.
        const QString shown = handedOver ? QStringLiteral("2 member lists found") : QStringLiteral("1 member lists found");
        EXPECT_EQ(page->generateTab()->countLine()->text(), shown) << handedOver;
        EXPECT_EQ(page->generateTab()->searchField()->text().isEmpty(), handedOver);
        EXPECT_EQ(page->selectedListIds(), handedOver ? std::vector<std::string>{"a"} : std::vector<std::string>{});
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(20);
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

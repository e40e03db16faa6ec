#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/widgets/app_select_field.h"
#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/printing/pdf_test_support.h"
#include "core/printing/report_export_pdf/report_export_pdf.h"
#include "core/utils/background_executor.h"
#include "core/utils/xlsx_reader.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/accession_register_reader.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/presentation/accession_register/accession_register_dialogs.h"
#include "features/collection_manager/presentation/accession_register/accession_register_page.h"
#include "features/collection_manager/presentation/accession_register/accession_register_table.h"
#include "support/language_walk.h"
#include "support/right_to_left_layout.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

// A gate a fake service call waits at until the test opens it.
struct RegisterGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void wait() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

// A register of `total` rows; records each request's library, limit, offset and search.
struct FakeRegister {
    std::mutex mutex;
    int total = 120;
    std::vector<std::tuple<std::string, int, int, std::string>> requests;
    std::function<void(const std::string& search)> before;

    AccessionRegisterPageAnswer list(const AccessionRegisterQuery& query, const std::string& library, int limit,
                                     int offset) {
        if (before) before(query.search);
        std::lock_guard lock(mutex);
        requests.emplace_back(library, limit, offset, query.search);
        AccessionRegisterPageAnswer answer{Json::array(), total};
        for (int i = offset; i < std::min(offset + limit, total); ++i) {
            answer.items.push_back(Json{{"id", "c" + std::to_string(i)},
                                        {"accessionNumber", "ACC-" + std::to_string(i)},
                                        {"title", query.search.empty() ? "Title " + std::to_string(i) : query.search},
                                        {"status", "available"}});
        }
        return answer;
    }
    std::string lastLibrary() {
        std::lock_guard lock(mutex);
        return requests.empty() ? std::string("<none>") : std::get<0>(requests.back());
    }
};

class AccessionRegisterPageTest : public ::testing::Test {
protected:
    ~AccessionRegisterPageTest() override {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LocalizationScope::setLanguage("en");
    }

    AccessionRegisterServices services() {
        AccessionRegisterServices result;
        result.listRegister = [this](const AccessionRegisterQuery& query, const std::string& library, int limit,
                                     int offset) { return fake.list(query, library, limit, offset); };
        result.loadLibraries = [] {
            Library main;
            main.id = "L1";
            main.name = "Main";
            return std::vector<Library>{main};
        };
        result.activeLibraryId = [this] { return activeLibrary; };
        result.scopeKey = [this] { return "local|local-organization|" + activeLibrary; };
        result.hasPermission = [this](std::string_view key) { return key == "collections.update" && canUpdate; };
        result.reportCondition = [this](const std::string& condition, const std::string& copyId) -> Json {
            reported.push_back(condition + ":" + copyId);
            if (copyId == "c1") {
                throw std::runtime_error(
                    "This copy is on loan. Report it from Circulation Desk so the member responsibility is preserved.");
            }
            return Json{{"status", condition}};
        };
        result.confirm = [this](QWidget*, const QString&, const QString&, const QString&, const QString&) {
            return confirmAnswer;
        };
        result.chooseSavePath = [this](QWidget*, const QString&, const std::string& suggested,
                                       const std::string&) -> std::optional<std::string> {
            suggestedNames.push_back(suggested);
            return savePath;
        };
        return result;
    }

    std::unique_ptr<AccessionRegisterPage> openPage() {
        auto page = std::make_unique<AccessionRegisterPage>(services());
        EXPECT_TRUE(processEventsUntil([&] { return !page->loading() && page->total() > 0; }));
        return page;
    }

    FakeRegister fake;
    std::string activeLibrary = "L1";
    bool canUpdate = true;
    bool confirmAnswer = true;
    std::optional<std::string> savePath;
    std::vector<std::string> suggestedNames;
    std::vector<std::string> reported;
};

TEST_F(AccessionRegisterPageTest, SelectionSpansPagesAndAllLibrariesKeepsTheActiveLibrary) {
    auto page = openPage();
    EXPECT_EQ(page->rows().size(), 25u);
    EXPECT_EQ(fake.lastLibrary(), "L1");
    EXPECT_EQ(page->countPill()->text(), "120");

    page->table()->headerTick()->click();
    page->table()->rowTick(0)->click();
    page->table()->rowTick(1)->click();
    EXPECT_EQ(page->selectedCount(), 118);
    EXPECT_EQ(page->selectionLabel()->text(), "118 selected");
    page->goToPage(2);
    ASSERT_TRUE(processEventsUntil([&] { return !page->loading(); }));
    EXPECT_EQ(page->selectedCount(), 118);
    EXPECT_TRUE(page->table()->rowTick(0)->isChecked());

    // "All libraries" (empty) stays on the active library and keeps the selection.
    page->changeFilter("libraryId", "");
    ASSERT_TRUE(processEventsUntil([&] { return !page->loading(); }));
    EXPECT_EQ(fake.lastLibrary(), "L1");
    EXPECT_EQ(page->selectedCount(), 118);

    // Another active library: filter and page reset, selection cleared, search kept.
    page->searchBox()->setText("atlas");
    QTest::keyClick(page->searchBox(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return !page->loading(); }));
    activeLibrary = "L2";
    page->scopeChanged();
    ASSERT_TRUE(processEventsUntil([&] { return !page->loading() && fake.lastLibrary() == "L2"; }));
    EXPECT_EQ(page->selectedCount(), 0);
    EXPECT_EQ(page->query().search, "atlas");
}

TEST_F(AccessionRegisterPageTest, OnlyTheNewestLoadIsShownAndEnterSearchesTheScannedNumber) {
    auto page = openPage();
    auto slow = std::make_shared<RegisterGate>();
    fake.before = [slow](const std::string& search) {
        if (search == "old") slow->wait();
    };
    page->searchBox()->setText("old");
    page->applySearch();
    page->searchBox()->setText("00042");
    page->setSearchMatch("exact");
    QTest::keyClick(page->searchBox(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return page->rows().size() > 0 && page->rows()[0]["title"] == "00042"; }));
    slow->release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(page->rows()[0]["title"], "00042");
    EXPECT_EQ(page->query().searchMatch, "exact");
    EXPECT_FALSE(page->loading());
}

TEST_F(AccessionRegisterPageTest, NarrowWindowsStackTheControlsAndTheHeaderTickFollowsTheReadingSide) {
    auto page = openPage();
    const auto control = [&](const char* name) { return page->findChild<QWidget*>(QString::fromLatin1(name)); };
    QWidget* smartList = control("accession-smart-list-control");
    QWidget* filters = control("accession-filters-control");
    QWidget* searchField = control("accession-search-field");
    QWidget* gapFinder = control("accession-gap-finder");
    QWidget* duplicates = control("accession-duplicates");
    ASSERT_TRUE(smartList && filters && searchField && gapFinder && duplicates);

    page->resize(1400, 900);
    page->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(searchField->width(), 190);
    EXPECT_EQ(smartList->y(), searchField->y() + (searchField->height() - smartList->height()) / 2);

    // Under 600 wide: the selects take the whole line, the two panel buttons share one, and the
    // header's buttons stand two by two under the title.
    page->resize(560, 900);
    QCoreApplication::processEvents();
    QWidget* card = control("accession-search-card");
    EXPECT_GT(searchField->width(), card->width() - 60);
    EXPECT_EQ(smartList->y(), filters->y());
    EXPECT_EQ(smartList->width(), filters->width());
    EXPECT_GT(smartList->y(), searchField->y());
    EXPECT_EQ(gapFinder->y(), duplicates->y());
    EXPECT_GT(gapFinder->y(), control("accession-export")->y());

    // Right to left: the select-all box stands over the tick column, on the right.
    page->resize(1400, 900);
    page->setLayoutDirection(Qt::RightToLeft);
    QCoreApplication::processEvents();
    QWidget* tick = page->table()->headerTick();
    EXPECT_GT(tick->x(), tick->parentWidget()->width() / 2);
    page->setLayoutDirection(Qt::LeftToRight);
    QCoreApplication::processEvents();
    EXPECT_LT(tick->x(), tick->parentWidget()->width() / 2);
}

TEST_F(AccessionRegisterPageTest, ConditionReportNeedsTheUpdateKeyAndAFailureKeepsTheRegistersSentence) {
    canUpdate = false;
    auto page = openPage();
    EXPECT_FALSE(page->canReportCondition());
    page->reportLibraryCondition(page->rows()[0], "lost");
    EXPECT_TRUE(reported.empty());
    page.reset();

    canUpdate = true;
    page = openPage();
    ASSERT_TRUE(page->canReportCondition());
    confirmAnswer = false;
    page->reportLibraryCondition(page->rows()[0], "lost");
    EXPECT_TRUE(reported.empty());

    confirmAnswer = true;
    page->reportLibraryCondition(page->rows()[1], "damaged");
    ASSERT_TRUE(processEventsUntil([&] { return page->feedbackMessage().has_value(); }));
    EXPECT_EQ(reported, std::vector<std::string>{"damaged:c1"});
    EXPECT_TRUE(page->feedbackIsError());
    EXPECT_EQ(*page->feedbackMessage(), "Unable to report this item. If it is on loan, report it from Circulation Desk.");
    EXPECT_EQ(page->feedbackTimer().interval(), 12000);

    page->reportLibraryCondition(page->rows()[2], "lost");
    ASSERT_TRUE(processEventsUntil([&] { return !page->feedbackIsError(); }));
    EXPECT_EQ(*page->feedbackMessage(), "Item reported as Lost and recorded for audit.");
}

TEST_F(AccessionRegisterPageTest, ExportsTheSelectionAcrossPagesAsCsvAndXlsx) {
    fake.total = 250;
    auto page = openPage();
    const auto folder = std::filesystem::temp_directory_path() / ("register-export-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    page->tickAll(true);
    for (const char* id : {"c0", "c100", "c249"}) page->tickRow(Json{{"id", id}}, false);
    savePath = (folder / "register.CSV").string();
    page->exportRows("csv", true);
    ASSERT_TRUE(processEventsUntil([&] { return !page->exporting(); }));
    EXPECT_EQ(*page->feedbackMessage(), "Export saved (247 records).");
    std::ifstream csv(*savePath, std::ios::binary);
    std::stringstream text;
    text << csv.rdbuf();
    const std::string written = text.str();
    EXPECT_EQ(written.rfind("\xEF\xBB\xBF\"Accession\",\"Catalog Title\"", 0), 0u);
    EXPECT_NE(written.find("\r\n\"ACC-1\""), std::string::npos);
    EXPECT_EQ(written.find("\"ACC-100\""), std::string::npos);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 247);

    savePath = (folder / "register").string();
    page->exportRows("excel", true);
    ASSERT_TRUE(processEventsUntil([&] { return !page->exporting(); }));
    EXPECT_EQ(suggestedNames.back(), "accession-register.xlsx");
    std::ifstream xlsx(*savePath + ".xlsx", std::ios::binary);
    ASSERT_TRUE(xlsx);
    const std::string bytes((std::istreambuf_iterator<char>(xlsx)), std::istreambuf_iterator<char>());
    XlsxReader reader(bytes);
    // The register follows the summary sheet.
    EXPECT_EQ(reader.firstSheetRows()[0], (std::vector<std::string>{"Accession Register"}));
    const auto rows = reader.sheetRows("xl/worksheets/sheet2.xml");
    ASSERT_EQ(rows.size(), 248u);
    EXPECT_EQ(rows[1][0], "ACC-1");
    EXPECT_EQ(rows.back()[0], "ACC-248");

    // A cancelled save dialog: no message change, the flag cleared.
    savePath.reset();
    page->closeFeedback();
    page->exportRows("csv", false);
    ASSERT_TRUE(processEventsUntil([&] { return !page->exporting(); }));
    EXPECT_FALSE(page->feedbackMessage());
    std::filesystem::remove_all(folder);
}

TEST_F(AccessionRegisterPageTest, GapFinderIgnoresASecondPressShowsFailuresAndDropsAnswersAfterClosing) {
    std::atomic<int> calls = 0;
    auto gate = std::make_shared<RegisterGate>();
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> ranges;
    bool fail = false;
    AccessionGapDialog::FindGaps find = [&, gate](const std::string&, const std::string&,
                                                  const std::optional<std::string>& start,
                                                  const std::optional<std::string>& end) -> Json {
        ++calls;
        ranges.emplace_back(start, end);
        gate->wait();
        if (fail) throw std::runtime_error("Unable to check accession gaps.");
        return Json{{"items", Json::array({Json{{"number", 3}, {"accessionNumber", "ACC-3"}, {"previous", "ACC-2"}},
                                           7})}};
    };
    Library main;
    main.id = "L1";
    main.name = "Main";
    auto dialog = std::make_unique<AccessionGapDialog>(std::vector<Library>{main}, "L1", find);
    QTest::keyClicks(dialog->startField(), "12a345678901");
    EXPECT_EQ(dialog->startField()->text(), "123456789");
    dialog->startField()->clear();
    dialog->runButton()->click();
    dialog->run();
    EXPECT_FALSE(dialog->runButton()->isEnabled());
    gate->release();
    ASSERT_TRUE(processEventsUntil([&] { return dialog->hasRun(); }));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(ranges.front(), (std::pair<std::optional<std::string>, std::optional<std::string>>{}));
    ASSERT_EQ(dialog->results().size(), 1u);
    EXPECT_EQ(dialog->results()[0]["accessionNumber"], "ACC-3");

    // A failed search shows its failure and clears the older results.
    fail = true;
    dialog->run();
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->running(); }));
    EXPECT_TRUE(dialog->failure().has_value());
    EXPECT_TRUE(dialog->results().empty());
    EXPECT_NE(dialog->findChild<QLabel*>(QStringLiteral("accession-gap-failure")), nullptr);

    // No library: nothing is asked.
    dialog->libraryBox()->setValue(std::string());
    dialog->run();
    EXPECT_EQ(calls.load(), 2);

    // Closed while a search runs: the answer is dropped.
    fail = false;
    auto closing = std::make_shared<RegisterGate>();
    AccessionGapDialog::FindGaps slow = [closing](const std::string&, const std::string&,
                                                  const std::optional<std::string>&,
                                                  const std::optional<std::string>&) -> Json {
        closing->wait();
        return Json{{"items", Json::array({Json{{"accessionNumber", "ACC-9"}}})}};
    };
    auto second = std::make_unique<AccessionGapDialog>(std::vector<Library>{main}, "L1", slow);
    second->run();
    second->reject();
    closing->release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(second->hasRun());
    EXPECT_TRUE(second->results().empty());
}

TEST_F(AccessionRegisterPageTest, HighlightsAndCopiesAccessionNumbers) {
    EXPECT_EQ(accessionHighlightedHtml("Atlas & atlases", "ATLAS").count(QStringLiteral("<span")), 2);
    EXPECT_EQ(accessionHighlightedHtml("   ", ""), "-");
    auto page = openPage();
    page->copyAccession(Json{{"accessionNumber", " ACC-7 "}});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), " ACC-7 ");
    EXPECT_EQ(*page->feedbackMessage(), "Accession number copied.");
    page->copyAccession(Json{{"accessionNumber", "  "}});
    EXPECT_TRUE(page->feedbackIsError());
    EXPECT_EQ(page->table()->sortArrowColumn(), 2);
    page->toggleSort("lastTransaction");
    EXPECT_EQ(page->table()->sortArrowColumn(), 13);
}

// End to end over the local store: a deleted copy's number shows as a gap, and the page exports
// as CSV.
class AccessionRegisterLocalRoadTest : public testing::ItemCreationStoreTest {
protected:
    AccessionRegisterLocalRoadTest() {
        CollectionRepositoryBackend backend;
        backend.mode = [] { return AppMode::Local; };
        backend.tenantId = [] { return std::optional<std::string>("local-organization"); };
        backend.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        backend.background = std::make_shared<ManualBackgroundExecutor>();
        backend.hasPermission = [](std::string_view) { return true; };
        repository = std::make_shared<CollectionItemRepository>(std::move(backend));
    }
    ~AccessionRegisterLocalRoadTest() override {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::shared_ptr<CollectionItemRepository> repository;
};

TEST_F(AccessionRegisterLocalRoadTest, DeletedCopyShowsAsAGapAndThePageExportsAsCsv) {
    repository->create(payload("Road Atlas", {"L1"}, copyRows(4, "ACC-")));
    const auto copy = row("SELECT id FROM copies WHERE accession_number = 'ACC-3'");
    ASSERT_TRUE(copy);
    CollectionCopyBatchOptions options;
    options.reason = "Withdrawn from stock";
    repository->batchCopyAction("delete", {copy->at("id").get<std::string>()}, options);

    const auto folder = std::filesystem::temp_directory_path() / ("register-road-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    AccessionRegisterServices services;
    auto items = repository;
    services.listRegister = [items](const AccessionRegisterQuery& query, const std::string& library, int limit,
                                    int offset) { return readAccessionRegisterPage(*items, query, library, limit, offset); };
    services.findGaps = [items](const std::string& library, const std::string& prefix,
                                const std::optional<std::string>& start, const std::optional<std::string>& end) {
        return items->accessionRegisterGaps(library, prefix, start, end);
    };
    services.activeLibraryId = [] { return std::string("L1"); };
    services.loadLibraries = [] {
        Library main;
        main.id = "L1";
        main.name = "Main";
        return std::vector<Library>{main};
    };
    services.chooseSavePath = [&](QWidget*, const QString&, const std::string&, const std::string&) {
        return std::optional<std::string>((folder / "register").string());
    };
    AccessionRegisterPage page(services);
    ASSERT_TRUE(processEventsUntil([&] { return !page.loading() && page.total() == 3 && !page.libraries().empty(); }));

    page.openGaps();
    auto* dialog = page.findChild<AccessionGapDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->run();
    ASSERT_TRUE(processEventsUntil([&] { return dialog->hasRun(); }));
    ASSERT_EQ(dialog->results().size(), 1u);
    EXPECT_EQ(dialog->results()[0]["accessionNumber"], "ACC-3");
    dialog->reject();

    page.exportRows("csv", false);
    ASSERT_TRUE(processEventsUntil([&] { return !page.exporting(); }));
    std::ifstream csv(folder / "register.csv", std::ios::binary);
    std::stringstream text;
    text << csv.rdbuf();
    EXPECT_NE(text.str().find("\"ACC-4\",\"Road Atlas\""), std::string::npos);
    EXPECT_EQ(text.str().find("ACC-3"), std::string::npos);
    std::filesystem::remove_all(folder);
}

// The register's PDF comes from the report export builder: title and every row read back as text,
// over several pages, headed on each.
TEST(AccessionRegisterPdfTest, TitleAndRowsReadBackAsText) {
    installReportExportPdfWriter();
    Json rows = Json::array();
    for (int i = 1; i <= 60; ++i) {
        rows.push_back(Json{{"accessionNumber", "ACC-" + std::to_string(i)}, {"title", "Road Atlas " + std::to_string(i)}});
    }
    const Json payload{{"title", "Accession Register"},
                       {"columns", Json::array({Json{{"key", "accessionNumber"}, {"label", "Accession"}},
                                                Json{{"key", "title"}, {"label", "Catalog Title"}}})},
                       {"rows", rows},
                       {"row_count", rows.size()},
                       {"text", Json::object()},
                       {"options", Json::object()}};
    const QByteArray pdf = QByteArray::fromStdString(ReportExportBuilder::generate(payload, "pdf"));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const auto text = testing::popplerOutput(QStringLiteral("pdftotext"), pdf);
    if (!text) GTEST_SKIP() << "poppler-utils not installed";
    EXPECT_TRUE(text->contains(QStringLiteral("Accession Register")));
    // The PDF may map the hyphen back to another dash.
    EXPECT_TRUE(text->contains(QRegularExpression(QStringLiteral("ACC\\W1\\b"))));
    EXPECT_TRUE(text->contains(QStringLiteral("Road Atlas 60")));
    EXPECT_GE(text->count(QStringLiteral("Catalog Title")), 2);

    // Right to left with Arabic text still renders.
    Json arabic = payload;
    arabic["title"] = "سجل القيد";
    arabic["locale"] = "ar";
    EXPECT_TRUE(testing::popplerOutput(QStringLiteral("pdftotext"),
                                       QByteArray::fromStdString(ReportExportBuilder::generate(arabic, "pdf")))
                    ->contains(QRegularExpression(QStringLiteral("ACC\\W60\\b"))));
}

}  // namespace

// A language switch with the register open leaves no English text behind: the titles are data,
// the copies' status is a stored value shown by its name. Switching back restores every text.
TEST_F(AccessionRegisterPageTest, ASwitchToArabicOrBengaliLeavesNoEnglishText) {
    auto page = openPage();
    page->resize(1280, 800);
    page->show();
    testing::processEventsFor(50);
    const std::set<QString> english = testing::readableTexts(*page);
    std::set<QString> data{QStringLiteral("Main")};
    for (int i = 0; i < 120; ++i) {
        data.insert(QStringLiteral("Title %1").arg(i));
        data.insert(QStringLiteral("ACC-%1").arg(i));
    }
    for (const char* language : {"ar", "bn"}) {
        SCOPED_TRACE(language);
        QGuiApplication::setLayoutDirection(std::string_view(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        LocalizationScope::setLanguage(language);
        ASSERT_TRUE(processEventsUntil([&] { return !page->loading(); }));
        testing::processEventsFor(50);
        const auto left = testing::textsLeftOver(english, testing::readableTexts(*page), data);
        EXPECT_TRUE(left.empty()) << QStringList(left.begin(), left.end()).join(QStringLiteral(" | ")).toStdString();
        if (std::string_view(language) == "ar") {
            // The Latin titles start at the right of their cells, beside the record's icon.
            const QStringList off = testing::labelsOffTheRightToLeftStartEdge(*page->table());
            EXPECT_TRUE(off.isEmpty()) << off.join(QStringLiteral(" | ")).toStdString();
        }
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        LocalizationScope::setLanguage("en");
        ASSERT_TRUE(processEventsUntil([&] { return !page->loading(); }));
        testing::processEventsFor(50);
        EXPECT_EQ(testing::readableTexts(*page), english);
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

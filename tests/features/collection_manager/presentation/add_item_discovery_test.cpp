#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "features/collection_manager/data/catalog_discovery/catalog_discovery_service.h"
#include "features/collection_manager/data/catalog_discovery/discovery_test_support.h"
#include "features/collection_manager/presentation/add_item/collection_add_item_dialog.h"
#include "core/widgets/app_autocomplete_field.h"
#include "features/collection_manager/presentation/add_item/title_candidate_overlay.h"
#include "features/collection_manager/presentation/copy_rows/compact_copy_field.h"
#include "features/collection_manager/presentation/copy_rows/copy_rows_card.h"
#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"
#include "features/collection_manager/presentation/entry_forms/dynamic_entry_field.h"
#include "features/collection_manager/presentation/entry_forms/entry_form_view.h"
#include "features/collection_manager/presentation/entry_forms/entry_section_card.h"
#include "support/fake_cloud_api.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpResponse;
using testing::FakeHttpServer;
using testing::ScriptedProvider;
using testing::processEventsUntil;
using Status = CatalogProviderStatus;

constexpr const char* kLookupIsbn = "9780306406157";

CollectionMaterialTypePreset lookupType(const std::string& key) {
    for (const auto& type : builtInCollectionMaterialTypes()) {
        if (type.key == key) return type;
    }
    return CollectionMaterialTypePreset::fromJson(Json{{"key", key}, {"name", key}, {"nature", "Physical"}});
}

CatalogDiscoveryRecord lookupRecord(std::string provider, std::string title, std::string isbn13 = "") {
    CatalogDiscoveryRecord record = testing::recordOf(std::move(provider), std::move(title));
    record.isbn13 = std::move(isbn13);
    record.publisher = "Ace";
    record.publishedYear = "1990";
    return record;
}

// A provider whose answer waits until the test lets it go.
class HeldProvider : public CatalogDiscoveryProvider {
public:
    explicit HeldProvider(std::vector<CatalogDiscoveryRecord> records) : _records(std::move(records)) {}
    std::string name() const override { return "openlibrary"; }
    std::optional<CatalogDiscoveryRecord> searchByIsbn(const CatalogIsbn&) const override {
        wait();
        return _records.empty() ? std::nullopt : std::optional<CatalogDiscoveryRecord>(_records.front());
    }
    std::vector<CatalogDiscoveryRecord> searchByTitle(const std::string&) const override {
        wait();
        return _records;
    }
    void release() {
        std::lock_guard lock(_mutex);
        _released = true;
        _wake.notify_all();
    }
    mutable std::atomic<int> calls{0};

private:
    void wait() const {
        ++calls;
        std::unique_lock lock(_mutex);
        _wake.wait(lock, [this] { return _released; });
    }
    std::vector<CatalogDiscoveryRecord> _records;
    mutable std::mutex _mutex;
    mutable std::condition_variable _wake;
    bool _released = false;
};

// The dialog over a discovery service on loopback fakes: the central catalogue on a fake cloud
// server, and the outside sources either scripted in process or the real providers on a fake
// server.
class AddItemDiscoveryTest : public ::testing::Test {
protected:
    AddItemDiscoveryTest() {
        for (const char* name : {"openlibrary", "loc", "crossref", "openalex"}) {
            scripted.push_back(std::make_shared<ScriptedProvider>(name));
        }
        settings.centralTimeout = std::chrono::milliseconds(300);
        // Covers are never fetched from outside in tests: every picture answers nothing.
        CoverPreviewFrame::setRemoteLoader(
            [](QObject*, const QString&, std::function<void(QByteArray)> done) { done(QByteArray()); });
        cloud.server.on("GET", CatalogDiscoveryService::kCentralPath, FakeHttpResponse::json(200, R"({"found":false})"));
    }
    ~AddItemDiscoveryTest() override {
        // A failed check never leaves a lookup waiting.
        for (const auto& provider : held) provider->release();
        QThreadPool::globalInstance()->waitForDone(5000);
    }

    std::shared_ptr<HeldProvider> holdOpenLibrary(std::string title) {
        held.push_back(std::make_shared<HeldProvider>(std::vector<CatalogDiscoveryRecord>{lookupRecord("openlibrary", title)}));
        return held.back();
    }

    CollectionAddItemDialog::Options options(const std::string& typeKey = "book") {
        CollectionAddItemDialog::Options options;
        options.materialTypes = {lookupType("book"), lookupType("journal"), lookupType("thesis")};
        options.initialMaterialTypeKey = typeKey;
        options.libraries = {{"L1", "Main Library"}};
        options.activeLibraryId = "L1";
        // Numbers are generated: the store's preview answers one number per copy.
        options.globalAccessionMode = "auto";
        options.previewNumbers = [](const AddItemCopyRows::PreviewRequest& request) {
            const std::size_t rows = std::max<std::size_t>(request.values.value("copyRows", Json::array()).size(), 1);
            std::vector<std::string> numbers;
            for (std::size_t i = 0; i < rows; ++i) numbers.push_back("ACC-" + std::to_string(i + 1));
            return numbers;
        };
        auto api = cloud.client();
        auto providerList = std::make_shared<std::vector<std::shared_ptr<const CatalogDiscoveryProvider>>>();
        for (const auto& provider : scripted) providerList->push_back(provider);
        providers = providerList;
        options.makeDiscovery = [api, providerList, this] {
            return std::make_shared<const CatalogDiscoveryService>(api, settings, *providerList);
        };
        options.confirmReplaceEntry = [this](QWidget*) {
            ++entryQuestions;
            return replaceEntry;
        };
        options.confirmReplaceCover = [this](QWidget*) {
            ++coverQuestions;
            return replaceCover;
        };
        return options;
    }

    static DynamicEntryField* field(CollectionAddItemDialog& dialog, const QString& section, const QString& key) {
        EntrySectionCard* card = dialog.form()->card(section);
        if (!card) return nullptr;
        for (DynamicEntryField* candidate : card->fields()) {
            if (candidate->key() == key) return candidate;
        }
        return nullptr;
    }
    static Json basic(const CollectionAddItemDialog& dialog) { return dialog.values()["dataFields"]["basic"]; }
    static bool idle(const CollectionAddItemDialog& dialog) {
        return processEventsUntil([&] { return !dialog.discoveryBusy(); }, 10000);
    }

    FakeCloudApi cloud;
    CatalogDiscoverySettings settings;
    std::vector<std::shared_ptr<ScriptedProvider>> scripted;
    std::shared_ptr<std::vector<std::shared_ptr<const CatalogDiscoveryProvider>>> providers;
    std::vector<std::shared_ptr<HeldProvider>> held;
    int entryQuestions = 0;
    bool replaceEntry = true;
    int coverQuestions = 0;
    bool replaceCover = true;
};

}  // namespace

// The central catalogue's record fills the form at once and the outside sources are not asked.
TEST_F(AddItemDiscoveryTest, ACentralIsbnHitFillsTheFormAndSkipsTheOtherSources) {
    cloud.server.on("GET", CatalogDiscoveryService::kCentralPath,
                    FakeHttpResponse::json(200, R"({"found":true,"record":{"title":"Central Title",
                        "authors":["Ada Writer","Bo Second"],"isbn13":"9780306406157","publisher":"Plenum"}})"));
    CollectionAddItemDialog dialog(options());
    dialog.show();
    dialog.discoverByIsbn(kLookupIsbn);
    EXPECT_TRUE(dialog.discoveryBusy());
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    ASSERT_TRUE(idle(dialog));

    EXPECT_EQ(basic(dialog)["title"], "Central Title");
    EXPECT_EQ(basic(dialog)["author"], "Ada Writer, Bo Second");
    EXPECT_EQ(basic(dialog)["isbn"]["isbn13"], kLookupIsbn);
    EXPECT_EQ(field(dialog, "basic", "title")->focusTarget()->property("text").toString(), "Central Title");
    EXPECT_EQ(dialog.successMessage(), "Catalog details applied.");
    EXPECT_EQ(dialog.providerStatuses().statusOf("shelvora"), Status::fulfilled);
    for (const auto& provider : scripted) EXPECT_EQ(provider->calls, 0) << provider->name();
    // With the shelf the book can be saved.
    QTest::keyClicks(dialog.copyRowsCard()->sharedCell("shelfLocation")->shelfField()->input(), "A-12");
    EXPECT_TRUE(processEventsUntil([&] { return dialog.saveButton()->isEnabled(); }))
        << dialog.feedbackLabel()->text().toStdString();
}

// The real providers on a loopback server: Open Library answers, the other three fail, so the
// form fills and the notice says some sources were unavailable.
TEST_F(AddItemDiscoveryTest, AFailingSourceShowsFailedWhileTheOthersFillTheForm) {
    FakeHttpServer outside;
    outside.on("GET", std::string("/isbn/") + kLookupIsbn + ".json",
               FakeHttpResponse::json(200, R"({"title":"Open Library Title","number_of_pages":320})"));
    outside.onOther([](const testing::FakeHttpRequest&) { return FakeHttpResponse::json(503, "{}"); });
    const CatalogDiscoverySettings outsideSettings = testing::discoverySettingsFor(outside);
    auto opts = options();
    auto api = cloud.client();
    opts.makeDiscovery = [api, outsideSettings] {
        return std::make_shared<const CatalogDiscoveryService>(api, outsideSettings);
    };
    CollectionAddItemDialog dialog(std::move(opts));
    dialog.show();
    dialog.discoverByIsbn(kLookupIsbn);
    ASSERT_TRUE(idle(dialog));

    EXPECT_EQ(basic(dialog)["title"], "Open Library Title");
    EXPECT_EQ(dialog.successMessage(), "Catalog details applied. Some lookup sources were unavailable.");
    EXPECT_EQ(dialog.providerStatuses().statusOf("openlibrary"), Status::fulfilled);
    for (const char* failed : {"loc", "crossref", "openalex"}) {
        EXPECT_EQ(dialog.providerStatuses().statusOf(failed), Status::failed) << failed;
    }
    EXPECT_EQ(dialog.discoveryMessage(), "Catalog details applied.");
}

// Without any network: the lookup says the sources could not be reached (not that nothing was
// found), and the cataloguer goes on typing and saves.
TEST_F(AddItemDiscoveryTest, OfflineTheLookupSaysSoAndTheFormStaysUsable) {
    auto opts = options();
    auto offlineCloud = cloud.client("en", std::string("http://127.0.0.1:9"));
    CatalogDiscoverySettings offline;
    offline.openLibraryUrl = offline.libraryOfCongressUrl = offline.crossrefUrl = offline.openAlexUrl =
        "http://127.0.0.1:9";
    offline.centralTimeout = offline.libraryServiceTimeout = offline.scholarlyServiceTimeout =
        std::chrono::milliseconds(500);
    opts.makeDiscovery = [offlineCloud, offline] {
        return std::make_shared<const CatalogDiscoveryService>(offlineCloud, offline);
    };
    std::atomic<int> saves{0};
    opts.save = [&](const Json&) {
        ++saves;
        return Json{{"id", "new"}};
    };
    CollectionAddItemDialog dialog(std::move(opts));
    dialog.show();
    dialog.discoverByIsbn(kLookupIsbn);
    ASSERT_TRUE(idle(dialog));
    EXPECT_EQ(dialog.errorMessage(),
              "The catalog sources could not be reached. Check the internet connection and try again.");
    EXPECT_TRUE(dialog.discoveryMessage().isEmpty());

    DynamicEntryField* title = field(dialog, "basic", "title");
    ASSERT_NE(title, nullptr);
    title->focusTarget()->setFocus();
    QTest::keyClicks(title->focusTarget(), "Typed offline");
    EXPECT_EQ(basic(dialog)["title"], "Typed offline");
    EXPECT_EQ(basic(dialog)["isbn"]["isbn13"], kLookupIsbn);
    QTest::keyClicks(dialog.copyRowsCard()->sharedCell("shelfLocation")->shelfField()->input(), "A-12");
    ASSERT_TRUE(processEventsUntil([&] { return dialog.saveEnabled(); })) << dialog.feedbackLabel()->text().toStdString();
    dialog.saveButton()->click();
    EXPECT_TRUE(processEventsUntil([&] { return saves == 1 && !dialog.saving(); }));
}

// A lookup starts a new entry: typed values are cleared only after the cataloguer agrees; an
// invalid ISBN still clears the form and says so.
TEST_F(AddItemDiscoveryTest, AnIsbnLookupAsksBeforeClearingTypedValues) {
    CollectionAddItemDialog dialog(options());
    dialog.show();
    DynamicEntryField* title = field(dialog, "basic", "title");
    title->focusTarget()->setFocus();
    QTest::keyClicks(title->focusTarget(), "Half typed");

    replaceEntry = false;
    dialog.discoverByIsbn(kLookupIsbn);
    EXPECT_EQ(entryQuestions, 1);
    EXPECT_FALSE(dialog.discoveryBusy());
    EXPECT_EQ(basic(dialog)["title"], "Half typed");

    replaceEntry = true;
    dialog.discoverByIsbn("12345");
    EXPECT_EQ(entryQuestions, 2);
    ASSERT_TRUE(idle(dialog));
    EXPECT_EQ(basic(dialog)["title"], "");
    EXPECT_EQ(dialog.errorMessage(), "Check the ISBN number.");
    EXPECT_EQ(dialog.feedbackLabel()->text(), "Check the ISBN number.");

    // Values a lookup filled are not typed ones: the next lookup does not ask.
    scripted[0]->isbnRecord = lookupRecord("openlibrary", "From Open Library", kLookupIsbn);
    dialog.discoverByIsbn(kLookupIsbn);
    ASSERT_TRUE(idle(dialog));
    dialog.discoverByIsbn(kLookupIsbn);
    ASSERT_TRUE(idle(dialog));
    EXPECT_EQ(entryQuestions, 2);
    EXPECT_EQ(basic(dialog)["title"], "From Open Library");
}

// Title lookups list candidates in the overlay, best sources first and without repeats; choosing
// one fills the form and closes the list; Escape closes only the list.
TEST_F(AddItemDiscoveryTest, TitleCandidatesAreListedChosenAndDismissed) {
    scripted[0]->listRecords = {lookupRecord("openlibrary", "Dune", "9780441013593")};
    scripted[2]->listRecords = {lookupRecord("crossref", "Dune", "9780441013593"),
                                lookupRecord("crossref", "Dune Messiah", "9780441172696"),
                                lookupRecord("crossref", "Children of Dune", "9780441104024")};
    scripted[1]->failure = "LoC is down";
    CollectionAddItemDialog dialog(options());
    dialog.resize(1180, 760);
    dialog.show();
    dialog.discoverByTitle(Json("  Dune "));
    EXPECT_TRUE(dialog.showingCandidates());
    EXPECT_TRUE(dialog.candidateOverlay()->isVisible());
    ASSERT_TRUE(idle(dialog));

    TitleCandidateOverlay* overlay = dialog.candidateOverlay();
    EXPECT_EQ(overlay->titleLabel()->text(), "Title Search Results");
    ASSERT_EQ(dialog.titleCandidates().size(), 3u);
    EXPECT_EQ(dialog.titleCandidates()[0].provider, "openlibrary");
    EXPECT_EQ(overlay->cards().size(), 3u);
    EXPECT_EQ(overlay->sourceTexts(),
              (QStringList{"Shelvora: No match (0)", "Open Library: Found (1)", "Library of Congress: Failed",
                           "Crossref: Found (3)", "OpenAlex: No match (0)"}));
    EXPECT_FALSE(overlay->progress()->isVisible());
    EXPECT_EQ(dialog.discoveryMessage(), "Choose the matching title.");

    // Escape closes the list, not the dialog.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.showingCandidates());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(basic(dialog)["title"], "");

    dialog.discoverByTitle(Json("Dune"));
    ASSERT_TRUE(idle(dialog));
    overlay->cards()[1]->findChild<QPushButton*>("candidateSelect")->click();
    EXPECT_FALSE(dialog.showingCandidates());
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(basic(dialog)["title"], "Dune Messiah");
    EXPECT_EQ(basic(dialog)["isbn"]["isbn13"], "9780441172696");
    EXPECT_EQ(dialog.discoveryMessage(), "Catalog details applied.");
}

// While a lookup runs every other lookup is refused; the overlay shows the spinner with the
// steps, and the sources that have not answered as checking.
TEST_F(AddItemDiscoveryTest, OneLookupAtATimeAndTheOverlayShowsTheRunningSources) {
    auto hold = holdOpenLibrary("Held");
    auto opts = options();
    auto api = cloud.client();
    opts.makeDiscovery = [api, hold, this] {
        return std::make_shared<const CatalogDiscoveryService>(
            api, settings, std::vector<std::shared_ptr<const CatalogDiscoveryProvider>>{hold});
    };
    CollectionAddItemDialog dialog(std::move(opts));
    dialog.resize(1180, 760);
    dialog.show();
    dialog.discoverByAuthor("Herbert");
    ASSERT_TRUE(processEventsUntil([&] { return hold->calls == 1; }));
    processEventsUntil([&] { return dialog.providerStatuses().statusOf("openlibrary").has_value(); });

    TitleCandidateOverlay* overlay = dialog.candidateOverlay();
    EXPECT_EQ(overlay->titleLabel()->text(), "Author Search Results");
    EXPECT_TRUE(overlay->showsEmptySpinner());
    EXPECT_TRUE(overlay->emptyStatus()->text().startsWith("Shelvora: No match - Open Library: Checking"));
    EXPECT_TRUE(overlay->sourceSpinning("openlibrary"));
    EXPECT_TRUE(overlay->sourceSpinning("crossref"));
    EXPECT_FALSE(overlay->sourceSpinning("shelvora"));
    EXPECT_TRUE(overlay->progress()->isVisible());

    const Json isbnBefore = basic(dialog)["isbn"];
    dialog.discoverByTitle(Json("Another"));
    dialog.discoverByIsbn(kLookupIsbn);
    dialog.fetchCoverByIsbn();
    EXPECT_EQ(basic(dialog)["isbn"], isbnBefore);
    hold->release();
    ASSERT_TRUE(idle(dialog));
    EXPECT_EQ(hold->calls.load(), 1);
    ASSERT_EQ(dialog.titleCandidates().size(), 1u);
    EXPECT_EQ(dialog.titleCandidates()[0].title, "Held");
}

TEST_F(AddItemDiscoveryTest, EmptyQueriesAndTypesWithoutLookups) {
    CollectionAddItemDialog dialog(options());
    dialog.show();
    dialog.discoverByAuthor("   ");
    EXPECT_EQ(dialog.errorMessage(), "Enter an author before searching.");
    dialog.discoverByTitle(Json());
    EXPECT_EQ(dialog.errorMessage(), "Enter a title before searching.");
    EXPECT_FALSE(dialog.showingCandidates());
    EXPECT_NE(dialog.form()->findChild<QPushButton*>("fieldSearchButton-title"), nullptr);

    dialog.changeType("thesis");
    EXPECT_FALSE(dialog.discoveryOffered());
    EXPECT_EQ(dialog.form()->findChild<QPushButton*>("fieldSearchButton-title"), nullptr);
    dialog.discoverByTitle(Json("Anything"));
    dialog.discoverByIsbn(kLookupIsbn);
    EXPECT_FALSE(dialog.discoveryBusy());
    EXPECT_FALSE(dialog.showingCandidates());
    for (const auto& provider : scripted) EXPECT_EQ(provider->calls, 0);
}

// The cover fetch: a journal needs an ISSN or OCLC number; a declined replacement changes
// nothing; a found cover fills only the image field.
TEST_F(AddItemDiscoveryTest, CoverFetchNeedsItsIdentifiersAsksBeforeReplacingAndFillsOnlyTheImage) {
    CollectionAddItemDialog journal(options("journal"));
    journal.show();
    journal.discoverByIsbn(kLookupIsbn);
    ASSERT_TRUE(idle(journal));
    journal.fetchCoverByIsbn();
    EXPECT_EQ(journal.errorMessage(), "Enter an ISSN or OCLC number to fetch a cover image.");

    CatalogDiscoveryRecord found = lookupRecord("openlibrary", "Covered", kLookupIsbn);
    found.coverUrl = "https://covers.example.org/covered.jpg";
    scripted[0]->isbnRecord = found;
    CollectionAddItemDialog book(options());
    book.show();
    book.discoverByIsbn(kLookupIsbn);
    ASSERT_TRUE(idle(book));
    EXPECT_EQ(basic(book)["coverImage"]["url"], "https://covers.example.org/covered.jpg");
    // The cataloguer edits the title; the cover fetch keeps it.
    DynamicEntryField* title = field(book, "basic", "title");
    title->focusTarget()->setFocus();
    QTest::keyClicks(title->focusTarget(), " (2nd)");

    replaceCover = false;
    book.fetchCoverByIsbn();
    EXPECT_EQ(coverQuestions, 1);
    EXPECT_FALSE(book.discoveryBusy());
    EXPECT_TRUE(book.discoveryMessage().isEmpty());

    replaceCover = true;
    scripted[0]->isbnRecord->coverUrl = "https://covers.example.org/second.jpg";
    book.fetchCoverByIsbn();
    ASSERT_TRUE(idle(book));
    EXPECT_EQ(basic(book)["coverImage"]["url"], "https://covers.example.org/second.jpg");
    EXPECT_EQ(basic(book)["title"], "Covered (2nd)");
    EXPECT_EQ(book.discoveryMessage(), "Cover image applied.");
}

// The keyboard: Enter in the ISBN field looks the ISBN up, Enter in the title field lists titles.
TEST_F(AddItemDiscoveryTest, EnterInALookupFieldRunsItsLookup) {
    scripted[0]->isbnRecord = lookupRecord("openlibrary", "By Enter", kLookupIsbn);
    scripted[0]->listRecords = {lookupRecord("openlibrary", "Listed", "9780441013593")};
    CollectionAddItemDialog dialog(options());
    dialog.resize(1180, 760);
    dialog.show();
    DynamicEntryField* isbn = field(dialog, "basic", "isbn");
    ASSERT_NE(isbn, nullptr);
    isbn->focusTarget()->setFocus();
    QTest::keyClicks(isbn->focusTarget(), kLookupIsbn);
    QTest::keyClick(isbn->focusTarget(), Qt::Key_Return);
    EXPECT_EQ(entryQuestions, 0);  // the ISBN alone is not a typed entry
    ASSERT_TRUE(idle(dialog));
    EXPECT_EQ(basic(dialog)["title"], "By Enter");

    DynamicEntryField* title = field(dialog, "basic", "title");
    title->focusTarget()->setFocus();
    QTest::keyClick(title->focusTarget(), Qt::Key_Return);
    EXPECT_TRUE(dialog.showingCandidates());
    ASSERT_TRUE(idle(dialog));
    ASSERT_EQ(dialog.titleCandidates().size(), 1u);
    EXPECT_EQ(dialog.titleCandidates()[0].title, "Listed");
}

// Results that arrive after the dialog closed are dropped.
TEST_F(AddItemDiscoveryTest, ResultsAfterClosingAreDropped) {
    auto hold = holdOpenLibrary("Late");
    auto opts = options();
    auto api = cloud.client();
    opts.makeDiscovery = [api, hold, this] {
        return std::make_shared<const CatalogDiscoveryService>(
            api, settings, std::vector<std::shared_ptr<const CatalogDiscoveryProvider>>{hold});
    };
    {
        CollectionAddItemDialog dialog(std::move(opts));
        dialog.show();
        dialog.discoverByIsbn(kLookupIsbn);
        ASSERT_TRUE(processEventsUntil([&] { return hold->calls == 1; }));
        dialog.cancelButton()->click();
        EXPECT_FALSE(dialog.isVisible());
        hold->release();
        QThreadPool::globalInstance()->waitForDone(5000);
        testing::processEventsFor(100);
        EXPECT_EQ(basic(dialog)["title"], "");
        EXPECT_TRUE(dialog.discoveryBusy());
    }
    testing::processEventsFor(50);
}

// The overlay on its own: counts only after an answer, "Not set" for a bare candidate, and a
// cover that fails to load leaves the book mark.
TEST(TitleCandidateOverlayUi, BareCandidatesAndSourceCounts) {
    CoverPreviewFrame::setRemoteLoader(
        [](QObject*, const QString&, std::function<void(QByteArray)> done) { done(QByteArray("not a picture")); });
    QWidget host;
    host.resize(1000, 700);
    std::vector<std::string> chosen;
    TitleCandidateOverlay overlay(CatalogDiscoverySettings{}, [] {},
                                  [&](const CatalogDiscoveryRecord& record) { chosen.push_back(record.provider); }, &host);
    host.show();
    TitleCandidateOverlay::State state;
    state.mode = "issn";
    state.query = "0028-0836";
    CatalogDiscoveryRecord bare;
    bare.provider = "crossref";
    bare.coverUrl = "https://covers.example.org/broken.jpg";
    state.candidates = {bare};
    state.steps.set("crossref", Status::fulfilled);
    state.steps.set("openalex", Status::failed);
    state.counts = {{"crossref", 3}, {"openalex", 0}};
    overlay.setState(state);
    overlay.show();

    EXPECT_EQ(overlay.titleLabel()->text(), "Title Search Results");
    EXPECT_EQ(overlay.sourceTexts()[3], "Crossref: Found (3)");
    EXPECT_EQ(overlay.sourceTexts()[4], "OpenAlex: Failed");
    EXPECT_EQ(overlay.sourceTexts()[1], "Open Library: No match");
    ASSERT_EQ(overlay.cards().size(), 1u);
    QFrame* card = overlay.cards()[0];
    EXPECT_EQ(card->findChild<QLabel*>("candidateTitle")->text(), "Not set");
    EXPECT_EQ(card->findChild<QLabel*>("candidateIdentifiers")->text(), "Not set");
    EXPECT_EQ(card->findChild<QLabel*>("candidateFacts"), nullptr);
    auto* cover = card->findChild<CatalogCandidateCover*>();
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->state(), CatalogCandidateCover::State::Failed);
    card->findChild<QPushButton*>("candidateSelect")->click();
    EXPECT_EQ(chosen, std::vector<std::string>{"crossref"});
    CoverPreviewFrame::setRemoteLoader(
        [](QObject*, const QString&, std::function<void(QByteArray)> done) { done(QByteArray()); });
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

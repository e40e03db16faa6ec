#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/widgets/operational_table_view.h"
#include "core/widgets/small_data_table.h"
#include "features/library_locations/presentation/shelf_items_dialog.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;
using testing::TemporaryDirectory;
using Json = nlohmann::ordered_json;

// The dialog over an in-memory shelf, its register answering like the accession register.
class ShelfItemsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int index = 1; index <= 30; ++index) {
            shelf.push_back({{"title", "Book " + std::to_string(index)},
                             {"materialType", "book"},
                             {"accessionNumber", "ACC-" + std::to_string(index)},
                             {"status", index == 1 ? "checked_out" : "available"}});
        }
    }
    ShelfItemsDialogServices services() {
        ShelfItemsDialogServices services;
        services.repository = [this] {
            return std::make_shared<ShelfItemsRepository>(
                [](std::string_view) { return true; },
                [this](const std::string&, int limit, int offset, const std::string& search, const std::string& code) {
                    ++pageCalls;
                    if (failLoads) throw std::runtime_error("register offline");
                    EXPECT_EQ(code, "A/1 (east)");
                    CollectionItemPageResult page;
                    std::vector<Json> matching;
                    for (const auto& item : shelf) {
                        if (item["title"].get<std::string>().find(search) != std::string::npos) matching.push_back(item);
                    }
                    page.total = static_cast<long long>(matching.size());
                    for (int index = offset; index < offset + limit && index < page.total; ++index) {
                        page.items.push_back(matching[static_cast<std::size_t>(index)]);
                    }
                    return page;
                });
        };
        services.organizationId = [] { return std::string("org"); };
        services.libraryId = [this] { return library; };
        services.savePath = [this](QWidget*, const QString&, const QString& fileName) -> std::optional<std::filesystem::path> {
            suggested = fileName;
            if (cancelSave) return std::nullopt;
            return folder.path() / "items.CSV";
        };
        return services;
    }
    std::unique_ptr<ShelfItemsDialog> open(const std::string& name = "") {
        auto dialog = std::make_unique<ShelfItemsDialog>(services(), "org", "lib-1", "A/1 (east)", name);
        dialog->show();
        EXPECT_TRUE(processEventsUntil([&] { return !dialog->isLoading(); }));
        return dialog;
    }

    std::vector<Json> shelf;
    std::string library = "lib-1";
    bool failLoads = false;
    bool cancelSave = false;
    int pageCalls = 0;
    QString suggested;
    TemporaryDirectory folder;
};

TEST_F(ShelfItemsDialogTest, LoadsPagesSearchesAndTitles) {
    auto dialog = open();
    EXPECT_EQ(dialog->titleText(), "View Items - A/1 (east)");
    EXPECT_EQ(dialog->total(), 30);
    ASSERT_EQ(dialog->items().size(), 25u);
    ASSERT_NE(dialog->table(), nullptr);
    EXPECT_EQ(dialog->table()->scrollingView()->model()->index(0, 5).data().toString(), "Issued");
    EXPECT_EQ(dialog->table()->scrollingView()->model()->index(0, 2).data().toString(), "Book");

    dialog->goToPage(1);
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isLoading(); }));
    EXPECT_EQ(dialog->items().size(), 5u);

    dialog->searchField()->setText("  Book 30 ");
    dialog->searchItems();
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isLoading(); }));
    EXPECT_EQ(dialog->pageIndex(), 0);
    EXPECT_EQ(dialog->total(), 1);

    dialog->searchField()->setText("nothing here");
    dialog->searchItems();
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isLoading(); }));
    EXPECT_EQ(dialog->total(), 0);
    EXPECT_NE(dialog->findChild<QLabel*>("shelf-items-empty"), nullptr);
    EXPECT_EQ(open("East wall")->titleText(), "View Items - A/1 (east) / East wall");
}

TEST_F(ShelfItemsDialogTest, FailureOffersRetryAndAnotherLibraryShowsTheChoice) {
    failLoads = true;
    auto dialog = open();
    EXPECT_EQ(dialog->errorText(), "Unable to load shelf items. Try again.");
    failLoads = false;
    auto* retry = dialog->findChild<QPushButton*>("shelf-items-retry");
    ASSERT_NE(retry, nullptr);
    retry->click();
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isLoading() && dialog->total() == 30; }));
    EXPECT_TRUE(dialog->errorText().isEmpty());

    library = "lib-2";
    dialog->load();
    EXPECT_EQ(dialog->errorText(), "Choose a library in the main header to load shelf locations.");
    EXPECT_EQ(dialog->total(), 0);
    EXPECT_TRUE(dialog->items().empty());
}

TEST_F(ShelfItemsDialogTest, ExportWritesEveryMatchingRowAndCancelEndsQuietly) {
    auto dialog = open();
    dialog->exportItems("csv");
    EXPECT_TRUE(dialog->isExporting());
    EXPECT_FALSE(dialog->closeButton()->isEnabled());
    dialog->reject();  // locked open while exporting
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isExporting(); }));
    EXPECT_EQ(suggested, "shelf-items-A-1-east.csv");
    std::ifstream in(folder.path() / "items.CSV", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string csv = bytes.str();
    EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(csv.find("Collections"), std::string::npos);
    EXPECT_NE(csv.find("Book 30"), std::string::npos);
    EXPECT_NE(csv.find("Issued"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "items.CSV.csv"));
    EXPECT_TRUE(dialog->closeButton()->isEnabled());

    cancelSave = true;
    std::filesystem::remove(folder.path() / "items.CSV");
    dialog->exportItems("csv");
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->isExporting(); }));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "items.CSV"));
}

TEST_F(ShelfItemsDialogTest, InvalidEmbeddedCoverShowsThePlaceholder) {
    shelf.resize(2);
    shelf[0]["imageUrl"] = "data:image/png;base64,%%%not-base64";
    shelf[1]["coverUrl"] = "/etc/hostname";
    auto dialog = open();
    ASSERT_NE(dialog->table(), nullptr);
    int placeholders = 0;
    for (auto* label : dialog->table()->findChildren<QLabel*>()) placeholders += label->accessibleName() == "No cover image";
    EXPECT_EQ(placeholders, 2);
}

TEST(ShelfItemsCountButton, ShowsTheCountAndOpens) {
    int pressed = 0;
    ShelfItemsCountButton button(3, "View Items: A-1", [&] { ++pressed; });
    EXPECT_EQ(button.toolTip(), "View Items: A-1");
    EXPECT_EQ(button.accessibleName(), "View Items: A-1 (3)");
    EXPECT_TRUE(button.text().startsWith("3"));
    button.click();
    EXPECT_EQ(pressed, 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

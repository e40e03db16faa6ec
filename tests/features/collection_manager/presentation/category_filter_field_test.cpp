#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include <nlohmann/json.hpp>

#include "core/widgets/ui_timer.h"
#include "features/collection_manager/presentation/collections/category_filter_field.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

// A loader over `count` categories named "Category 1"...; the first is the uncategorized value.
struct CategoryLoaderFake {
    int count = 26;
    std::mutex mutex;
    std::vector<std::string> searches;

    CategoryPageLoader loader() {
        return [this](const std::string& search, int offset, int limit) {
            {
                std::lock_guard lock(mutex);
                searches.push_back(search);
            }
            Json items = Json::array();
            for (int i = offset; i < std::min(count, offset + limit); ++i) {
                items.push_back({{"value", i == 0 ? std::string("\"\"") : Json("Category " + std::to_string(i)).dump()}});
            }
            return Json{{"items", items}, {"total", count}};
        };
    }
};

void waitForChooser(CategoryChooser& chooser) {
    ASSERT_TRUE(processEventsUntil([&] {
        QThreadPool::globalInstance()->waitForDone(5);
        return !chooser.loading();
    }));
}

}  // namespace

TEST(CategoryFilterFieldTest, LabelsAndTheDisabledStateWithoutAType) {
    EXPECT_EQ(categoryFilterLabel(""), "All");
    EXPECT_EQ(categoryFilterLabel("\"Science\""), "Science");
    EXPECT_EQ(categoryFilterLabel("\"\""), "Uncategorized");
    EXPECT_EQ(categoryFilterLabel("Plain name"), "Plain name");

    CategoryFilterField field({}, {});
    for (const char* type : {"ALL", " all ", ""}) {
        field.setState(type, "\"Science\"");
        EXPECT_FALSE(field.isEnabled()) << type;
        EXPECT_EQ(field.text(), "Select a material type first");
    }
    field.setState("book", "\"\"");
    EXPECT_TRUE(field.isEnabled());
    EXPECT_EQ(field.text(), QStringLiteral("Uncategorized \u2014 No category recorded"));
}

TEST(CategoryFilterFieldTest, TheChooserPagesTwentyFiveAtATimeAndDebouncesTyping) {
    CategoryLoaderFake fake;
    CategoryChooser chooser("\"Category 3\"", fake.loader());
    waitForChooser(chooser);
    EXPECT_EQ(chooser.total(), 26);
    EXPECT_EQ(chooser.list()->count(), 26);  // "All" and 25 categories
    EXPECT_TRUE(chooser.positionLabel()->text().contains("26 categories"));
    EXPECT_TRUE(chooser.positionLabel()->text().contains("1/2"));
    EXPECT_TRUE(chooser.list()->item(1)->text().contains("No category recorded"));
    chooser.nextButton()->click();
    waitForChooser(chooser);
    EXPECT_EQ(chooser.page(), 1);
    EXPECT_FALSE(chooser.nextButton()->isEnabled());

    // Three quick letters send one request, after the pause.
    {
        ManualUiTimeSource time;
        const auto before = fake.searches.size();
        QTest::keyClicks(chooser.searchBox(), "sci");
        time.advance(249);
        QThreadPool::globalInstance()->waitForDone();
        EXPECT_EQ(fake.searches.size(), before);
        time.advance(1);
        waitForChooser(chooser);
        ASSERT_EQ(fake.searches.size(), before + 1);
        EXPECT_EQ(fake.searches.back(), "sci");
        EXPECT_EQ(chooser.page(), 0);
    }
    // Choosing "All" answers the empty text.
    chooser.list()->itemClicked(chooser.list()->item(0));
    ASSERT_TRUE(chooser.chosen());
    EXPECT_EQ(*chooser.chosen(), "");
}

TEST(CategoryFilterFieldTest, NoCategoriesAndAFailedLoad) {
    CategoryLoaderFake fake;
    fake.count = 0;
    CategoryChooser empty("", fake.loader());
    waitForChooser(empty);
    EXPECT_EQ(empty.statusLabel()->text(), "No categories match your search.");
    EXPECT_TRUE(empty.positionLabel()->text().contains("1/1"));

    CategoryChooser failing("", [](const std::string&, int, int) -> Json { throw std::runtime_error("offline"); });
    waitForChooser(failing);
    EXPECT_TRUE(failing.failed());
    EXPECT_EQ(failing.statusLabel()->text(), "Unable to load categories. Try again.");
    EXPECT_FALSE(failing.positionLabel()->isVisibleTo(&failing));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

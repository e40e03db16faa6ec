#include <QPushButton>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/presentation/collections/collections_batch_bar.h"
#include "features/collection_manager/presentation/collections/collections_page.h"
#include "collections_label_road_fixture.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

// The road of a librarian preparing spine labels in local mode.
class CollectionsLabelListRoad : public testing::CollectionsLabelRoadTest {};

TEST_F(CollectionsLabelListRoad, TwoTickedRecordsBecomeALabelListOfTheirCopiesWithCallNumbers) {
    catalogue("Dune", {"D-1", "D-2"}, "813.54 HER");
    catalogue("Emma", {"E-1"}, "823.7 AUS");
    catalogue("Ulysses", {"U-1"}, "823.912 JOY");
    auto pageServices = services();
    std::vector<std::string> opened;
    pageServices.openLabelPrinting = [&](QWidget*, const std::string& listId) { opened.push_back(listId); };
    auto page = std::make_unique<CollectionsPage>(pageServices);
    page->resize(1400, 900);
    page->show();
    settle(*page);
    ASSERT_EQ(page->items().rows().size(), 3u);
    for (const auto& row : page->items().rows()) {
        if (row.title == "Dune" || row.title == "Emma") page->setRowSelected(row.id, true);
    }
    ASSERT_TRUE(page->batchBar()->labelsButton()->isVisible());
    EXPECT_EQ(page->batchBar()->labelsButton()->text(), "Create label list");
    page->batchBar()->labelsButton()->click();
    settle(*page);

    ASSERT_TRUE(page->message());
    EXPECT_EQ(page->message()->toStdString(), "Label list prepared for 3 copies.");
    ASSERT_EQ(opened.size(), 1u);
    const Json detail = labelService->getLabelListDetail(opened[0]);
    EXPECT_EQ(detail["list"]["source_type"], "collections");
    EXPECT_EQ(detail["list"]["description"], "Created from selected collection rows.");
    std::vector<std::string> labels;
    for (const auto& item : detail["items"]) {
        labels.push_back(item["accession_number"].get<std::string>() + " " + item["call_number"].get<std::string>());
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"D-1 813.54 HER", "D-2 813.54 HER", "E-1 823.7 AUS"}));
    EXPECT_EQ(labelService->getWorkspace(kTenant)["label_lists"].size(), 1u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

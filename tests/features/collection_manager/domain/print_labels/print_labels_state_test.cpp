#include <gtest/gtest.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "core/domain/print_labels/label_format_error.h"
#include "features/collection_manager/domain/print_labels/print_labels_state.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;
using print_labels::PrintLabelsState;

const auto kNow = std::chrono::system_clock::time_point(std::chrono::seconds(1766000000));

Json listRow(const std::string& id, const std::string& name, Json items = 0, const std::string& source = "collections") {
    return Json{{"id", id}, {"name", name}, {"items_count", items}, {"source_type", source}};
}

PrintLabelsState withLists(std::vector<Json> lists) {
    PrintLabelsState state = print_labels::initialPrintLabelsState(std::nullopt, kNow);
    state.labelLists = std::move(lists);
    return state;
}

TEST(PrintLabelsStateTest, InitialListIdBlankOrUnknownLeavesNoListActiveAfterTheLoad) {
    for (const std::optional<std::string>& initial : {std::optional<std::string>(""), std::optional<std::string>("gone")}) {
        PrintLabelsState state = print_labels::initialPrintLabelsState(initial, kNow);
        if (initial->empty()) {
            EXPECT_TRUE(state.selectedListIds.empty());
        }
        const Json workspace{{"label_lists", Json::array({listRow("L1", "Shelf A", 3)})}};
        print_labels::applyLabelWorkspace(state, print_labels::parseLabelWorkspace(workspace, kNow), {});
        EXPECT_FALSE(state.activeListId && !state.activeListId->empty()) << *initial;
        EXPECT_TRUE(state.selectedListIds.empty()) << *initial;
        ASSERT_EQ(state.listItems.size(), 1u);
        EXPECT_EQ(state.listItems[0]["title"], "Mahabharata");
    }
    PrintLabelsState known = print_labels::initialPrintLabelsState(std::string("L1"), kNow);
    print_labels::applyLabelWorkspace(
        known, print_labels::parseLabelWorkspace(Json{{"label_lists", Json::array({listRow("L1", "Shelf A")})}}, kNow), {});
    EXPECT_EQ(known.activeListId, "L1");
    EXPECT_EQ(known.selectedListIds, std::vector<std::string>{"L1"});
}

TEST(PrintLabelsStateTest, WorkspaceTemplatesProfilesAndSettingsAreReconciled) {
    PrintLabelsState state = print_labels::initialPrintLabelsState(std::nullopt, kNow);
    state.selectedTemplateId = "saved-archived";
    const Json workspace = Json::parse(R"({
        "starter_templates":[{"id":"starter-barcode-label","name":"Barcode Label","protected":true}],
        "templates":[{"id":"saved-archived","name":"Old","status":"archived"}, "not a map"],
        "printer_calibration_profiles":[{"id":"P1"},{"id":"P2"}],
        "settings":{"default_output":"PRINT"}})");
    print_labels::applyLabelWorkspace(state, print_labels::parseLabelWorkspace(workspace, kNow), {});
    EXPECT_EQ(state.templates.size(), 2u);
    EXPECT_EQ(state.selectedTemplateId, "starter-barcode-label");
    EXPECT_EQ(state.printerProfiles.size(), 2u);
    EXPECT_EQ(print_labels::defaultLabelOutput(state.settings), "pdf");

    print_labels::applyLabelWorkspace(state, print_labels::parseLabelWorkspace(Json::object(), kNow), {});
    EXPECT_FALSE(state.selectedTemplateId);
    EXPECT_EQ(print_labels::selectedLabelTemplate(state)["id"], "starter-barcode-label");

    EXPECT_THROW(print_labels::parseLabelWorkspace(Json{{"label_lists", "x"}}, kNow), print_labels::LabelShapeError);
    EXPECT_THROW(print_labels::parseLabelWorkspace(Json{{"settings", Json::array()}}, kNow), print_labels::LabelShapeError);
}

TEST(PrintLabelsStateTest, TickCallbacksMoveTheActiveListInTickingOrder) {
    PrintLabelsState state = withLists({listRow("A", "A"), listRow("B", "B"), listRow("C", "C")});
    print_labels::tickLabelList(state, "B", true);
    EXPECT_EQ(state.activeListId, "B");
    print_labels::tickLabelList(state, "A", true);
    print_labels::tickLabelList(state, "", true);
    EXPECT_EQ(state.selectedListIds, (std::vector<std::string>{"B", "A"}));
    print_labels::tickLabelList(state, "B", false);
    EXPECT_EQ(state.activeListId, "A");

    print_labels::tickLabelLists(state, {"C", "B"}, true);
    EXPECT_EQ(state.selectedListIds, (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(state.activeListId, "A");
    print_labels::tickLabelLists(state, {"A", "C"}, false);
    EXPECT_EQ(state.activeListId, "B");
    print_labels::tickLabelLists(state, {"B"}, false);
    EXPECT_FALSE(state.activeListId);

    print_labels::openLabelList(state, "C");
    EXPECT_EQ(state.activeListId, "C");
    EXPECT_EQ(state.selectedListIds, std::vector<std::string>{"C"});
    print_labels::openLabelList(state, "");
    EXPECT_FALSE(state.activeListId);
    EXPECT_TRUE(state.selectedListIds.empty());
}

TEST(PrintLabelsStateTest, ItemCountsOfSelections) {
    struct Case {
        const char* name;
        std::vector<Json> lists;
        std::vector<std::string> ticked;
        std::size_t loadedItems;
        long long expected;
    };
    const Case cases[] = {
        {"no lists: the one preview sample", {}, {}, 1, 1},
        {"lists but none ticked", {listRow("A", "A", 4)}, {}, 1, 0},
        {"two ticked lists summed, text and real counts read", {listRow("A", "A", "4"), listRow("B", "B", 2.6)}, {"A", "B"}, 1, 7},
        {"ticked lists reporting 0 use the loaded items", {listRow("A", "A", 0)}, {"A"}, 5, 5},
        {"blank ticks do not count", {listRow("A", "A", 4)}, {"  "}, 3, 0},
    };
    for (const auto& c : cases) {
        PrintLabelsState state = withLists(c.lists);
        state.selectedListIds = c.ticked;
        state.listItems.assign(c.loadedItems, Json::object());
        EXPECT_EQ(print_labels::selectedGenerationItemCount(state), c.expected) << c.name;
    }
    PrintLabelsState metric = withLists({listRow("A", "A", 0), listRow("B", "B", 9)});
    metric.activeListId = "B";
    EXPECT_EQ(print_labels::selectedListsTotalItems(metric), 9);
}

TEST(PrintLabelsStateTest, OutputFileNamesFollowTheSelectedLists) {
    struct Case {
        std::vector<Json> lists;
        std::vector<std::string> ticked;
        std::optional<std::string> active;
        const char* expected;
    };
    const std::vector<Json> abc{listRow("1", "A"), listRow("2", "B"), listRow("3", "C")};
    const Case cases[] = {
        {{}, {}, std::nullopt, "print-label-preview-sample.pdf"},
        {{listRow("1", "Spine labels (2025)")}, {"1"}, std::nullopt, "Spine-labels-2025.pdf"},
        {abc, {"1", "2", "3"}, std::nullopt, "A-and-2-more.pdf"},
        {{listRow("1", "Shelf A"), listRow("2", "Shelf B")}, {"1", "2"}, std::nullopt, "Shelf-A-Shelf-B.pdf"},
        {{listRow("x/y 1", "")}, {"x/y 1"}, std::nullopt, "print-label-list-x-y-1.pdf"},
        {{listRow("1", ""), listRow("2", "")}, {"1", "2"}, std::nullopt, "selected-label-lists.pdf"},
        {abc, {}, std::string("2"), "B.pdf"},
    };
    for (const auto& c : cases) {
        PrintLabelsState state = withLists(c.lists);
        state.selectedListIds = c.ticked;
        state.activeListId = c.active;
        EXPECT_EQ(print_labels::outputPdfFileName(state), c.expected);
    }
}

TEST(PrintLabelsStateTest, DeletingListsMovesTheActiveListAndShowsTheSample) {
    PrintLabelsState state = withLists({listRow("A", "A"), listRow("B", "B"), listRow("C", "C")});
    state.selectedListIds = {"A", "C", "B"};
    state.activeListId = "A";
    state.listItems = {Json{{"title", "Loaded"}}};
    print_labels::removeLabelLists(state, {"A"});
    EXPECT_EQ(state.activeListId, "C");
    EXPECT_EQ(state.listItems.at(0)["title"], "Mahabharata");
    EXPECT_EQ(state.labelLists.size(), 2u);

    state.selectedListIds = {" B ", "B", "", "C"};
    EXPECT_EQ(print_labels::labelListIdsToDelete(state), (std::vector<std::string>{"B", "C"}));
}

TEST(PrintLabelsStateTest, DefaultProfileAndDefaultOutput) {
    const std::vector<Json> profiles{Json{{"id", "1"}, {"is_default", "true"}},
                                     Json{{"id", "2"}, {"is_default", true}, {"status", "archived"}},
                                     Json{{"id", "3"}, {"is_default", true}}};
    ASSERT_NE(print_labels::defaultPrinterProfile(profiles), nullptr);
    EXPECT_EQ((*print_labels::defaultPrinterProfile(profiles))["id"], "3");
    EXPECT_EQ(print_labels::defaultPrinterProfile({}), nullptr);

    EXPECT_TRUE(print_labels::shouldStoreDefaultOutput(Json{{"default_output", "pdf"}}, "print"));
    EXPECT_FALSE(print_labels::shouldStoreDefaultOutput(Json{{"default_output", "print"}}, "print"));
    EXPECT_FALSE(print_labels::shouldStoreDefaultOutput(Json::object(), "png"));
}

TEST(PrintLabelsStateTest, SystemPrintersSortDefaultFirstAndKeepAnUnlistedChoice) {
    using print_labels::SystemPrinter;
    const auto sorted = print_labels::sortedSystemPrinters(
        {{"b", "beta", false, true}, {"z", "Zeta", true, true}, {"a", "Alpha", false, true}, {"o", "Offline", false, false}});
    std::vector<std::string> names;
    for (const auto& printer : sorted) names.push_back(printer.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Zeta", "Alpha", "beta"}));
    EXPECT_EQ(print_labels::reconcileSelectedPrinter(std::nullopt, sorted)->name, "Zeta");
    const SystemPrinter gone{"g", "Gone", false, true};
    EXPECT_EQ(print_labels::reconcileSelectedPrinter(gone, sorted), gone);
    EXPECT_FALSE(print_labels::reconcileSelectedPrinter(std::nullopt, {}));
}

TEST(PrintLabelsStateTest, SearchMatchesNameSourceAndLastGeneration) {
    const std::vector<Json> lists{listRow("1", "Week 3"), listRow("2", "Spine", 0, "periodicals")};
    EXPECT_EQ(print_labels::filterLabelLists(lists, "  PERIODICAL ").size(), 1u);
    EXPECT_EQ(print_labels::filterLabelLists(lists, "").size(), 2u);
    EXPECT_TRUE(print_labels::filterLabelLists(lists, "zzz").empty());
}

TEST(PrintLabelsStateTest, LastGenerationShowsTheOrganizationsDate) {
    struct Case {
        const char* stamp;
        const char* zone;
        const char* pattern;
        const char* shown;
    };
    // 19:30 UTC on 29 December is already 30 December in Dhaka, still the 29th in New York.
    const Case cases[] = {
        {"2026-12-29T19:30:00.000Z", "Asia/Dhaka", "d/m/Y", "30/12/2026"},
        {"2026-12-29T19:30:00.000Z", "America/New_York", "d/m/Y", "29/12/2026"},
        {"2026-12-29T19:30:00.000Z", "Asia/Dhaka", "Y-m-d", "2026-12-30"},
        {"", "Asia/Dhaka", "d/m/Y", ""},
        {"   ", "Asia/Dhaka", "d/m/Y", ""},
    };
    for (const auto& c : cases) {
        Json row = listRow("1", "Week 3");
        row["last_generated_at"] = c.stamp;
        EXPECT_EQ(print_labels::labelListGeneratedText(row, c.zone, c.pattern), c.shown) << c.stamp << " " << c.zone;
    }
    EXPECT_EQ(print_labels::labelListGeneratedText(listRow("2", "Never"), "Asia/Dhaka", "d/m/Y"), "")
        << "a list that never made labels";
}

TEST(PrintLabelsStateTest, PreviewSamplesOverlayTheBuiltInRows) {
    const Json merged = print_labels::mergedPreviewSamples(Json{{"samples", {{"min", {{"title", "Tiny"}}}, {"max", "x"}}}});
    EXPECT_EQ(merged["min"]["title"], "Tiny");
    EXPECT_EQ(merged["max"]["title"], "The Complete Illustrated Encyclopedia of Library Label Printing");
    EXPECT_EQ(print_labels::previewSampleForMode(merged, "unknown")["title"], "Mahabharata");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

#include <gtest/gtest.h>

#include <string>

#include "features/visitor_manager/presentation/visitor_desk_dialogs.h"
#include "features/visitor_manager/presentation/visitor_register_dialogs.h"
#include "support/dialog_on_screen.h"
#include "support/long_inputs.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class VisitorDialogsOnScreenTest : public UiStateFixture {};

}  // namespace

TEST_F(VisitorDialogsOnScreenTest, EveryDialogOfTheDeskAndTheRegisterLiesInsideTheScreen) {
    const std::string longName = longPersonName(255);  // the longest the desk takes
    const Json visit{{"id", "v-1"},           {"status", "completed"},       {"visitor_type", "guest"},
                     {"guest_name", longName}, {"guest_phone", "01700000100"}, {"purpose", "study"},
                     {"entry_method", "manual"}, {"entered_at", "2026-03-01T08:00:00.000Z"},
                     {"exited_at", "2026-03-01T10:00:00.000Z"}};
    std::vector<Json> members;
    for (int i = 0; i < 30; ++i) {
        members.push_back(Json{{"id", "m-" + std::to_string(i)}, {"full_name", "Reader " + std::to_string(i)},
                               {"library_card_number", "LIB-" + std::to_string(i)}});
    }
    const VisitorDetailsDialog::Display display{"d/m/Y", "h:i A", "Asia/Dhaka"};
    expectDialogsInsideTheScreen({
        {"guest entry", [](QWidget* window) { return std::make_unique<GuestEntryDialog>(window); }},
        {"member choice", [&](QWidget* window) { return std::make_unique<VisitorMemberChoiceDialog>(members, window); }},
        {"details",
         [&](QWidget* window) {
             return std::make_unique<VisitorDetailsDialog>([visit] { return Json{{"visit", visit}, {"activities", Json::array()}}; },
                                                           display, window);
         }},
        {"delete", [](QWidget* window) { return std::make_unique<VisitorDeleteDialog>(window); }},
        {"exit all", [](QWidget* window) { return std::make_unique<VisitorExitAllDialog>(2000, "4821", window); }},
        {"correction",
         [&](QWidget* window) { return std::make_unique<VisitorCorrectionDialog>(visit, display, nullptr, window); }},
    });
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing

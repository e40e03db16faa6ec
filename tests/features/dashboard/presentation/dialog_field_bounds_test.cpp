#include <QDialog>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/collection_manager/presentation/copies/copy_deletion_confirm_dialog.h"
#include "features/libraries/presentation/library_form_dialog.h"
#include "features/library_locations/presentation/inventory/inventory_start_dialog.h"
#include "features/library_locations/presentation/location_dialogs.h"
#include "features/member_types/presentation/member_type_dialog.h"
#include "features/member_types/presentation/membership_plan_dialog.h"
#include "features/members/presentation/member_import_cancel_dialog.h"
#include "features/reading_room/presentation/reading_room_reservations_view.h"
#include "features/settings/presentation/calendar/calendar_dialogs.h"
#include "features/visitor_manager/presentation/visitor_desk_dialogs.h"
#include "features/visitor_manager/presentation/visitor_register_dialogs.h"
#include "support/editor_bounds.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// The dialogs that take typed text and open without a service behind them: each field a
// librarian can type or paste into holds a maximum (the pages are walked by their road).
struct DialogCase {
    const char* name;
    std::function<QDialog*()> make;
};

TEST(DialogFieldBounds, EveryTypedFieldOfTheseDialogsHoldsAMaximum) {
    const std::vector<DialogCase> cases{
        {"guest entry", [] { return new GuestEntryDialog; }},
        {"visitor exit all", [] { return new VisitorExitAllDialog(3, "1234"); }},
        {"holiday", [] { return new HolidayDialog(HolidayDialog::Setup{.date = {2026, 5, 1}, .mayManage = true}); }},
        {"shelf location", [] { return new LocationFormDialog(std::nullopt, {}); }},
        {"library", [] { return new LibraryFormDialog(std::nullopt, QString(), {}, {}); }},
        {"inventory start", [] { return new InventoryStartDialog({}, QStringLiteral("Check")); }},
        {"member type",
         [] { return new MemberTypeDialog(MemberTypeEditorState(std::nullopt, "local-organization", std::nullopt, {}), {}); }},
        {"membership plan",
         [] {
             return new MembershipPlanDialog(MembershipPlanEditorState(std::nullopt, "local-organization", {}, std::nullopt),
                                             QStringLiteral("$"));
         }},
        {"member import cancel", [] { return new MemberImportCancelDialog; }},
        {"copy deletion", [] { return new CopyDeletionConfirmDialog(2, "1234", false, {}); }},
        {"reservation cancel", [] { return new ReservationCancelDialog; }},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dialog(c.make());
        EXPECT_FALSE(testing::typedEditors(*dialog).empty());
        const QStringList unbounded = testing::unboundedEditors(*dialog);
        EXPECT_TRUE(unbounded.isEmpty()) << unbounded.join(QStringLiteral("\n")).toStdString();
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

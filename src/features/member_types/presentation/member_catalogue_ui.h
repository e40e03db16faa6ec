#pragma once

#include <QString>

#include <exception>
#include <string>
#include <string_view>

#include "core/localization/member_catalogue_texts.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/table_action_menu.h"
#include "core/widgets/localization_scope.h"

class QBoxLayout;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidgetItem;
class QToolButton;
class QWidget;

#include <functional>
#include <memory>

namespace shelvora {

class AppConfig;
class LibraryService;
class MemberTypeService;
class MembershipPlanService;

// Where the member types and plans pages get their services; an unset one comes from the
// application's backend (none when the application has no backend).
struct MemberCatalogueServices {
    std::function<std::shared_ptr<LibraryService>()> library;
    std::function<std::shared_ptr<MemberTypeService>()> memberTypes;
    std::function<std::shared_ptr<MembershipPlanService>()> membershipPlans;

    MemberCatalogueServices withDefaults(AppConfig& config) const;
};

// The member catalogue texts of the interface language.
inline const MemberCatalogueTexts& catalogueTexts() {
    return memberCatalogueTexts(LocalizationScope::current().language());
}
inline QString catalogueText(std::string_view MemberCatalogueTexts::*text) {
    return LocalizationScope::text(catalogueTexts().*text);
}

// A failure's own text without its first "Exception: ", trimmed; the fallback when it is empty or
// names the database layer.
QString cleanCatalogueError(const std::exception_ptr& failure, std::string_view fallback);

// The page's message line: red for an error, teal otherwise; hidden when empty.
void showCatalogueMessage(QLabel* label, const QString& success, const QString& error);

// The filter card's status select: "All statuses" ("all"), "Active" and "Inactive".
AppSelectField<std::string>* makeCatalogueStatusFilter(QWidget* parent);

// A list entry's name (at most two lines) and, when not empty, its code in teal under it.
QWidget* makeCatalogueIdentity(const QString& name, const QString& code);

// A plain table cell whose text starts on the reading side, whatever its own script.
QTableWidgetItem* makeCatalogueCell(const QString& text);

// A rounded pill in a table cell or card: teal for what is in force or done, amber for what waits
// or is off, slate otherwise.
enum class CataloguePillTone { Teal, Amber, Slate };
QWidget* makeCataloguePill(const QString& text, CataloguePillTone tone);

// The "Active" (teal) or "Inactive" (amber) pill of a list row or card.
QWidget* makeCatalogueStatusPill(bool active);

// The editors' header: the title, an optional control beside it (`extraWidth` wide) and a close
// cross, which rejects the dialog. Under 640 of width the control lies under the title, full width.
QPushButton* addCatalogueDialogHeader(QDialog* dialog, QBoxLayout* column, const QString& title, QWidget* extra,
                                      int extraWidth);

// A row's or card's actions button (the shared table action menu), centred in its cell.
QWidget* makeCatalogueActionMenu(TableActionItems items, const QString& rowTitle);

// A row's "Actions" button with its menu.
QToolButton* makeCatalogueActionButton(QMenu** menu);

}  // namespace shelvora

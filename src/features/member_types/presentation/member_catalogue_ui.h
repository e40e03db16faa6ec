#pragma once

#include <QString>

#include <exception>
#include <string>
#include <string_view>

#include "core/localization/member_catalogue_texts.h"
#include "core/widgets/localization_scope.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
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

// The top of a catalogue page: back button, title, count pill, "Refresh" and the add button.
struct CataloguePageHeader {
    QHBoxLayout* layout = nullptr;
    QLabel* count = nullptr;
    QPushButton* refresh = nullptr;
    QPushButton* add = nullptr;  // none when no add label is given
};
CataloguePageHeader makeCataloguePageHeader(QWidget* page, const QString& title, const QString& addLabel,
                                            std::function<void()> onClose);

// The filter row's search field and status select ("all", "active", "inactive").
QComboBox* makeCatalogueStatusFilter(QWidget* parent);

// A row's "Actions" button with its menu.
QToolButton* makeCatalogueActionButton(QMenu** menu);

}  // namespace shelvora

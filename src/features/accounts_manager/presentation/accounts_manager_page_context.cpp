#include <QString>

#include "core/config/app_config.h"
#include "core/localization/accounts_desk_texts.h"
#include "core/services/backend/backend_manager.h"
#include "core/utils/clock.h"
#include "core/widgets/localization_scope.h"
#include "features/accounts_manager/domain/accounts_desk_rules.h"
#include "features/accounts_manager/presentation/accounts_manager_page_dialog_parts.h"
#include "features/accounts_manager/presentation/accounts_manager_page_dialogs.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "features/settings/domain/organization_calendar_rules.h"

namespace shelvora {

const AccountsDeskTexts& accountsDeskUiTexts() { return accountsDeskTexts(LocalizationScope::current().language()); }

CalendarDate AccountsDeskContext::currentDay() const {
    return today ? today() : organization_calendar::organizationToday("UTC", systemClockInstance());
}

QString AccountsDeskContext::locale() {
    const std::string_view name = accounts_desk::localeName(LocalizationScope::current().language());
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

std::optional<CalendarDate> AccountsDeskContext::chooseDate(QWidget* parent, const CalendarDate& initial,
                                                            const CalendarDate& first, const CalendarDate& last) const {
    return pickDate ? pickDate(parent, initial, first, last)
                    : accounts_dialog_parts::calendarDialog(parent, initial, first, last);
}

AccountsDeskContext AccountsDeskContext::fromConfig(AppConfig& config, DocumentPrinter& printer) {
    AccountsDeskContext context;
    if (auto* services = dynamic_cast<ServiceBackendManager*>(&config.backendManager())) context.accounts = services->accounts();
    context.organizationId = config.tenantId().value_or("local-organization");
    context.libraryId = config.activeLibraryId();
    context.actorId = config.currentUserKey();
    context.organizationCurrency = config.currencyCode();
    AppConfig* app = &config;
    context.hasPermission = [app](std::string_view key) { return app->hasPermission(key); };
    const std::string zone = config.timezone();
    context.today = [zone] { return organization_calendar::organizationToday(zone, systemClockInstance()); };
    context.loadMaterialTypes = [app] {
        return CollectionMaterialTypeSettingsRepository::forAppConfig(*app).loadAll(defaultCatalogingMaterialTypeKeys());
    };
    context.documents = AccountDocumentPrintContext::fromConfig(config, printer);
    return context;
}

}  // namespace shelvora

#include "moc_accounts_manager_page_dialogs.cpp"

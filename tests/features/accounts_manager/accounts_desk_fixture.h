#pragma once

#include <QDialog>
#include <QThreadPool>

#include <memory>
#include <set>
#include <string>

#include "core/config/app_config.h"
#include "core/printing/recording_document_printer.h"
#include "core/widgets/snack_bar.h"
#include "features/accounts_manager/fake_accounts_service.h"
#include "features/accounts_manager/presentation/accounts_manager_page.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "support/app_config_fakes.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {

// The accounts desk over the in-memory accounts service: organization "org-1", library "lib-1",
// currency USD, the organization's day 2026-05-06, and the permission keys in `held`.
class AccountsDeskFixture : public UiStateFixture {
protected:
    AccountsDeskFixture() {
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setSessionUser({.userId = "7", .name = "Staff", .role = "librarian", .permissions = {}});
    }

    void TearDown() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        UiStateFixture::TearDown();
    }

    AccountsDeskContext context() {
        AccountsDeskContext context;
        context.accounts = accounts;
        context.organizationId = "org-1";
        context.libraryId = library;
        context.actorId = "staff-7";
        context.organizationCurrency = "USD";
        auto* keys = &held;
        context.hasPermission = [keys](std::string_view key) { return keys->count(std::string(key)) > 0; };
        context.today = [] { return CalendarDate{2026, 5, 6}; };
        auto* picks = &pickedDate;
        context.pickDate = [picks](QWidget*, const CalendarDate&, const CalendarDate&, const CalendarDate&) {
            return *picks;
        };
        auto* types = &materialTypes;
        context.loadMaterialTypes = [types] { return *types; };
        context.documents.accounts = accounts;
        context.documents.organizationId = "org-1";
        context.documents.actorId = "staff-7";
        context.documents.datePattern = "d/m/Y";
        context.documents.printer = &printer;
        return context;
    }

    void openPage(const std::string& section) {
        AccountsManagerPageOptions options;
        options.context = [this] { return context(); };
        options.openCollections = [this](const nlohmann::ordered_json& donation) { cataloguedDonations.push_back(donation); };
        options.openDocumentSettings = [this](QWidget*) { ++documentSettingsOpened; };
        options.printer = std::make_shared<RecordingDocumentPrinter>();
        page = std::make_unique<AccountsManagerPage>(*config, section, std::move(options));
        page->resize(1400, 900);
        page->show();
        ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading() && !page->isRefreshing(); }));
    }

    // The message bar over the page's window, or an empty text.
    QString message() const {
        const SnackBar* bar = page ? SnackBar::current(page.get()) : nullptr;
        return bar ? bar->text() : QString();
    }

    template <typename Dialog>
    Dialog* openedDialog() {
        Dialog* dialog = nullptr;
        processEventsUntil([&] { return (dialog = qobject_cast<Dialog*>(page->openDialog())) != nullptr; });
        return dialog;
    }

    AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<FakeAccountsService> accounts = std::make_shared<FakeAccountsService>();
    RecordingDocumentPrinter printer;
    std::set<std::string> held;
    std::optional<std::string> library = std::string("lib-1");
    std::optional<CalendarDate> pickedDate;
    CollectionMaterialTypeLoadResult materialTypes;
    std::vector<nlohmann::ordered_json> cataloguedDonations;
    int documentSettingsOpened = 0;
    std::unique_ptr<AccountsManagerPage> page;
};

}  // namespace shelvora::testing

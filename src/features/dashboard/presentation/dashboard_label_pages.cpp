#include <QEventLoop>
#include <QPointer>
#include <QStackedWidget>

#include "core/utils/support_logger.h"
#include "core/config/app_config.h"
#include "core/utils/clock.h"
#include "features/collection_manager/presentation/collections/collections_page.h"
#include "features/collection_manager/presentation/periodicals/periodicals_page.h"
#include "features/settings/domain/organization_calendar_rules.h"
#include "features/collection_manager/presentation/print_labels/print_labels_page.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/workspace_placeholder_page.h"

namespace shelvora {

QWidget* DashboardScreen::pushWorkspacePage(const std::function<QWidget*(std::function<void()> close)>& make,
                                            std::function<void()> left) {
    QPointer<DashboardScreen> self(this);
    auto page = std::make_shared<QPointer<QWidget>>();
    auto close = [self, page, left] {
        if (!self || !*page) return;
        self->closeWorkspacePage(*page);
        if (left) left();
    };
    QWidget* opened = make(std::move(close));
    *page = opened;
    _pages->addWidget(opened);
    _pages->setCurrentWidget(opened);
    return opened;
}

QWidget* DashboardScreen::makeCollectionsPage(std::function<void()> close) {
    auto services = CollectionsPageServices::forAppConfig(_config, std::move(close));
    if (services.createLabelList) {
        QPointer<DashboardScreen> self(this);
        services.openLabelPrinting = [self](QWidget*, const std::string& listId) {
            if (self) self->openLabelPrintingAndWait(listId);
        };
    }
    return new CollectionsPage(std::move(services), _pages);
}

QWidget* DashboardScreen::makePeriodicalsPage(std::function<void()> close, const std::string& initialSearch) {
    auto services = CollectionsPageServices::forAppConfig(_config, std::move(close));
    AppConfig* config = &_config;
    auto today = [config] { return organization_calendar::organizationToday(config->timezone(), systemClockInstance()); };
    return new PeriodicalsPage(std::move(services), std::move(today), initialSearch, _pages);
}

QWidget* DashboardScreen::makePrintLabelsPage(std::optional<std::string> initialListId, std::function<void()> close) {
    auto services = PrintLabelsPageServices::forAppConfig(_config, std::move(close));
    if (_options.openUrl) services.openUrl = _options.openUrl;
    QPointer<DashboardScreen> self(this);
    services.openListSource = [self](QWidget*, const std::string& source, std::function<void()> left) {
        if (!self) return;
        SupportLogger::action("DashboardScreen", "open label list source: " + source);
        self->pushWorkspacePage(
            [self, source](std::function<void()> closeSource) -> QWidget* {
                if (source == "periodicals") {
                    return self->makePeriodicalsPage(std::move(closeSource));
                }
                return self->makeCollectionsPage(std::move(closeSource));
            },
            std::move(left));
    };
    return new PrintLabelsPage(std::move(services), std::move(initialListId), _pages);
}

void DashboardScreen::openLabelPrintingAndWait(const std::string& listId) {
    SupportLogger::action("DashboardScreen", "open workspace page: PrintLabelsPage");
    // The page that made the list waits here until the librarian leaves the label workspace.
    QEventLoop waiting;
    QPointer<QEventLoop> loop(&waiting);
    QWidget* page = pushWorkspacePage(
        [this, listId](std::function<void()> close) {
            return makePrintLabelsPage(listId.empty() ? std::nullopt : std::optional<std::string>(listId),
                                       std::move(close));
        },
        [loop] {
            if (loop) loop->quit();
        });
    // Also when the page goes without being closed (the session ends).
    connect(page, &QObject::destroyed, &waiting, &QEventLoop::quit);
    waiting.exec();
}

}  // namespace shelvora

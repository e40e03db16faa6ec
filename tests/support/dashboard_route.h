#pragma once

#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

#include "core/config/app_config.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/screen_stack.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {

// A fresh screen stack whose dashboard route builds the dashboard over `options`; both `config`
// and `options` must outlive the stack (a road keeps them as fixture members).
inline void makeDashboardRoute(std::unique_ptr<ScreenStack>& stack, AppConfig& config,
                               const DashboardScreenOptions& options, QSize size) {
    stack = std::make_unique<ScreenStack>();
    stack->setRoute(QString::fromLatin1(AppRoutes::dashboard),
                    [&config, &options]() -> QWidget* { return new DashboardScreen(config, options); });
    stack->resize(size);
}

// Shows that dashboard and waits until its organization context has settled: what a librarian
// sees right after signing in. Null (with a test failure) when it never opens.
inline DashboardScreen* showDashboardRoute(std::unique_ptr<ScreenStack>& stack, AppConfig& config,
                                           const DashboardScreenOptions& options, QSize size) {
    makeDashboardRoute(stack, config, options, size);
    stack->show();
    auto* dashboard = qobject_cast<DashboardScreen*>(stack->showRoute(QString::fromLatin1(AppRoutes::dashboard)));
    EXPECT_NE(dashboard, nullptr);
    if (!dashboard) return nullptr;
    const bool settled = processEventsUntil([&] { return dashboard->organizationContextSettled(); });
    EXPECT_TRUE(settled);
    return settled ? dashboard : nullptr;
}

}  // namespace shelvora::testing

#pragma once

#include <QLabel>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/config/app_config_dependencies.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/implementations/sqlite/sqlite_auth_service.h"
#include "core/services/implementations/sqlite/sqlite_library_service.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/screen_stack.h"
#include "features/auth/presentation/login_screen.h"

namespace shelvora::testing {

// The store acts for whoever signs in, with that session's permissions, as the application does.
inline std::function<void(const SessionActor&)> actAsSignedInUser(SqliteDatabase& database) {
    SqliteDatabase* db = &database;
    return [db](const SessionActor& actor) {
        std::optional<std::vector<std::string>> permissions;
        if (!actor.hasFullAccess) permissions = actor.permissions;
        db->setCurrentActorContext(actor.hasFullAccess, actor.libraryIds, actor.userId, std::move(permissions));
    };
}

// The real sign-in screen over the local store, and a stand-in dashboard (a label named
// "dashboard") where a successful sign-in lands. `config` and `auth` must outlive the stack.
inline void addLocalSignInRoutes(ScreenStack& stack, AppConfig& config, SqliteDatabase& database,
                                 std::function<std::shared_ptr<AuthService>()> auth) {
    SqliteDatabase* db = &database;
    stack.setRoute(QString::fromLatin1(AppRoutes::login), [&config, db, auth]() -> QWidget* {
        LoginScreenOptions login;
        login.auth = auth;
        login.library = [db] { return std::make_shared<SqliteLibraryService>(*db); };
        return new LoginScreen(config, login);
    });
    stack.setRoute(QString::fromLatin1(AppRoutes::dashboard), [] {
        auto* dashboard = new QLabel(QStringLiteral("dashboard"));
        dashboard->setObjectName(QStringLiteral("dashboard"));
        return dashboard;
    });
}

}  // namespace shelvora::testing

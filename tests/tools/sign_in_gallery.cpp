// The sign-in screens with sample data, for looking at them in each theme, language and mode.
//   sign_in_gallery [--theme light|dark] [--lang en|bn|ar] [--scene SCENE] [--grab out.png]
// SCENE: login (local), cloud (login in cloud mode), notice (login with a sign-out notice),
// forgot, about, profile, camera; the dashboard shell: dashboard, dashboard-narrow, profile-menu,
// inbox, library-menu, library-wizard, workspace-header, scan-desk, sidebar, sidebar-rail,
// sidebar-quick, sidebar-drawer, quick-editor, workspace-placeholder, hub-search, hub-reports.
// Without --grab the window
// stays open.
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QPainter>
#include <QTimer>

#include "core/config/app_config.h"
#include "core/services/login_credential_vault.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/auth/presentation/forgot_password_dialog.h"
#include "features/auth/presentation/login_screen.h"
#include "features/dashboard/presentation/about_screen.h"
#include "features/dashboard/presentation/profile_camera_capture_dialog.h"
#include "features/dashboard/presentation/profile_edit_page.h"
#include "dashboard_gallery_scenes.h"
#include "support/app_config_fakes.h"
#include "support/fake_camera.h"
#include "support/memory_credential_store.h"
#include "support/stub_auth_service.h"
#include "support/test_environment.h"

using namespace shelvora;

namespace {

// The window with `dialog` drawn over it behind a dimming barrier, as the user sees it.
QImage composite(QWidget& window, QWidget* dialog) {
    QImage image = window.grab().toImage();
    if (!dialog) return image;
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0, 0, 0, 120));
    const QImage front = dialog->grab().toImage();
    painter.drawImage(QPoint((image.width() - front.width()) / 2, (image.height() - front.height()) / 2), front);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"grab", "PNG to write", "file"},
                       {"scene", "login, cloud, notice, forgot, about, profile, camera or a dashboard scene", "scene", "login"},
                       {"size", "window size of a dashboard scene, as WIDTHxHEIGHT", "size"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    const QString scene = parser.value("scene");
    const bool dark = parser.value("theme") == QLatin1String("dark");
    AppTheme::apply(app, dark ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);

    testing::IsolatedDataFolder folder;
    testing::AppConfigFakes fakes;
    AppConfig config(fakes.dependencies());
    config.initialize();
    if (scene == QLatin1String("cloud")) config.setMode(AppMode::Cloud);
    config.setLastLoginUserId("rahim@city-lib.org");
    config.setSessionUser({.userId = "1", .name = "Rahim Uddin", .email = "rahim@city-lib.org",
                           .designation = "Head Librarian", .phone = "1712345678", .dialingCode = "+880",
                           .country = "Bangladesh", .countryIso = "bd", .address = "12 Library Road, Dhaka",
                           .role = "system_admin"});

    auto auth = std::make_shared<testing::StubAuthService>();
    testing::MemoryCredentialStore store;
    LoginScreenOptions loginOptions;
    loginOptions.vault = std::make_shared<LoginCredentialVault>(store);
    loginOptions.auth = [auth] { return auth; };
    if (scene == QLatin1String("notice")) {
        loginOptions.takeSessionNotice = [] { return std::optional<std::string>("Your session has expired. Please sign in again."); };
    } else {
        loginOptions.takeSessionNotice = [] { return std::optional<std::string>(); };
    }

    QWidget* window = nullptr;
    QDialog* dialog = nullptr;
    std::function<QImage()> drawScene;
    if (isDashboardGalleryScene(scene)) {
        auto shown = showDashboardGalleryScene(scene, config, auth);
        window = shown.window;
        if (const QStringList size = parser.value("size").split(QLatin1Char('x')); size.size() == 2) {
            window->resize(size[0].toInt(), size[1].toInt());
        }
        drawScene = shown.draw;
    } else if (scene == QLatin1String("profile")) {
        ProfileEditPageOptions profileOptions;
        profileOptions.auth = [auth] { return auth; };
        window = new ProfileEditPage(config, profileOptions);
        window->resize(1180, 760);
    } else {
        window = new LoginScreen(config, loginOptions);
        window->resize(1180, 800);
    }
    if (!drawScene) window->setWindowTitle(QStringLiteral("Sign-in gallery"));
    window->show();
    auto camera = std::make_shared<testing::FakeCameraProvider>();
    camera->script.cameras.clear();
    if (scene == QLatin1String("forgot")) dialog = new ForgotPasswordDialog([auth] { return auth; }, window);
    if (scene == QLatin1String("about")) {
        dialog = new AboutScreen(config, {.version = [] { return std::string("26.0.1+57"); },
                                          .osInfo = [] { return std::string("Debian GNU/Linux 12 (bookworm)"); }},
                                 window);
    }
    if (scene == QLatin1String("camera")) dialog = new ProfileCameraCaptureDialog(camera, window);
    if (dialog) dialog->open();

    if (parser.isSet("grab")) {
        QTimer::singleShot(900, [&] {
            (drawScene ? drawScene() : composite(*window, dialog)).save(parser.value("grab"));
            app.quit();
        });
    }
    const int code = app.exec();
    delete window;
    return code;
}

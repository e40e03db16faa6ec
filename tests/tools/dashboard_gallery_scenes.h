#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace shelvora {
class AppConfig;
namespace testing {
class StubAuthService;
}

// The dashboard shell with sample data for the gallery: the window to show and how to draw what
// the user sees (menus and dialogs over it).
struct DashboardGalleryScene {
    QWidget* window = nullptr;
    std::function<QImage()> draw;
};

bool isDashboardGalleryScene(const QString& scene);
DashboardGalleryScene showDashboardGalleryScene(const QString& scene, AppConfig& config,
                                                std::shared_ptr<testing::StubAuthService> auth);

}  // namespace shelvora

#include "core/widgets/window_control.h"

#include "platform/window_service.h"

namespace shelvora {

WindowControl WindowControl::application() {
    WindowControl control;
    control.setToSplash = [] { WindowService::setToSplash(); };
    control.setToNormal = [](const QString& title, bool maximize, std::optional<QSize> size) {
        WindowService::setToNormal(title, maximize, size);
    };
    control.hide = [] { WindowService::hide(); };
    control.updateTitle = [](const QString& title) { WindowService::updateTitle(title); };
    return control;
}

WindowControl WindowControl::inert() {
    WindowControl control;
    control.setToSplash = [] {};
    control.setToNormal = [](const QString&, bool, std::optional<QSize>) {};
    control.hide = [] {};
    control.updateTitle = [](const QString&) {};
    return control;
}

}  // namespace shelvora

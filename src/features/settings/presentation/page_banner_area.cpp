#include "features/settings/presentation/page_banner_area.h"

#include <QVBoxLayout>

namespace shelvora {

PageBannerArea::PageBannerArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageBannerArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
    layout->setSpacing(0);
    hide();
}

void PageBannerArea::showBanner(QWidget* banner) {
    hideCurrentBanner();
    if (!banner) return;
    _current = banner;
    layout()->addWidget(banner);
    banner->show();
    show();
}

void PageBannerArea::hideCurrentBanner() {
    if (!_current) return;
    QWidget* banner = _current;
    _current = nullptr;
    layout()->removeWidget(banner);
    banner->hide();
    // The banner may be the one asking to close: it goes once its own call has returned.
    banner->deleteLater();
    hide();
}

}  // namespace shelvora

#include "moc_page_banner_area.cpp"

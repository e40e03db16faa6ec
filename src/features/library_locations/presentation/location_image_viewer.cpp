#include "features/library_locations/presentation/location_image_viewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/localization/shelf_location_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "features/library_locations/domain/shelf_location_rules.h"
#include "features/library_locations/presentation/location_picture.h"

namespace shelvora {

QString LocationImageViewer::titleFor(const nlohmann::ordered_json& location) {
    const std::string code = shelf_locations::memberText(location, "code");
    const std::string name = shelf_locations::memberText(location, "name");
    return QString::fromStdString(name.empty() ? code : code + " - " + name);
}

LocationImageViewer::LocationImageViewer(const nlohmann::ordered_json& location, QWidget* parent) : QDialog(parent) {
    const ShelfLocationTexts& t = shelfLocationTexts(LocalizationScope::current().language());
    setObjectName(QStringLiteral("shelf-image-viewer"));
    setWindowTitle(titleFor(location));
    setMaximumSize(kMaxWidth, kMaxHeight);
    // As large as the window allows, up to the viewer's limits.
    QSize room(kMaxWidth, kMaxHeight);
    if (parent && parent->window()) room = room.boundedTo(parent->window()->size() - QSize(48, 48));
    resize(room.expandedTo(QSize(320, 260)));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 12, 12, 0);
    _title = new QLabel(titleFor(location), this);
    _title->setObjectName(QStringLiteral("shelf-image-viewer-title"));
    QFont heavy = _title->font();
    heavy.setWeight(QFont::Black);
    heavy.setPointSizeF(heavy.pointSizeF() * 1.15);
    _title->setFont(heavy);
    _title->setTextFormat(Qt::PlainText);
    header->addWidget(_title, 1);
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("shelf-image-viewer-close"));
    const QString close = LocalizationScope::text(t.close);
    _close->setToolTip(close);
    _close->setAccessibleName(close);
    _close->setAutoRaise(true);
    _close->setFixedSize(36, 36);
    const QColor ink = AppTheme::isDarkActive() ? QColor(0xE2, 0xE8, 0xF0) : QColor(0x33, 0x41, 0x55);
    _close->setIcon(ControlIcons::icon(ControlIcons::close(18, ink)));
    connect(_close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(_close);
    column->addLayout(header);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    // Read at up to twice the viewer's size, enough for sharp pictures on high-density screens.
    _picture = new LocationPictureView(QString::fromStdString(shelf_locations::memberText(location, "imageUrl")),
                                       LocationPictureView::Fit::Contain, nullptr, 14, this,
                                       QSize(kMaxWidth * 2, kMaxHeight * 2));
    body->addWidget(_picture, 1);
    column->addLayout(body, 1);
}

}  // namespace shelvora

#include "moc_location_image_viewer.cpp"

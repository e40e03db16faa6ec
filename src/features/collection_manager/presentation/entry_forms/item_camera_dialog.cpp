#include "features/collection_manager/presentation/entry_forms/item_camera_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/localization/app_localizations.h"
#include "core/localization/catalogue_entry_texts.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {

ItemCameraDialog::ItemCameraDialog(CameraProvider& provider, const std::vector<CameraDescription>& cameras, QWidget* parent)
    : QDialog(parent) {
    const CatalogueEntryTexts& texts = catalogueEntryTexts(LocalizationScope::current());
    setObjectName(QStringLiteral("itemCameraDialog"));
    setWindowTitle(LocalizationScope::text(texts.captureItemImage));
    setMaximumWidth(520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);

    auto* header = new QHBoxLayout();
    auto* title = new QLabel(LocalizationScope::text(texts.captureItemImage), this);
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    header->addWidget(title, 1);
    _close = new QPushButton(QStringLiteral("\u2715"), this);
    _close->setToolTip(LocalizationScope::text(texts.close));
    AppTheme::setButtonVariant(_close, ButtonVariant::Text);
    connect(_close, &QPushButton::clicked, this, &ItemCameraDialog::reject);
    header->addWidget(_close);
    layout->addLayout(header);

    auto* area = new QWidget(this);
    area->setFixedHeight(320);
    _area = new QStackedLayout(area);
    _status = new QLabel(area);
    _status->setAlignment(Qt::AlignCenter);
    _status->setWordWrap(true);
    _area->addWidget(_status);
    layout->addWidget(area);

    auto* footer = new QHBoxLayout();
    footer->addStretch(1);
    _cancel = new QPushButton(LocalizationScope::text(texts.cancel), this);
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    connect(_cancel, &QPushButton::clicked, this, &ItemCameraDialog::reject);
    _capture = new QPushButton(LocalizationScope::text(texts.capture), this);
    connect(_capture, &QPushButton::clicked, this, &ItemCameraDialog::capture);
    footer->addWidget(_cancel);
    footer->addWidget(_capture);
    layout->addLayout(footer);

    if (!cameras.empty()) _controller = provider.createController(cameras.front(), CameraResolutionPreset::Medium);
    refresh();
    if (!_controller) {
        _initializing = false;
        refresh();
        return;
    }
    _controller->initialize([this](const QString& error) {
        _initializing = false;
        if (!error.isEmpty()) {
            SupportLogger::error("CollectionsPage", "cameraInitialize", error.toStdString());
            releaseCamera();
            _error = LocalizationScope::text(catalogueEntryTexts(LocalizationScope::current()).unableToOpenCamera);
        } else {
            _preview = _controller->createPreview(_area->parentWidget());
            _area->addWidget(_preview);
        }
        refresh();
    });
}

ItemCameraDialog::~ItemCameraDialog() { releaseCamera(); }

void ItemCameraDialog::releaseCamera() {
    if (_controller) _controller->dispose();
}

void ItemCameraDialog::reject() {
    if (_capturing) return;
    QDialog::reject();
}

void ItemCameraDialog::refresh() {
    const CatalogueEntryTexts& texts = catalogueEntryTexts(LocalizationScope::current());
    const bool ready = _controller && _controller->isInitialized() && _error.isEmpty();
    _capture->setEnabled(ready && !_capturing && !_initializing);
    _capture->setText(LocalizationScope::text(_capturing ? texts.capturing : texts.capture));
    _cancel->setEnabled(!_capturing);
    _close->setEnabled(!_capturing);
    if (_initializing) {
        _status->setText(QStringLiteral("\u2026"));
        _area->setCurrentWidget(_status);
    } else if (!_error.isEmpty()) {
        _status->setText(QStringLiteral("<b>%1</b>").arg(_error.toHtmlEscaped()));
        _area->setCurrentWidget(_status);
    } else if (_preview) {
        _area->setCurrentWidget(_preview);
    } else {
        _status->clear();
    }
}

void ItemCameraDialog::capture() {
    if (!_controller || !_controller->isInitialized() || _controller->isTakingPicture() || _capturing || !_error.isEmpty()) {
        return;
    }
    _capturing = true;
    refresh();
    _controller->takePicture([this](const QByteArray& jpeg, const QString& error) {
        _capturing = false;
        if (!error.isEmpty() || jpeg.isEmpty()) {
            SupportLogger::error("CollectionsPage", "cameraCapture", error.toStdString());
            _error = LocalizationScope::text(catalogueEntryTexts(LocalizationScope::current()).unableToCaptureImage);
            refresh();
            return;
        }
        _picture = jpeg;
        accept();
    });
}

}  // namespace shelvora

#include "moc_item_camera_dialog.cpp"

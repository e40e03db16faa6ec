#include "features/collection_manager/presentation/entry_forms/image_entry_field.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "core/localization/app_localizations.h"
#include "core/localization/catalogue_entry_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/required_field_label.h"
#include "core/widgets/snack_bar.h"
#include "core/domain/collection/entry_image_value.h"
#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"
#include "features/collection_manager/presentation/entry_forms/item_camera_dialog.h"
#include "platform/camera.h"

namespace shelvora {
namespace {

std::function<QString(QWidget*)>& imageFilePickerOverride() {
    static std::function<QString(QWidget*)> picker;
    return picker;
}

CoverPreviewFrame::Source imageSourceOf(const ImageEntryField::Options& options, const nlohmann::ordered_json& value) {
    const EntryImageValue image = readEntryImageValue(value);
    return {image.hasPicture(), QByteArray::fromStdString(image.bytes), QString::fromStdString(image.source),
            options.materialKey, options.materialName};
}

}  // namespace

void ImageEntryField::setFilePickerForTesting(std::function<QString(QWidget*)> picker) {
    imageFilePickerOverride() = std::move(picker);
}

ImageEntryField::ImageEntryField(Options options, const nlohmann::ordered_json& value, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
    const CatalogueEntryTexts& texts = catalogueEntryTexts(LocalizationScope::current());
    setObjectName(QStringLiteral("imageEntryField"));
    setAttribute(Qt::WA_StyledBackground);
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    setStyleSheet(QStringLiteral("QWidget#imageEntryField{border:1px solid %1;border-radius:16px;background:%2;}")
                      .arg(QColor::fromRgba(colours.border).name(), QColor::fromRgba(colours.surface).name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto* header = new QHBoxLayout();
    header->addWidget(new RequiredFieldLabel(_options.label, _options.required, this), 1);
    _clear = new QPushButton(QStringLiteral("\u2715"), this);
    _clear->setObjectName(QStringLiteral("collection-image-clear"));
    _clear->setToolTip(LocalizationScope::text(texts.clearImage));
    _clear->setFixedSize(28, 28);
    AppTheme::setButtonVariant(_clear, ButtonVariant::Text);
    connect(_clear, &QPushButton::clicked, this, [this] {
        if (_options.onChanged) _options.onChanged(nlohmann::ordered_json::object());
    });
    header->addWidget(_clear);
    column->addLayout(header);

    _preview = new CoverPreviewFrame(imageSourceOf(_options, value), this);
    auto* body = _options.stacked ? static_cast<QBoxLayout*>(new QVBoxLayout()) : new QHBoxLayout();
    body->setSpacing(12);
    if (!_options.stacked) _preview->setFixedSize(112, 168);
    body->addWidget(_preview, _options.stacked ? 0 : 0);

    if (!_options.readOnly) {
        // One button a row: side by side they clip their text in the narrow cover column.
        auto* actions = new QVBoxLayout();
        actions->setSpacing(8);
        _gallery = new QPushButton(LocalizationScope::text(texts.gallery), this);
        _gallery->setObjectName(QStringLiteral("collection-image-gallery-action"));
        _camera = new QPushButton(LocalizationScope::text(texts.camera), this);
        _camera->setObjectName(QStringLiteral("collection-image-camera-action"));
        for (auto* button : {_gallery, _camera}) {
            AppTheme::setButtonVariant(button, ButtonVariant::Secondary);
            button->setFixedHeight(40);
            actions->addWidget(button);
        }
        connect(_gallery, &QPushButton::clicked, this, &ImageEntryField::pickFromGallery);
        connect(_camera, &QPushButton::clicked, this, &ImageEntryField::pickFromCamera);
        if (_options.onFetchCover) {
            _fetch = new QPushButton(LocalizationScope::text(texts.fetchCoverImage), this);
            _fetch->setObjectName(QStringLiteral("collection-image-fetch-cover-action"));
            AppTheme::setButtonVariant(_fetch, ButtonVariant::Secondary);
            _fetch->setFixedHeight(40);
            connect(_fetch, &QPushButton::clicked, this, [this] {
                if (_options.onFetchCover) _options.onFetchCover();
            });
            actions->addWidget(_fetch);
        }
        actions->addStretch(1);
        body->addLayout(actions, 1);
        setFocusProxy(_gallery);
    }
    column->addLayout(body);
    _clear->setVisible(!_options.readOnly && _preview->shown() != CoverPreviewFrame::Shown::Placeholder);
}

void ImageEntryField::setValue(const nlohmann::ordered_json& value) {
    const auto source = imageSourceOf(_options, value);
    _preview->setSource(source);
    _clear->setVisible(!_options.readOnly && source.hasImage);
}

void ImageEntryField::setFetchingCover(bool fetching) {
    if (!_fetch) return;
    const CatalogueEntryTexts& texts = catalogueEntryTexts(LocalizationScope::current());
    _fetch->setEnabled(!fetching);
    _fetch->setText(LocalizationScope::text(fetching ? texts.fetchingCover : texts.fetchCoverImage));
}

void ImageEntryField::showMessage(const QString& text) { SnackBar::showMessage(this, text); }

void ImageEntryField::pickFromGallery() {
    const CatalogueEntryTexts& texts = catalogueEntryTexts(LocalizationScope::current());
    const QString path = imageFilePickerOverride()
                             ? imageFilePickerOverride()(this)
                             : QFileDialog::getOpenFileName(window(), LocalizationScope::text(texts.chooseImage), {},
                                                            LocalizationScope::text(texts.imageFiles) +
                                                                QStringLiteral(" (*.png *.jpg *.jpeg *.webp *.gif *.bmp)"));
    if (!path.isEmpty()) takeFile(path);
}

void ImageEntryField::takeFile(const QString& path) {
    QFile file(path);
    // Refused before anything is read or decoded: the picture would later travel as a data URL.
    if (file.size() > static_cast<qint64>(kMaxEntryImageBytes)) {
        showMessage(LocalizationScope::text(catalogueEntryTexts(LocalizationScope::current()).imageTooLarge));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.read(static_cast<qint64>(kMaxEntryImageBytes) + 1);
    if (bytes.isEmpty()) return;
    if (static_cast<std::uint64_t>(bytes.size()) > kMaxEntryImageBytes) {
        showMessage(LocalizationScope::text(catalogueEntryTexts(LocalizationScope::current()).imageTooLarge));
        return;
    }
    if (_options.onChanged) _options.onChanged(pickedImageValue(QFileInfo(path).fileName().toStdString(), bytes.toStdString()));
}

void ImageEntryField::pickFromCamera() {
    SupportLogger::action("CollectionsPage", "captureItemImage");
    const CatalogueEntryTexts& texts = catalogueEntryTexts(LocalizationScope::current());
    if (!_options.cameras) {
        showMessage(LocalizationScope::text(texts.noCamera));
        return;
    }
    QPointer<ImageEntryField> self(this);
    auto provider = _options.cameras;
    provider->availableCameras([self, provider](const std::vector<CameraDescription>& cameras) {
        if (!self) return;
        const CatalogueEntryTexts& texts = catalogueEntryTexts(LocalizationScope::current());
        if (cameras.empty()) {
            self->showMessage(LocalizationScope::text(texts.noCamera));
            return;
        }
        try {
            ItemCameraDialog dialog(*provider, cameras, self->window());
            if (dialog.exec() != QDialog::Accepted || !self) return;
            const QByteArray bytes = dialog.picture();
            if (bytes.isEmpty()) return;
            if (static_cast<std::uint64_t>(bytes.size()) > kMaxEntryImageBytes) {
                self->showMessage(LocalizationScope::text(texts.imageTooLarge));
                return;
            }
            if (self->_options.onChanged) {
                self->_options.onChanged(cameraImageValue(bytes.toStdString(), QDateTime::currentMSecsSinceEpoch()));
            }
            SupportLogger::log("CollectionsPage: captureItemImage SUCCESS");
        } catch (const std::exception& error) {
            SupportLogger::error("CollectionsPage", "captureItemImage", error.what());
            if (self) self->showMessage(LocalizationScope::text(texts.unableToOpenCamera));
        }
    });
}

}  // namespace shelvora

#include "moc_image_entry_field.cpp"

#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"

#include <QFile>
#include <QImageReader>
#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "core/api/remote_image_bytes.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/async_task.h"
#include "core/widgets/control_icons.h"
#include "features/collection_manager/domain/entry_image_value.h"

namespace shelvora {
namespace {

std::filesystem::path& coverDataFolder() {
    static std::filesystem::path folder;
    return folder;
}

CoverPreviewFrame::RemoteLoader& coverRemoteLoader() {
    static CoverPreviewFrame::RemoteLoader loader = [](QObject* owner, const QString& url,
                                                       std::function<void(QByteArray)> done) {
        const std::string address = url.toStdString();
        runInBackground(
            owner,
            // The session's picture cache: a table redrawn on each page does not fetch again.
            [address] { return RemoteImageBytes::shared().fetch(address).value_or(std::string()); },
            [done](const std::string& body) { done(QByteArray::fromStdString(body)); },
            [done](std::exception_ptr) { done({}); });
    };
    return loader;
}

// Decodes a picture within the byte and pixel caps.
QPixmap coverDecode(const QByteArray& bytes) {
    if (bytes.isEmpty() || static_cast<std::uint64_t>(bytes.size()) > kMaxEntryImageBytes) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height()) >
                              kMaxEntryImagePixels) {
        return {};
    }
    return QPixmap::fromImageReader(&reader);
}

QPixmap coverPlaceholderIcon(MaterialTypeImageFallback::Icon icon, int size, const QColor& colour) {
    using Icon = MaterialTypeImageFallback::Icon;
    switch (icon) {
        case Icon::Book: return ControlIcons::openBook(size, colour);
        case Icon::Periodical: return ControlIcons::bookmark(size, colour);
        case Icon::Audio: return ControlIcons::heart(size, colour);
        case Icon::Video: return ControlIcons::monitor(size, colour);
        case Icon::Map: return ControlIcons::grid(size, colour);
        case Icon::Equipment: return ControlIcons::idBadge(size, colour);
        case Icon::Generic: break;
    }
    return ControlIcons::table(size, colour);
}

}  // namespace

void CoverPreviewFrame::setDataFolder(std::filesystem::path folder) { coverDataFolder() = std::move(folder); }
void CoverPreviewFrame::setRemoteLoader(RemoteLoader loader) { coverRemoteLoader() = std::move(loader); }

CoverPreviewFrame::CoverPreviewFrame(Source source, QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setSource(std::move(source));
}

void CoverPreviewFrame::setSource(Source source) {
    _source = std::move(source);
    load();
    update();
}

bool CoverPreviewFrame::showsPlaceholderLabel() const {
    return _shown == Shown::Placeholder && width() >= 80 && height() >= 110;
}

bool CoverPreviewFrame::showDecoded(const QByteArray& bytes) {
    QPixmap picture = coverDecode(bytes);
    if (picture.isNull()) return false;
    _picture = std::move(picture);
    _shown = Shown::Picture;
    return true;
}

void CoverPreviewFrame::load() {
    ++_request;
    if (!_source.hasImage) {
        _shown = Shown::Placeholder;
        return;
    }
    if (!_source.bytes.isEmpty() && showDecoded(_source.bytes)) return;
    const std::string text = _source.source.toStdString();
    if (const auto bytes = bytesFromDataUrl(text); bytes && showDecoded(QByteArray::fromStdString(*bytes))) return;
    if (const auto file = localImageFile(text, coverDataFolder())) {
        QFile reader(QString::fromStdString(file->string()));
        if (reader.size() <= static_cast<qint64>(kMaxEntryImageBytes) && reader.open(QIODevice::ReadOnly) &&
            showDecoded(reader.readAll())) {
            return;
        }
    }
    // Only secure web addresses are fetched; anything else ends here as a picture that cannot load.
    if (!isEntryHttpsAddress(text)) {
        _shown = Shown::Error;
        return;
    }
    _shown = Shown::Loading;
    const int request = _request;
    QPointer<CoverPreviewFrame> self(this);
    coverRemoteLoader()(this, _source.source, [self, request](QByteArray bytes) {
        if (!self || self->_request != request) return;
        if (!self->showDecoded(bytes)) self->_shown = Shown::Error;
        self->update();
    });
}

void CoverPreviewFrame::paintEvent(QPaintEvent*) {
    const bool dark = AppTheme::isDarkActive();
    const MaterialTypeImageFallback fallback = materialTypeImageFallback(_source.materialKey.toStdString(), dark);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 14, 14);
    painter.setClipPath(clip);
    painter.fillRect(rect(), AppColors::withOpacity(0xFF000000 | fallback.background, fallback.backgroundAlpha));

    if (_shown == Shown::Picture && !_picture.isNull()) {
        const QSize scaled = _picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        painter.drawPixmap(target, _picture);
        return;
    }
    if (_shown == Shown::Error || _shown == Shown::Loading) {
        const QColor muted = QColor::fromRgba(AppColors::forTheme(dark).mutedText);
        const QPixmap icon = _shown == Shown::Error ? ControlIcons::errorCircleOutline(30, muted)
                                                    : ControlIcons::refresh(24, muted);
        painter.drawPixmap((width() - icon.width() / icon.devicePixelRatio()) / 2,
                           (height() - icon.height() / icon.devicePixelRatio()) / 2, icon);
        return;
    }
    const QColor foreground = QColor::fromRgb(fallback.foreground);
    const bool withLabel = showsPlaceholderLabel();
    const int iconSize = withLabel ? 36 : 24;
    const QPixmap icon = coverPlaceholderIcon(fallback.icon, iconSize, foreground);
    if (!withLabel) {
        painter.drawPixmap((width() - iconSize) / 2, (height() - iconSize) / 2, icon);
        return;
    }
    QFont font = AppTheme::textFont(11, QFont::Black);
    painter.setFont(font);
    const QRect textBox(6, 0, width() - 12, QFontMetrics(font).lineSpacing() * 2);
    const int top = (height() - iconSize - 10 - textBox.height()) / 2;
    painter.drawPixmap((width() - iconSize) / 2, top, icon);
    painter.setPen(foreground);
    const QString label = QFontMetrics(font).elidedText(_source.materialName, Qt::ElideRight, textBox.width() * 2);
    painter.drawText(textBox.translated(0, top + iconSize + 10), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, label);
}

}  // namespace shelvora

#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <optional>

#include "core/api/remote_image_bytes.h"
#include "core/utils/guarded_files.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/async_task.h"
#include "core/widgets/control_icons.h"
#include "core/domain/collection/entry_image_value.h"
#include "core/widgets/reading_elision.h"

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

// Decodes a picture within the byte and pixel caps, shrunk while decoding to fit `bound` when it
// is larger (an empty bound keeps its size). Safe on a worker.
QImage coverDecodeImage(const QByteArray& bytes, QSize bound) {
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
    if (size.isValid() && !bound.isEmpty() && (size.width() > bound.width() || size.height() > bound.height())) {
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio));
    }
    return reader.read();
}

QPixmap coverDecode(const QByteArray& bytes) { return QPixmap::fromImage(coverDecodeImage(bytes, {})); }

// The bytes of a data URL or of a file inside the data folder; none for any other source.
std::optional<QByteArray> coverLocalBytes(const std::string& text, const std::filesystem::path& folder) {
    if (const auto bytes = bytesFromDataUrl(text)) return QByteArray::fromStdString(*bytes);
    if (const auto file = localImageFile(text, folder)) {
        // Only a regular file, read to at most its cap: a FIFO planted in the folder never blocks.
        const auto read = guarded_files::readRegularFile(*file, kMaxEntryImageBytes, true);
        return read.bytes ? QByteArray::fromStdString(*read.bytes) : QByteArray();
    }
    return std::nullopt;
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

bool CoverPreviewFrame::loadPicture(QObject* owner, const QString& source, std::function<void(QPixmap)> done) {
    const std::string text = source.toStdString();
    if (const auto bytes = coverLocalBytes(text, coverDataFolder())) {
        done(coverDecode(*bytes));
        return true;
    }
    // Only secure web addresses are fetched.
    if (!isEntryHttpsAddress(text)) {
        done({});
        return true;
    }
    coverRemoteLoader()(owner, source, [done = std::move(done)](QByteArray bytes) { done(coverDecode(bytes)); });
    return false;
}

void CoverPreviewFrame::loadPictureInBackground(QObject* owner, const QString& source, QSize bound,
                                                std::function<void(QPixmap)> done) {
    const std::string text = source.toStdString();
    QPointer<QObject> alive(owner);
    const auto decodeLater = [alive, bound, done](QByteArray bytes) {
        if (!alive) return;
        runInBackground(
            alive, [bytes, bound] { return coverDecodeImage(bytes, bound); },
            [done](const QImage& image) { done(QPixmap::fromImage(image)); }, [done](std::exception_ptr) { done({}); });
    };
    if (isEntryHttpsAddress(text)) {
        coverRemoteLoader()(owner, source, decodeLater);
        return;
    }
    // Reading the file is off the UI thread too: a slow disk or a large picture never stalls a page.
    runInBackground(
        owner,
        [text, folder = coverDataFolder(), bound] {
            const auto bytes = coverLocalBytes(text, folder);
            return bytes ? coverDecodeImage(*bytes, bound) : QImage();
        },
        [done](const QImage& image) { done(QPixmap::fromImage(image)); }, [done](std::exception_ptr) { done({}); });
}

void CoverPreviewFrame::load() {
    ++_request;
    if (!_source.hasImage) {
        _shown = Shown::Placeholder;
        return;
    }
    if (!_source.bytes.isEmpty() && showDecoded(_source.bytes)) return;
    const int request = _request;
    QPointer<CoverPreviewFrame> self(this);
    _shown = Shown::Loading;
    loadPicture(this, _source.source, [self, request](QPixmap picture) {
        if (!self || self->_request != request) return;
        if (picture.isNull()) {
            self->_shown = Shown::Error;
        } else {
            self->_picture = std::move(picture);
            self->_shown = Shown::Picture;
        }
        self->update();
    });
}

void CoverPreviewFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCover(painter, rect(), _shown, _picture, _source.materialKey, _source.materialName);
}

void CoverPreviewFrame::paintCover(QPainter& painter, const QRect& box, Shown shown, const QPixmap& picture,
                                   const QString& materialKey, const QString& materialName, int radius) {
    const bool dark = AppTheme::isDarkActive();
    const MaterialTypeImageFallback fallback = materialTypeImageFallback(materialKey.toStdString(), dark);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(box), radius, radius);
    painter.setClipPath(clip);
    painter.fillRect(box, AppColors::withOpacity(0xFF000000 | fallback.background, fallback.backgroundAlpha));
    const auto drawCentred = [&](const QPixmap& icon) {
        const QSize size = icon.size() / icon.devicePixelRatio();
        painter.drawPixmap(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2, icon);
    };

    if (shown == Shown::Picture && !picture.isNull()) {
        const QSize scaled = picture.size().scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint(box.x() + (box.width() - scaled.width()) / 2, box.y() + (box.height() - scaled.height()) / 2),
                           scaled);
        painter.drawPixmap(target, picture);
    } else if (shown == Shown::Error || shown == Shown::Loading) {
        const QColor muted = QColor::fromRgba(AppColors::forTheme(dark).mutedText);
        const int size = std::min(shown == Shown::Error ? 30 : 24, std::max(12, box.width() / 2));
        drawCentred(shown == Shown::Error ? ControlIcons::errorCircleOutline(size, muted) : ControlIcons::refresh(size, muted));
    } else {
        const QColor foreground = QColor::fromRgb(fallback.foreground);
        const bool withLabel = box.width() >= 80 && box.height() >= 110;
        const int iconSize = withLabel ? 36 : std::min(24, std::max(12, box.width() / 2));
        const QPixmap icon = coverPlaceholderIcon(fallback.icon, iconSize, foreground);
        if (!withLabel) {
            drawCentred(icon);
        } else {
            QFont font = AppTheme::textFont(11, QFont::Black);
            painter.setFont(font);
            const QRect textBox(box.x() + 6, 0, box.width() - 12, QFontMetrics(font).lineSpacing() * 2);
            const int top = box.y() + (box.height() - iconSize - 10 - textBox.height()) / 2;
            painter.drawPixmap(box.x() + (box.width() - iconSize) / 2, top, icon);
            painter.setPen(foreground);
            const QString label = elidedInReadingOrder(QFontMetrics(font), materialName, textBox.width() * 2);
            painter.drawText(textBox.translated(0, top + iconSize + 10), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                             label);
        }
    }
    painter.restore();
}

}  // namespace shelvora

#include "moc_cover_preview_frame.cpp"

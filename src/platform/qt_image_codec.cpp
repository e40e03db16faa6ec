#include "platform/qt_image_codec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include "core/services/image_compression_service.h"

namespace shelvora {
namespace {

class QtDecodedImage final : public DecodedImage {
public:
    explicit QtDecodedImage(QImage image) : _image(std::move(image)) {}
    ImageSize size() const override { return {_image.width(), _image.height()}; }
    const QImage& image() const { return _image; }

private:
    QImage _image;
};

const QImage& qtImage(const DecodedImage& image) {
    const auto* decoded = dynamic_cast<const QtDecodedImage*>(&image);
    if (decoded == nullptr) throw ImageCodecError("The picture was not decoded by this codec.");
    return decoded->image();
}

// Qt refuses to allocate more than this for one picture; matches the pixel limit of the
// compression service at four bytes a pixel, with room for the decoder's own buffers.
constexpr int kAllocationLimitMegabytes =
    static_cast<int>(ImageCompressionService::kMaxPixels * 4 / (1024 * 1024)) + 16;

}  // namespace

std::optional<ImageSize> QtImageCodec::readSize(std::string_view bytes) const {
    // No copy: the reader only looks at the bytes during this call.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    if (!reader.canRead()) return std::nullopt;
    const QSize size = reader.size();
    if (!size.isValid()) return std::nullopt;
    return ImageSize{size.width(), size.height()};
}

std::unique_ptr<DecodedImage> QtImageCodec::decode(std::string_view bytes) const {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return nullptr;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);  // phone photos carry their orientation as a tag
    reader.setAllocationLimit(kAllocationLimitMegabytes);
    QImage image = reader.read();
    if (image.isNull()) return nullptr;
    return std::make_unique<QtDecodedImage>(std::move(image));
}

std::unique_ptr<DecodedImage> QtImageCodec::resize(const DecodedImage& image, ImageSize size) const {
    if (size.width <= 0 || size.height <= 0) throw ImageCodecError("A picture needs at least one pixel.");
    // Smooth scaling averages the source pixels each target pixel covers.
    QImage scaled =
        qtImage(image).scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) throw ImageCodecError("The picture could not be scaled.");
    return std::make_unique<QtDecodedImage>(std::move(scaled));
}

std::string QtImageCodec::encode(const DecodedImage& image, ImageEncoding encoding, int quality) const {
    const QImage& source = qtImage(image);
    if (source.isNull()) throw ImageCodecError("The picture is empty.");
    const QByteArray format = encoding == ImageEncoding::WebP ? QByteArrayLiteral("webp") : QByteArrayLiteral("jpeg");

    QImage toWrite = source;
    if (encoding == ImageEncoding::Jpeg && source.hasAlphaChannel()) {
        // JPEG has no transparency; without this, transparent parts of a logo turn black.
        toWrite = QImage(source.size(), QImage::Format_RGB32);
        toWrite.fill(Qt::white);
        QPainter painter(&toWrite);
        painter.drawImage(0, 0, source);
        painter.end();
    }

    QByteArray out;
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly)) throw ImageCodecError("The picture could not be encoded.");
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(toWrite)) {
        throw ImageCodecError("The picture could not be encoded as " + format.toStdString() + ": " +
                              writer.errorString().toStdString());
    }
    return std::string(out.constData(), static_cast<std::size_t>(out.size()));
}

}  // namespace shelvora

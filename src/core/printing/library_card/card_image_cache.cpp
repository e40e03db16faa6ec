#include "core/printing/library_card/card_image_cache.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>


#include "core/api/http_client.h"
#include "core/utils/base64.h"
#include "core/utils/guarded_files.h"
#include "core/domain/collection/entry_image_value.h"
#include "core/domain/library_cards/card_template.h"
#include "core/domain/library_cards/preview_sample.h"

namespace shelvora::card_printing {
namespace {

// Pictures are decoded only up to this many pixels: a small file may claim a huge canvas.
constexpr qint64 kCardPictureMaxPixels = 40'000'000;

std::string trimmedSource(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return std::string(text.substr(first, last - first + 1));
}

QImage decodeCardPicture(const std::string& bytes) {
    if (bytes.empty() || bytes.size() > kCardPictureMaxBytes) return {};
    QByteArray data = QByteArray::fromStdString(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || static_cast<qint64>(size.width()) * size.height() > kCardPictureMaxPixels) return {};
    QImage image = reader.read();
    return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::string_view pictureMediaType(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG")) return "image/png";
    if (bytes.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
    if (bytes.starts_with("GIF8")) return "image/gif";
    if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return "image/webp";
    if (bytes.starts_with("BM")) return "image/bmp";
    return {};
}

bool isWebAddress(std::string_view source) {
    const std::string lower = [&] {
        std::string text(source.substr(0, 8));
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }();
    return lower.starts_with("http://") || lower.starts_with("https://");
}

}  // namespace

std::optional<std::string> dataImagePayload(std::string_view source) {
    // "data:image/<type>;base64,<payload>", read in one pass: a logo is a data address of tens of
    // thousands of characters.
    constexpr std::string_view kPrefix = "data:image/";
    constexpr std::string_view kEncoding = ";base64,";
    const std::string trimmed = trimmedSource(source);
    const std::string_view text(trimmed);
    if (!text.starts_with(kPrefix)) return std::nullopt;
    const std::size_t semicolon = text.find(';', kPrefix.size());
    if (semicolon == std::string_view::npos || semicolon == kPrefix.size()) return std::nullopt;
    if (text.substr(semicolon, kEncoding.size()) != kEncoding) return std::nullopt;
    const std::string_view payload = text.substr(semicolon + kEncoding.size());
    if (payload.empty() || payload.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    return std::string(payload);
}

std::optional<std::string> bytesFromDataImage(std::string_view source) {
    const auto payload = dataImagePayload(source);
    if (!payload || payload->empty()) return std::nullopt;
    // Four characters carry three bytes: refuse what would exceed the cap before decoding it.
    if (payload->size() / 4 * 3 > kCardPictureMaxBytes) return std::nullopt;
    auto bytes = base64Decode(*payload);
    if (!bytes || bytes->empty()) return std::nullopt;
    return bytes;
}

CardImageFetcher httpsCardImageFetcher() {
    return [](const std::string& url) -> std::optional<std::string> {
        if (!isEntryHttpsAddress(url)) return std::nullopt;
        HttpClient client;
        HttpRequest request;
        request.url = url;
        request.timeout = std::chrono::milliseconds(kCardPictureTimeoutMs);
        request.maxBodyBytes = kCardPictureMaxBytes;
        const HttpResult result = client.send(request);
        if (!result.ok() || !result.response().isSuccess() || result.response().body.empty()) return std::nullopt;
        return result.response().body;
    };
}

std::string portableCardImageSource(std::string_view source, const CardImageFetcher& fetch) {
    const std::string trimmed = trimmedSource(source);
    if (trimmed.empty() || trimmed.starts_with("data:image/") || !isWebAddress(trimmed)) return trimmed;
    if (!fetch) return {};
    const auto body = fetch(trimmed);
    if (!body || body->empty() || body->size() > kCardPictureMaxBytes) return {};
    const std::string_view type = pictureMediaType(*body);
    if (type.empty()) return {};
    return "data:" + std::string(type) + ";base64," + base64Encode(*body);
}

CardImageCache::CardImageCache(Rules rules) : _rules(std::move(rules)) {}

QImage CardImageCache::load(const std::string& source, bool member) const {
    if (source.empty()) return {};
    if (const auto bytes = bytesFromDataImage(source)) return decodeCardPicture(*bytes);
    if (isWebAddress(source)) {
        // Static images never load from the web; photos and logos only over HTTPS.
        if (!member || !_rules.fetch || !isEntryHttpsAddress(source)) return {};
        const auto body = _rules.fetch(source);
        return body ? decodeCardPicture(*body) : QImage();
    }
    std::optional<std::filesystem::path> file;
    if (member) {
        file = localImageFile(source, _rules.dataFolder);
    } else if (!source.starts_with("data:")) {
        file = std::filesystem::path(source);
    }
    if (!file) return {};
    // A regular file only, read to at most the cap: a FIFO never blocks the run.
    const auto read = guarded_files::readRegularFile(*file, kCardPictureMaxBytes, true);
    return read.bytes ? decodeCardPicture(*read.bytes) : QImage();
}

QImage CardImageCache::cached(std::string_view source, bool member) {
    const std::string key = trimmedSource(source);
    auto& store = member ? _members : _statics;
    {
        std::lock_guard lock(_mutex);
        if (const auto found = store.find(key); found != store.end()) return found->second;
    }
    QImage image = load(key, member);
    std::lock_guard lock(_mutex);
    return store.emplace(key, std::move(image)).first->second;
}

void CardImageCache::warm(const library_cards::CardTemplate& cardTemplate, const library_cards::PreviewSample& sample) {
    memberPicture(sample.photo);
    memberPicture(sample.organizationLogoUrl);
    for (const auto* list : {cardTemplate.elements.get(), cardTemplate.backElements.get()}) {
        if (list == nullptr) continue;
        for (const auto& element : *list) {
            if (element.type == "static_image") staticPicture(element.value);
        }
    }
}

QImage CardImageCache::memberPicture(std::string_view source) { return cached(source, true); }
QImage CardImageCache::staticPicture(std::string_view source) { return cached(source, false); }

std::optional<QImage> CardImageCache::loaded(std::string_view source, bool member) const {
    const std::string key = trimmedSource(source);
    std::lock_guard lock(_mutex);
    const auto& store = member ? _members : _statics;
    if (const auto found = store.find(key); found != store.end()) return found->second;
    return std::nullopt;
}

}  // namespace shelvora::card_printing

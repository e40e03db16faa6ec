#pragma once

#include <QImage>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace shelvora::library_cards {
struct CardTemplate;
struct PreviewSample;
}  // namespace shelvora::library_cards

// The pictures a card side shows, loaded before painting so that a painter never waits on a file or
// the network. Member photos and the organization logo come only from data URLs, files inside the
// data folder and HTTPS (the rules of cover pictures); a static image keeps the file or data URL
// its designer picked.
namespace shelvora::card_printing {

// The Base64 payload of a trimmed "data:image/<type>;base64,<payload>" text; nothing otherwise.
std::optional<std::string> dataImagePayload(std::string_view source);
// The payload decoded; nothing when there is none, it is empty or it is not valid Base64.
std::optional<std::string> bytesFromDataImage(std::string_view source);

// Fetches the body of an HTTPS picture; nothing on any failure.
using CardImageFetcher = std::function<std::optional<std::string>(const std::string& url)>;

inline constexpr std::size_t kCardPictureMaxBytes = 5u << 20;  // 5 MiB
inline constexpr int kCardPictureTimeoutMs = 8000;

// HttpClient: HTTPS only (plain http is refused), a 5 MiB cap and 8 seconds per request.
CardImageFetcher httpsCardImageFetcher();

// A picture source made portable for a printed sheet: a web address becomes a data URL whose
// type is read from the fetched bytes (PNG, JPEG, GIF, WebP or BMP), or "" when the fetch fails or
// the bytes are no picture; any other source comes back trimmed.
std::string portableCardImageSource(std::string_view source, const CardImageFetcher& fetch);

// Each distinct source decoded once per run. Safe to share between threads: warm-up on one,
// painting on another.
class CardImageCache {
public:
    struct Rules {
        std::filesystem::path dataFolder;  // empty: no local photos or logos
        CardImageFetcher fetch;            // empty: no web pictures
    };
    explicit CardImageCache(Rules rules);

    // Loads the sample's photo and logo and every static image and logo value of both sides.
    void warm(const library_cards::CardTemplate& cardTemplate, const library_cards::PreviewSample& sample);
    // A member photo or logo source (loads it when not warmed yet); null when it gives no picture.
    QImage memberPicture(std::string_view source);
    // A static image source: a data URL or an existing file anywhere; a web address gives none.
    QImage staticPicture(std::string_view source);
    // Only what was loaded before: for painters that must not wait (the on-screen preview).
    std::optional<QImage> loaded(std::string_view source, bool member) const;

private:
    QImage load(const std::string& source, bool member) const;
    QImage cached(std::string_view source, bool member);

    Rules _rules;
    mutable std::mutex _mutex;
    std::map<std::string, QImage, std::less<>> _members;
    std::map<std::string, QImage, std::less<>> _statics;
};

}  // namespace shelvora::card_printing

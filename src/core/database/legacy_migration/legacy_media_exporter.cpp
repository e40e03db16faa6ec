#include "core/database/legacy_migration/legacy_media_exporter.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <variant>

#include <fcntl.h>
#include <unistd.h>

#include "core/config/paths.h"
#include "core/database/legacy_migration/legacy_media_archive.h"
#include "core/database/legacy_migration/legacy_source_readers.h"
#include "core/services/image_codec.h"
#include "core/services/security_service.h"
#include "core/utils/base64.h"
#include "core/utils/guarded_files.h"
#include "core/utils/text.h"

namespace fs = std::filesystem;

namespace shelvora::legacy_migration {

namespace {

enum class Refusal { FileMissing, InvalidEncoding, TooLarge };
using Read = std::variant<std::string, Refusal>;

constexpr const char* kMissing = "legacy_media_file_missing";

LegacyMediaExportResult issue(const char* code) {
    LegacyMediaExportResult result;
    result.issueCode = code;
    const std::string c = code;
    result.issueMessage = c == kMissing                          ? "A referenced legacy image file could not be found."
                          : c == "legacy_media_invalid_encoding" ? "A legacy image value is not valid Base64 or a safe file path."
                          : c == "legacy_media_too_large"       ? "A legacy image exceeded the safe migration size limit."
                                                                 : "A legacy image payload could not be decoded as an image.";
    return result;
}

std::string normalizedCandidate(std::string_view text) {
    std::string value(text);
    for (auto& c : value) {
        if (c == '\\') c = '/';
    }
    return toLowerUnicode(trim(value));
}

std::string fileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string stemOf(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

void addUnique(std::map<std::string, std::string>& map, const std::string& key, const std::string& path) {
    const auto [at, inserted] = map.emplace(key, path);
    if (!inserted) at->second.clear();
}

std::string withoutSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (!isAsciiSpace(c)) out.push_back(c);
    }
    return out;
}

// The Base64 length that decodes to more than the image limit.
constexpr std::size_t kMaxBase64Length = ((LegacyMediaExporter::kMaxImageBytes + 2) / 3) * 4;

Read decodeBase64(std::string_view text) {
    std::string cleaned = LegacyMediaExporter::cleanBase64(text);
    if (cleaned.size() > kMaxBase64Length) return Refusal::TooLarge;
    auto bytes = base64Decode(cleaned);
    if (!bytes) return Refusal::InvalidEncoding;
    return std::move(*bytes);
}

bool isBase64Alphabet(std::string_view text) {
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '/' || c == '_' || c == '=' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// The payload of "data:image/<type>;base64,<payload>", or nothing.
std::optional<std::string_view> dataUrlPayload(std::string_view text) {
    constexpr std::string_view prefix = "data:image/";
    if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::size_t at = prefix.size();
    const std::size_t typeStart = at;
    while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '.' ||
                                text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    if (at == typeStart) return std::nullopt;
    constexpr std::string_view marker = ";base64,";
    if (text.substr(at, marker.size()) != marker) return std::nullopt;
    const auto payload = text.substr(at + marker.size());
    if (payload.empty()) return std::nullopt;
    return payload;
}

Read readBytes(const std::string& text, const std::string& sourcePath, std::int64_t& filesAsked) {
    if (const auto payload = dataUrlPayload(text)) return decodeBase64(*payload);
    // Refused by its length before any copy of the text is made.
    if (text.size() > kMaxBase64Length * 2) return Refusal::TooLarge;
    const std::string compact = withoutSpace(text);
    if (compact.size() > 23 && isBase64Alphabet(compact)) return decodeBase64(compact);
    if (!LegacyMediaExporter::looksLikePath(text)) return Refusal::InvalidEncoding;
    ++filesAsked;

    std::error_code error;
    const fs::path root = fs::absolute(fs::path(sourcePath), error).lexically_normal().parent_path();
    std::string pathText = text;
    for (auto& c : pathText) {
        if (c == '\\') c = '/';
    }
    const fs::path joined = fs::path(pathText).is_absolute() ? fs::path(pathText) : root / pathText;
    // Compared with every link resolved and letter case kept, so nothing outside the legacy
    // database's folder is ever read.
    const auto inside = guarded_files::canonicalInside(root, joined.lexically_normal());
    if (!inside) return Refusal::FileMissing;
    auto read = guarded_files::readRegularFile(*inside, LegacyMediaExporter::kMaxImageBytes);
    if (read.bytes) return std::move(*read.bytes);
    if (read.refusal == guarded_files::ReadRefusal::TooLarge) return Refusal::TooLarge;
    return Refusal::FileMissing;
}

Read readStaged(const std::string& path) {
    auto read = guarded_files::readRegularFile(path, LegacyMediaExporter::kMaxImageBytes);
    if (read.bytes) return std::move(*read.bytes);
    if (read.refusal == guarded_files::ReadRefusal::TooLarge) return Refusal::TooLarge;
    return Refusal::FileMissing;
}

// Writes the bytes under a temporary name and moves them into place only when no file of that
// name exists, so a crash never leaves a half-written image that a later run would keep.
void writeOnce(const fs::path& target, std::string_view bytes) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(target, error))) return;
    const fs::path temporary =
        target.parent_path() / ("." + target.filename().string() + ".tmp-" + SecurityService::generateUuidV7());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("The migrated image could not be written.");
    std::size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    ::close(fd);
    if (ok && ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0 &&
        errno != EEXIST) {
        ok = false;
    }
    fs::remove(temporary, error);
    if (!ok) throw std::runtime_error("The migrated image could not be written.");
}

}  // namespace

std::optional<std::string> LegacyMediaLookup::find(const std::vector<std::string>& candidates) const {
    for (const auto& raw : candidates) {
        const std::string candidate = normalizedCandidate(raw);
        if (candidate.empty()) continue;
        if (const auto hit = byRelativePath.find(candidate); hit != byRelativePath.end()) return hit->second;
        std::string stripped = candidate;
        while (!stripped.empty() && stripped.front() == '/') stripped.erase(0, 1);
        if (const auto hit = byRelativePath.find(stripped); hit != byRelativePath.end()) return hit->second;
        const std::string name = fileNameOf(candidate);
        if (const auto hit = byName.find(name); hit != byName.end() && !hit->second.empty()) return hit->second;
        if (name.find('.') == std::string::npos) {
            if (const auto hit = byStem.find(name); hit != byStem.end() && !hit->second.empty()) return hit->second;
        }
    }
    return std::nullopt;
}

LegacyMediaExporter::LegacyMediaExporter(std::shared_ptr<const ImageCodec> codec) : _codec(std::move(codec)) {}

std::optional<LegacyMediaLookup> LegacyMediaExporter::createLookup(const std::string& stagedFolder) {
    const std::string folderText = trim(stagedFolder);
    std::error_code error;
    if (folderText.empty() || !fs::is_directory(fs::symlink_status(folderText, error))) return std::nullopt;
    const fs::path folder(folderText);
    LegacyMediaLookup lookup;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::none, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
        std::string relative = it->path().lexically_relative(folder).generic_string();
        relative = toLowerUnicode(relative);
        const std::string full = it->path().string();
        lookup.byRelativePath.emplace(relative, full);
        const std::string name = fileNameOf(relative);
        addUnique(lookup.byName, name, full);
        addUnique(lookup.byStem, stemOf(name), full);
    }
    return lookup;
}

std::string LegacyMediaExporter::extensionOf(std::string_view bytes) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() > 7 && at(0) == 137 && at(1) == 80 && at(2) == 78 && at(3) == 71) return "png";
    if (bytes.size() > 2 && at(0) == 255 && at(1) == 216) return "jpg";
    if (bytes.size() > 5 && bytes.substr(0, 4) == "GIF8") return "gif";
    if (bytes.size() > 11 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WEBP") return "webp";
    return "img";
}

std::string LegacyMediaExporter::cleanBase64(std::string_view text) {
    std::string cleaned = withoutSpace(text);
    for (auto& c : cleaned) {
        if (c == '-') c = '+';
        else if (c == '_') c = '/';
    }
    while (cleaned.size() % 4 != 0) cleaned.push_back('=');
    return cleaned;
}

bool LegacyMediaExporter::looksLikePath(std::string_view text) {
    if (!text.empty() && text.front() == '/') return true;
    if (text.find('\\') != std::string_view::npos || text.find('/') != std::string_view::npos) return true;
    return LegacyMediaArchive::isImageName(text);
}

LegacyMediaExportResult LegacyMediaExporter::exportImage(const fs::path& outputRoot, const std::string& kind,
                                                         const std::string& key, const std::string& sourcePath,
                                                         const LegacyMediaLookup* lookup,
                                                         const std::vector<std::string>& candidates,
                                                         const Json& value) const {
    std::optional<Read> read;
    if (isOversizedLegacyCell(value)) {
        read = Refusal::TooLarge;
    } else if (value.is_binary()) {
        // A picture kept as a blob is its own bytes.
        const auto& bytes = value.get_binary();
        if (bytes.size() > kMaxImageBytes) {
            read = Refusal::TooLarge;
        } else {
            read = std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
    } else {
        const std::string text = legacyText(value);
        const std::string lower = toLowerAscii(text);
        const bool hasValue = !text.empty() && lower != "null" && lower != "base64string";
        if (!hasValue && lookup == nullptr) return {};
        if (hasValue) {
            read = readBytes(text, sourcePath, _filesAsked);
            if (std::holds_alternative<Refusal>(*read) && std::get<Refusal>(*read) == Refusal::FileMissing &&
                lookup != nullptr) {
                std::vector<std::string> names{text};
                names.insert(names.end(), candidates.begin(), candidates.end());
                if (const auto hit = lookup->find(names)) read = readStaged(*hit);
            }
        } else if (const auto hit = lookup->find(candidates)) {
            read = readStaged(*hit);
        }
    }
    if (!read) return {};
    if (const auto* refusal = std::get_if<Refusal>(&*read)) {
        switch (*refusal) {
            case Refusal::FileMissing: return issue(kMissing);
            case Refusal::InvalidEncoding: return issue("legacy_media_invalid_encoding");
            case Refusal::TooLarge: return issue("legacy_media_too_large");
        }
    }
    const auto& bytes = std::get<std::string>(*read);
    if (bytes.empty()) return {};
    if (bytes.size() > kMaxImageBytes) return issue("legacy_media_too_large");
    const bool isImage = _codec ? _codec->decode(bytes) != nullptr : guarded_files::hasImageHeader(bytes);
    if (!isImage) return issue("legacy_media_not_image");

    const fs::path folder = PathHelper::ensureDirectory(outputRoot / kind);
    const fs::path target = folder / (sha256Hex(kind + "|" + key).substr(0, 16) + "." + extensionOf(bytes));
    writeOnce(target, bytes);
    LegacyMediaExportResult result;
    result.path = target.string();
    return result;
}

}  // namespace shelvora::legacy_migration

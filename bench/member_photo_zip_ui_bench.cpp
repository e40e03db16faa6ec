// The batch photo update's check of a ZIP of 500 member photos (JPEG, 600 x 800, about 60 KB
// each) against 500 members, with the platform's image codec, as the photo panel runs it on a
// worker. Goal: the page never waits for it (it runs off the UI thread); this is its time there.
#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/utils/zip_memory_writer.h"
#include "features/members/data/member_photo_zip.h"
#include "platform/qt_image_codec.h"

namespace shelvora {
namespace {

// A photo-like JPEG: a gradient with noise, so it compresses like a picture, not a flat fill.
std::string photoZipBenchJpeg(int seed) {
    QImage image(600, 800, QImage::Format_RGB32);
    std::mt19937 random(static_cast<unsigned>(seed));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = static_cast<int>(random() % 24);
            line[x] = qRgb((x / 3 + noise + seed) % 256, (y / 4 + noise) % 256, (x + y) / 6 % 256);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes.toStdString();
}

void BM_MemberPhotoZip500(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "shelvora-photo-zip-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::vector<Member> members;
    std::vector<ZipMemoryEntry> entries;
    std::size_t archiveBytes = 0;
    for (int i = 1; i <= 500; ++i) {
        Member member;
        member.id = "m" + std::to_string(i);
        MemberFieldValue card;
        card.fieldKey = "library_card_number";
        card.value = "LIB-" + std::to_string(10000 + i);
        card.displayValue = card.value;
        member.fieldValues.push_back(card);
        members.push_back(member);
        // JPEG barely deflates: stored, as cameras and phones usually pack them.
        entries.push_back({"photos/LIB-" + std::to_string(10000 + i) + ".jpg", photoZipBenchJpeg(i), false});
        archiveBytes += entries.back().content.size();
    }
    const auto archive = folder / "photos.zip";
    std::ofstream(archive, std::ios::binary) << writeZipInMemory(entries);
    const QtImageCodec codec;
    std::size_t ready = 0;
    for (auto _ : state) {
        auto validation = validateMemberPhotoZip(archive, members, codec, {}, folder);
        ready = 0;
        for (const auto& row : validation.rows) ready += row.canProcess() ? 1 : 0;
        removeMemberPhotoFolder(validation.folder);
    }
    state.counters["ready"] = static_cast<double>(ready);
    state.counters["archive_MB"] = static_cast<double>(archiveBytes) / (1024.0 * 1024.0);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MemberPhotoZip500)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace shelvora

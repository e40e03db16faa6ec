#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRectF>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "core/services/barcode_decoder.h"

// Pages of a PDF as grey pictures (poppler's pdftoppm) and the parts of them a scanner would read.
namespace shelvora::testing {

inline constexpr double kPointsPerMm = 2.834645669291339;

// A binary PGM ("P5", 8 bits) as pdftoppm writes it; read here since a 600 dpi page is above
// the allocation limit of Qt's image readers.
inline GreyImage readPgm(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    QList<QByteArray> fields;
    qsizetype at = 0;
    while (fields.size() < 4 && at < bytes.size()) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        if (at < bytes.size() && bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n') ++at;
            continue;
        }
        const qsizetype start = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        fields.push_back(bytes.mid(start, at - start));
    }
    if (fields.size() < 4 || fields[0] != "P5") return {};
    GreyImage image{fields[1].toInt(), fields[2].toInt(), {}};
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData() + at + 1);
    const std::size_t size = static_cast<std::size_t>(image.width) * image.height;
    if (bytes.size() - at - 1 < static_cast<qsizetype>(size)) return {};
    image.pixels.assign(data, data + size);
    return image;
}

// The page images pdftoppm makes of the PDF at `dpi`, or nothing without poppler.
inline std::optional<std::vector<GreyImage>> rendered(const QByteArray& pdfBytes, int dpi) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (program.isEmpty()) return std::nullopt;
    QTemporaryDir dir;
    QFile out(dir.filePath(QStringLiteral("sheet.pdf")));
    out.open(QIODevice::WriteOnly);
    out.write(pdfBytes);
    out.close();
    QProcess process;
    process.start(program, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                            out.fileName(), dir.filePath(QStringLiteral("page"))});
    process.waitForFinished(120000);
    std::vector<GreyImage> pages;
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("page-*.pgm")}, QDir::Files, QDir::Name);
    for (const QString& file : files) pages.push_back(readPgm(dir.filePath(file)));
    return pages;
}

// The element's part of the page on blank paper: a quiet zone around it, with whatever else the
// label prints there left out.
inline GreyImage crop(const GreyImage& page, const QRectF& rectPt, int dpi) {
    const double scale = dpi / 72.0;
    const double margin = 3 * kPointsPerMm;
    const QRect area = QRectF((rectPt.x() - margin) * scale, (rectPt.y() - margin) * scale,
                              (rectPt.width() + 2 * margin) * scale, (rectPt.height() + 2 * margin) * scale)
                           .toAlignedRect();
    const QRectF keep((rectPt.x() - 0.3 * kPointsPerMm) * scale, (rectPt.y() - 0.3 * kPointsPerMm) * scale,
                      (rectPt.width() + 0.6 * kPointsPerMm) * scale, (rectPt.height() + 0.6 * kPointsPerMm) * scale);
    GreyImage image{area.width(), area.height(), {}};
    image.pixels.assign(static_cast<std::size_t>(area.width()) * area.height(), 255);
    // The page pixels kept, as whole numbers: a pixel at p is kept when left <= p <= right.
    const int firstX = std::max({0, area.x(), static_cast<int>(std::ceil(keep.left()))});
    const int lastX = std::min({page.width - 1, area.x() + area.width() - 1, static_cast<int>(std::floor(keep.right()))});
    const int firstY = std::max({0, area.y(), static_cast<int>(std::ceil(keep.top()))});
    const int lastY = std::min({page.height - 1, area.y() + area.height() - 1, static_cast<int>(std::floor(keep.bottom()))});
    // Copied line by line: the tests build without optimisation, and a pixel loop over 600 dpi
    // crops took seconds.
    for (int pageY = firstY; pageY <= lastY && firstX <= lastX; ++pageY) {
        const std::uint8_t* line = page.pixels.data() + static_cast<std::size_t>(pageY) * page.width;
        std::uint8_t* target = image.pixels.data() + static_cast<std::size_t>(pageY - area.y()) * area.width();
        std::memcpy(target + (firstX - area.x()), line + firstX, static_cast<std::size_t>(lastX - firstX + 1));
    }
    return image;
}

}  // namespace shelvora::testing

#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRectF>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cctype>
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
    for (int y = 0; y < area.height(); ++y) {
        const int pageY = area.y() + y;
        if (pageY < 0 || pageY >= page.height || pageY < keep.top() || pageY > keep.bottom()) continue;
        const std::uint8_t* line = page.pixels.data() + static_cast<std::size_t>(pageY) * page.width;
        for (int x = 0; x < area.width(); ++x) {
            const int pageX = area.x() + x;
            if (pageX < 0 || pageX >= page.width || pageX < keep.left() || pageX > keep.right()) continue;
            image.pixels[static_cast<std::size_t>(y) * area.width() + x] = line[pageX];
        }
    }
    return image;
}

}  // namespace shelvora::testing

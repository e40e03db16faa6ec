#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <vector>

#include "core/printing/pdf/pdf_surface.h"

namespace shelvora::testing {

inline std::vector<QString> drawnStrings(const std::vector<pdf::DrawnText>& texts) {
    std::vector<QString> strings;
    for (const auto& text : texts) strings.push_back(text.text);
    return strings;
}

inline bool drew(const std::vector<pdf::DrawnText>& texts, const QString& text) {
    return std::any_of(texts.begin(), texts.end(), [&](const pdf::DrawnText& t) { return t.text == text; });
}

inline const pdf::DrawnText* findDrawn(const std::vector<pdf::DrawnText>& texts, const QString& text) {
    for (const auto& t : texts) {
        if (t.text == text) return &t;
    }
    return nullptr;
}

inline int countOf(const QByteArray& pdf, const QByteArray& needle) {
    int count = 0;
    for (qsizetype at = pdf.indexOf(needle); at >= 0; at = pdf.indexOf(needle, at + 1)) ++count;
    return count;
}

// The output of a poppler tool (pdfinfo, pdftotext, pdffonts) on the PDF, or nothing when the
// tool is not installed.
inline std::optional<QString> popplerOutput(const QString& tool, const QByteArray& pdf, QStringList extra = {}) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return std::nullopt;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("document.pdf"));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(pdf);
    out.close();
    QProcess process;
    process.start(program, extra << file << (tool == QLatin1String("pdftotext") ? QStringList{QStringLiteral("-")}
                                                                              : QStringList{}));
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text a reader copies out of the PDF (pdftotext), in compatibility form (Arabic presentation
// forms become letters) and without bidirectional marks, or nothing when poppler is not installed.
inline std::optional<QString> extractedPdfText(const QByteArray& pdf) {
    std::optional<QString> text = popplerOutput(QStringLiteral("pdftotext"), pdf);
    if (!text) return text;
    QString plain = text->normalized(QString::NormalizationForm_KC);
    plain.removeIf([](QChar c) {
        return (c.unicode() >= 0x202A && c.unicode() <= 0x202E) || c.unicode() == 0x200E || c.unicode() == 0x200F;
    });
    return plain;
}

}  // namespace shelvora::testing

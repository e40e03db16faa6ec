#include "core/printing/document_printer.h"

#include <string_view>

#include "core/utils/atomic_file.h"

namespace shelvora {

QString safeDocumentFileName(const QString& name) {
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')) continue;
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) continue;
        safe.append(c);
    }
    if (safe == QLatin1String(".") || safe == QLatin1String("..") || safe.isEmpty()) return QStringLiteral("_");
    return safe;
}

std::filesystem::path savePdfInFolder(const std::filesystem::path& folder, const QString& fileName,
                                      const QByteArray& pdf) {
    const std::filesystem::path file = folder / std::filesystem::path(safeDocumentFileName(fileName).toStdU16String());
    writeFileAtomically(file, std::string_view(pdf.constData(), static_cast<size_t>(pdf.size())));
    return file;
}

}  // namespace shelvora

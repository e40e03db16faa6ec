#include "features/library_locations/presentation/shelf_export_delivery.h"

#include <fstream>
#include <stdexcept>

#include "core/reports/report_export_builder.h"

namespace shelvora {

bool deliverShelfExport(QWidget* parent, const SavePathPicker& picker, const std::string& bytes,
                        const QString& extension, const QString& fileName) {
    const auto chosen = chooseSavePath(parent, picker, fileName, fileName, QStringLiteral(".") + extension);
    if (!chosen) return false;
    const std::filesystem::path path(
        reportExportPathWithExtension(chosen->string(), extension.toStdString()));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) throw std::runtime_error("Unable to write " + path.string());
    return true;
}

}  // namespace shelvora

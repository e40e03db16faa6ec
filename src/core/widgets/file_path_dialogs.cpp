#include "core/widgets/file_path_dialogs.h"

#include <QFileDialog>
#include <QWidget>

namespace shelvora {
namespace {

// "shvcard (*.shvcard)".
QString extensionFilter(const QString& extension) { return QStringLiteral("%1 (*%2)").arg(extension.mid(1), extension); }

std::optional<std::filesystem::path> pathOf(const QString& chosen) {
    if (chosen.trimmed().isEmpty()) return std::nullopt;
    return std::filesystem::path(chosen.toStdU16String());
}

}  // namespace

std::optional<std::filesystem::path> chooseOpenPath(QWidget* context, const OpenPathPicker& picker, const QString& title,
                                                    const QString& extension) {
    std::optional<std::filesystem::path> path;
    if (picker) {
        path = picker(context, title, extension);
    } else {
        path = pathOf(QFileDialog::getOpenFileName(context ? context->window() : nullptr, title, QString(),
                                                   extensionFilter(extension)));
    }
    if (!path || path->empty()) return std::nullopt;
    return path;
}

std::optional<std::filesystem::path> chooseSavePath(QWidget* context, const SavePathPicker& picker, const QString& title,
                                                    const QString& fileName, const QString& extension,
                                                    const QString& filter) {
    std::optional<std::filesystem::path> path;
    if (picker) {
        path = picker(context, title, fileName);
    } else {
        path = pathOf(QFileDialog::getSaveFileName(context ? context->window() : nullptr, title, fileName,
                                                   filter.isEmpty() ? extensionFilter(extension) : filter));
    }
    if (!path || path->empty()) return std::nullopt;
    return path;
}

}  // namespace shelvora

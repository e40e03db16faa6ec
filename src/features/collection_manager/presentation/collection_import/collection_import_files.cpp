#include "features/collection_manager/presentation/collection_import/collection_import_files.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include <fstream>
#include <iterator>

namespace shelvora {
namespace {

class QtCollectionImportFiles final : public CollectionImportFiles {
public:
    std::optional<CollectionImportPickedFile> pickFile(QWidget* parent, const QString& title,
                                                       const std::vector<std::string>& extensions,
                                                       bool withData) override {
        QStringList patterns;
        for (const auto& extension : extensions) patterns << QStringLiteral("*.") + QString::fromStdString(extension);
        const QString chosen = QFileDialog::getOpenFileName(parent, title, QString(), patterns.join(QLatin1Char(' ')));
        if (chosen.isEmpty()) return std::nullopt;
        const QFileInfo info(chosen);
        CollectionImportPickedFile file;
        file.name = info.fileName().toStdString();
        file.path = chosen.toStdString();
        file.size = info.size();
        if (withData) file.bytes = readCollectionImportFile(file.path);
        return file;
    }

    std::optional<std::string> chooseSavePath(QWidget* parent, const QString& title, const std::string& proposedName,
                                              const std::string& extension) override {
        const QString chosen = QFileDialog::getSaveFileName(parent, title, QString::fromStdString(proposedName),
                                                            QStringLiteral("*.") + QString::fromStdString(extension));
        if (chosen.isEmpty()) return std::nullopt;
        return chosen.toStdString();
    }

    bool openUrl(const std::string& url) override { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); }
};

}  // namespace

std::shared_ptr<CollectionImportFiles> qtCollectionImportFiles() { return std::make_shared<QtCollectionImportFiles>(); }

std::optional<std::string> readCollectionImportFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool writeCollectionImportFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    return static_cast<bool>(out);
}

}  // namespace shelvora

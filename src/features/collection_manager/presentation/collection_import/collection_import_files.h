#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace shelvora {

// A file the user chose in the file-open dialog.
struct CollectionImportPickedFile {
    std::string name;
    std::string path;
    long long size = 0;
    // The content when it was asked for and the platform delivered it.
    std::optional<std::string> bytes;
};

// The platform facilities of the collection import: the file-open and file-save dialogs and the
// external browser. The application uses the Qt dialogs; tests answer with a fake.
class CollectionImportFiles {
public:
    virtual ~CollectionImportFiles() = default;
    // One file limited to the extensions (without dots); none when cancelled. May throw.
    virtual std::optional<CollectionImportPickedFile> pickFile(QWidget* parent, const QString& title,
                                                               const std::vector<std::string>& extensions,
                                                               bool withData) = 0;
    // The path to write to, or none when cancelled.
    virtual std::optional<std::string> chooseSavePath(QWidget* parent, const QString& title,
                                                      const std::string& proposedName,
                                                      const std::string& extension) = 0;
    // False when the page did not open.
    virtual bool openUrl(const std::string& url) = 0;
};

std::shared_ptr<CollectionImportFiles> qtCollectionImportFiles();

// The file's bytes, or none when it cannot be read.
std::optional<std::string> readCollectionImportFile(const std::string& path);
// Writes the text as it is; false on failure.
bool writeCollectionImportFile(const std::string& path, const std::string& text);

}  // namespace shelvora

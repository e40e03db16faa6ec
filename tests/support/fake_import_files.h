#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "features/collection_manager/presentation/collection_import/collection_import_files.h"

namespace shelvora::testing {

// The file dialogs and the browser of an import screen, answering from queues.
struct FakeImportFiles : CollectionImportFiles {
    std::deque<std::optional<CollectionImportPickedFile>> picks;
    std::vector<std::vector<std::string>> pickedExtensions;
    std::optional<std::string> savePath;
    std::vector<std::string> proposedNames;
    std::vector<QString> saveTitles;
    std::vector<std::string> openedUrls;
    bool urlOpens = true;

    std::optional<CollectionImportPickedFile> pickFile(QWidget*, const QString&, const std::vector<std::string>& extensions,
                                                       bool) override {
        pickedExtensions.push_back(extensions);
        if (picks.empty()) return std::nullopt;
        auto answer = picks.front();
        picks.pop_front();
        return answer;
    }
    std::optional<std::string> chooseSavePath(QWidget*, const QString& title, const std::string& proposedName,
                                              const std::string&) override {
        proposedNames.push_back(proposedName);
        saveTitles.push_back(title);
        return savePath;
    }
    bool openUrl(const std::string& url) override {
        openedUrls.push_back(url);
        return urlOpens;
    }
};

}  // namespace shelvora::testing

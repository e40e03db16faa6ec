#include "core/theme/app_assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initThemeResources() { Q_INIT_RESOURCE(theme_assets); }

namespace shelvora::AppAssets {

QString directory() {
    const QString besideExecutable = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets"));
    if (QFileInfo(besideExecutable).isDir()) return besideExecutable;
#ifdef SHELVORA_BUILD_ASSETS_DIR
    // The build tree's copy, named from the build folder, which holds the program's folder.
    const QString buildTree = QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                                                  .filePath(QStringLiteral("../" SHELVORA_BUILD_ASSETS_DIR)));
    if (QFileInfo(buildTree).isDir()) return buildTree;
#endif
    return besideExecutable;
}

QString path(const QString& relativePath) { return QDir(directory()).filePath(relativePath); }

void ensureResources() {
    static const bool initialised = (initThemeResources(), true);
    (void)initialised;
}

}  // namespace shelvora::AppAssets

#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace shelvora {

// A screen's file questions, answerable without a dialog (tests set these); empty ones open the
// platform dialog modal to the window.
// The one file chosen to open, of `extension` (".shvcard"), or none.
using OpenPathPicker =
    std::function<std::optional<std::filesystem::path>(QWidget*, const QString& title, const QString& extension)>;
// The path chosen to save `fileName` as, or none.
using SavePathPicker =
    std::function<std::optional<std::filesystem::path>(QWidget*, const QString& title, const QString& fileName)>;

// The path picked (none when cancelled or empty). `extension` filters the dialog (".shvcard").
std::optional<std::filesystem::path> chooseOpenPath(QWidget* context, const OpenPathPicker& picker, const QString& title,
                                                    const QString& extension);
// `filter` is the dialog's filter ("PDF (*.pdf)"); empty: the one of `extension`.
std::optional<std::filesystem::path> chooseSavePath(QWidget* context, const SavePathPicker& picker, const QString& title,
                                                    const QString& fileName, const QString& extension,
                                                    const QString& filter = {});

}  // namespace shelvora

#pragma once

#include <QString>

#include <string>

#include "core/widgets/file_path_dialogs.h"

class QWidget;

namespace shelvora {

// Offers export bytes through the save dialog (or `picker`): true when written, false when the
// user cancelled. The extension is added unless the chosen name already ends with it in any
// letter case. A failed write throws.
bool deliverShelfExport(QWidget* parent, const SavePathPicker& picker, const std::string& bytes,
                        const QString& extension, const QString& fileName);

}  // namespace shelvora

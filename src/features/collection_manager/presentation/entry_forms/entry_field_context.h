#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

class CameraProvider;

// What the host dialog hands every field of its entry form: the material type, the lookups it
// offers and the form's mode.
struct EntryFieldContext {
    QString materialKey;
    QString materialName;  // display name, for the image placeholder
    bool readOnly = false;
    bool discoveryEnabled = false;
    QString datePattern = QStringLiteral("d/m/Y");
    std::shared_ptr<CameraProvider> cameras;
    // Each lookup the host runs; a field offers its search button only when its lookup is given.
    std::function<void(const QString&)> onIsbnSearch;
    // The title search gets the bare text; the ISSN and OCLC searches {"value", "mode"}.
    std::function<void(const nlohmann::ordered_json&)> onTitleSearch;
    std::function<void(const QString&)> onAuthorSearch;
    std::function<void()> onFetchCover;
    // The host's registry of required-field focus targets (absent in the edit dialog).
    std::function<void(const QString& focusKey, QWidget* target)> registerRequiredField;

    // Whether the search actions are offered.
    bool searchOffered() const { return discoveryEnabled && !readOnly; }
};

}  // namespace shelvora

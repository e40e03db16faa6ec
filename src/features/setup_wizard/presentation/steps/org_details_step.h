#pragma once

#include <QByteArray>

#include <filesystem>
#include <optional>

#include "features/setup_wizard/presentation/setup_step_view.h"

class QPushButton;

namespace shelvora {

// The organization's name, address and website, and its logo: picked, cropped square in the
// logo dialog and stored through the logo store.
class OrgDetailsStep final : public SetupStepView {
    Q_OBJECT
public:
    explicit OrgDetailsStep(SetupStepContext& context, QWidget* parent = nullptr);

    // The logo flow (a click on the logo box).
    void pickAndCropLogo();
    bool isBusy() const { return _busy; }
    QPushButton* logoBox() const { return _logoBox; }

protected:
    void retranslate() override;

private:
    void refreshLogo();

    SetupTextField _name;
    SetupTextField _address;
    SetupTextField _website;
    QPushButton* _logoBox = nullptr;
    std::optional<std::filesystem::path> _logoPath;
    QByteArray _logoBytes;
    bool _busy = false;
};

}  // namespace shelvora

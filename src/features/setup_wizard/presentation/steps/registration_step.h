#pragma once

#include "core/services/country_service.h"
#include "features/setup_wizard/presentation/setup_step_view.h"

namespace shelvora {

class CountryCodePicker;

// The administrator page: full name, designation, dialing code and phone number, e-mail. Every
// edit stores the whole form in AppConfig (trimmed); the wizard's Continue rule reads it there.
class RegistrationStep final : public SetupStepView {
    Q_OBJECT
public:
    explicit RegistrationStep(SetupStepContext& context, QWidget* parent = nullptr);

protected:
    void retranslate() override;

private:
    void updateConfig();

    SetupTextField _name;
    SetupTextField _designation;
    SetupTextField _phone;
    SetupTextField _email;
    QLabel* _prefixLabel = nullptr;
    CountryCodePicker* _picker = nullptr;
    Country _country;
};

}  // namespace shelvora

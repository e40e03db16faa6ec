#pragma once

#include "features/setup_wizard/presentation/setup_step_view.h"

namespace shelvora {

class ApiEndpointEditor;

// The cloud endpoint page: Continue waits for a successful connection test.
class ApiEndpointStep final : public SetupStepView {
    Q_OBJECT
public:
    explicit ApiEndpointStep(SetupStepContext& context, QWidget* parent = nullptr);
    void refreshFromConfig() override;
    ApiEndpointEditor* editor() const { return _editor; }

protected:
    void retranslate() override;

private:
    ApiEndpointEditor* _editor = nullptr;
};

}  // namespace shelvora

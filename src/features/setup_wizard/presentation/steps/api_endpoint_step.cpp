#include "features/setup_wizard/presentation/steps/api_endpoint_step.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/widgets/localization_scope.h"
#include "features/setup_wizard/presentation/widgets/api_endpoint_editor.h"

namespace shelvora {

ApiEndpointStep::ApiEndpointStep(SetupStepContext& context, QWidget* parent) : SetupStepView(context, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 0, 32, 0);
    layout->setSpacing(0);
    addHeading(layout);
    _editor = new ApiEndpointEditor(config(), saves(), ApiEndpointEditor::Look::WizardPage, this);
    layout->addWidget(_editor);
    layout->addStretch();
    retranslate();
}

void ApiEndpointStep::refreshFromConfig() { _editor->refreshFromConfig(); }

void ApiEndpointStep::retranslate() {
    _title->setText(LocalizationScope::text(texts().apiTitle));
    _subtitle->setText(LocalizationScope::text(texts().apiSubtitle));
}

}  // namespace shelvora

#include "moc_api_endpoint_step.cpp"

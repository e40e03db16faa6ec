#pragma once

#include <vector>

#include "features/setup_wizard/presentation/setup_step_view.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace shelvora {

// The language page: English, বাংলা, العربية; a choice applies at once.
class LanguageStep final : public SetupStepView {
    Q_OBJECT
public:
    explicit LanguageStep(SetupStepContext& context, QWidget* parent = nullptr);
    void refreshFromConfig() override;

protected:
    void retranslate() override;

private:
    std::vector<SetupChoiceTile*> _tiles;
};

// The theme page: system, light, dark.
class ThemeStep final : public SetupStepView {
    Q_OBJECT
public:
    explicit ThemeStep(SetupStepContext& context, QWidget* parent = nullptr);
    void refreshFromConfig() override;

protected:
    void retranslate() override;

private:
    std::vector<SetupChoiceTile*> _tiles;
};

// The mode page: local or cloud; in cloud mode the registration notice and the
// "already registered" box that Continue waits for.
class ModeStep final : public SetupStepView {
    Q_OBJECT
public:
    explicit ModeStep(SetupStepContext& context, QWidget* parent = nullptr);
    void refreshFromConfig() override;

protected:
    void retranslate() override;

private:
    SetupChoiceTile* _local = nullptr;
    SetupChoiceTile* _cloud = nullptr;
    QFrame* _notice = nullptr;
    QLabel* _noticeTitle = nullptr;
    QLabel* _noticeText = nullptr;
    QPushButton* _register = nullptr;
    QCheckBox* _registered = nullptr;
};

}  // namespace shelvora

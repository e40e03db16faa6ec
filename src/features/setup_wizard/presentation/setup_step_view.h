#pragma once

#include <QFrame>
#include <QWidget>

#include <functional>

#include "core/localization/setup_wizard_texts.h"
#include "features/setup_wizard/presentation/setup_wizard_options.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class SetupSaveQueue;

// What every page of the wizard works with.
struct SetupStepContext {
    AppConfig& config;
    SetupSaveQueue& saves;
    const SetupWizardOptions& options;
    // The wizard's finish (the completion page's button).
    std::function<void()> onFinish;
};

// One page of the wizard. It shows AppConfig's values when made and after each change
// (refreshFromConfig), and writes every edit to AppConfig through the save queue.
class SetupStepView : public QWidget {
    Q_OBJECT
public:
    explicit SetupStepView(SetupStepContext& context, QWidget* parent = nullptr);

    virtual void refreshFromConfig() {}

protected:
    void changeEvent(QEvent* event) override;
    virtual void retranslate() = 0;

    static const SetupWizardTexts& texts();
    AppConfig& config() const { return _context.config; }
    SetupSaveQueue& saves() const { return _context.saves; }
    const SetupWizardOptions& options() const { return _context.options; }
    SetupStepContext& context() const { return _context; }

    // The page's title and subtitle, added to `layout`.
    void addHeading(QVBoxLayout* layout);
    QLabel* _title = nullptr;
    QLabel* _subtitle = nullptr;

private:
    SetupStepContext& _context;
};

// A choice of a page (a language, a theme, a mode): a tile with a radio button and a text; a
// click anywhere on it, or Space on its radio, chooses it. The chosen one is outlined in teal.
class SetupChoiceTile : public QFrame {
    Q_OBJECT
public:
    SetupChoiceTile(const QString& objectName, std::function<void()> onChoose, QWidget* parent = nullptr);

    QRadioButton* radio() const { return _radio; }
    QLabel* title() const { return _titleLabel; }
    QLabel* description() const { return _description; }
    void setChosen(bool chosen);
    bool isChosen() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::function<void()> _onChoose;
    QRadioButton* _radio = nullptr;
    QLabel* _titleLabel = nullptr;
    QLabel* _description = nullptr;
};

// A labelled single-line input of a page.
struct SetupTextField {
    QWidget* box = nullptr;
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
};
SetupTextField makeSetupTextField(const QString& objectName, QWidget* parent);

// Sets `edit`'s text without running its change handlers (filling a form from AppConfig).
void setTextQuietly(QLineEdit* edit, const QString& text);

}  // namespace shelvora

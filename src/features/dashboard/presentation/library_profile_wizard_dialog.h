#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

#include "features/dashboard/domain/library_profile_wizard_state.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace shelvora {


// The library profile questions: five steps, each saved before the next shows; finishing or
// skipping saves and closes. The dialog stays open until a save that closes it succeeds (a tap
// outside or Escape does not close it).
class LibraryProfileWizardDialog : public QDialog {
    Q_OBJECT
public:
    // Stores one step off the UI thread and calls `done` on the UI thread with none, or with the
    // failure's message.
    using SaveAction = std::function<void(const LibraryProfileWizardState::Save& save, nlohmann::ordered_json answers,
                                          std::function<void(std::optional<std::string> failure)> done)>;

    LibraryProfileWizardDialog(const LibraryDnaProfile& profile, SaveAction save, QWidget* parent = nullptr);

    const LibraryProfileWizardState& state() const { return _state; }
    QPushButton* backButton() const { return _back; }
    QPushButton* mainButton() const { return _main; }
    QPushButton* skipButton() const { return _skip; }
    QToolButton* closeButton() const { return _close; }
    // The choice tile of `key` on the question shown, or null.
    QPushButton* choiceTile(const std::string& key) const;

    void chooseAnswer(const std::string& key);
    void pressContinue();
    void pressSkip();
    void pressBack();

public slots:
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void refresh();
    void rebuildChoices();
    void run(std::optional<LibraryProfileWizardState::Save> save);
    QString choiceLabel(const std::string& key) const;

    LibraryProfileWizardState _state;
    SaveAction _save;
    QLabel* _title = nullptr;
    QLabel* _intro = nullptr;
    QToolButton* _close = nullptr;
    QProgressBar* _progress = nullptr;
    QLabel* _stepLine = nullptr;
    QLabel* _question = nullptr;
    QWidget* _choices = nullptr;
    QWidget* _footer = nullptr;
    QPushButton* _back = nullptr;
    QPushButton* _skip = nullptr;
    QPushButton* _main = nullptr;
    int _builtStep = -1;
    bool _wideFooter = true;
};

}  // namespace shelvora

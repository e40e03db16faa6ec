#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/localization/app_language.h"
#include "core/models/member_type.h"
#include "features/library_cards/domain/card_designer_state.h"

class QPushButton;
class QStackedWidget;
class QToolButton;

namespace shelvora {

class BarcodeEncoder;
class CardDesignerSettings;
class CardDesignerWorkspace;

struct CardTemplateDesignerServices {
    // A picked image file's path, or nothing (default: the file dialog filtered to jpg, jpeg, png, webp).
    std::function<std::optional<QString>(QWidget* parent)> pickImage;
    // Microseconds for new element ids (default: the system clock).
    std::function<std::int64_t()> nowMicros;
    // The refusal of a too-large image (default: an error notification).
    std::function<void(QWidget* context, const QString& message)> showError;
    // Default: the zint encoder.
    std::shared_ptr<const BarcodeEncoder> encoder;
};

// The full-window card template designer: Settings and Design tabs over a working copy that only
// Save hands back; the close button discards it.
class CardTemplateDesignerDialog final : public QDialog {
    Q_OBJECT
public:
    CardTemplateDesignerDialog(const library_cards::CardTemplate& cardTemplate, AppLanguage language,
                               const std::vector<MemberType>& memberTypes, CardTemplateDesignerServices services,
                               QWidget* parent = nullptr);
    ~CardTemplateDesignerDialog() override;

    const library_cards::CardDesignerState& state() const { return _state; }
    void showTab(int tab);
    void save();
    const std::optional<library_cards::CardTemplate>& savedTemplate() const { return _saved; }
    CardDesignerSettings* settings() const { return _settings; }
    CardDesignerWorkspace* workspace() const { return _workspace; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void edit(const std::function<void(library_cards::CardDesignerState&)>& change);
    void refresh();
    std::optional<std::string> pickStaticImagePath();

    library_cards::CardDesignerState _state;
    CardTemplateDesignerServices _services;
    std::optional<library_cards::CardTemplate> _saved;
    QStackedWidget* _tabs;
    CardDesignerSettings* _settings;
    CardDesignerWorkspace* _workspace;
    QPushButton* _settingsTab;
    QPushButton* _designTab;
    QPushButton* _save;
    QToolButton* _close;
    class QLabel* _title;
    AppLanguage _language;
};

// Opens the designer modal over the whole window of `parent`; the edited template when saved,
// nothing when closed.
std::optional<library_cards::CardTemplate> openCardTemplateDesigner(QWidget* parent,
                                                                    const library_cards::CardTemplate& cardTemplate,
                                                                    AppLanguage language,
                                                                    const std::vector<MemberType>& memberTypes,
                                                                    CardTemplateDesignerServices services = {});

}  // namespace shelvora

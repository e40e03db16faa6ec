#include "features/library_cards/presentation/designer/card_template_designer_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

#include "core/localization/library_card_texts_designer.h"
#include "core/services/barcode_encoder.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "core/utils/id_micros.h"
#include "core/widgets/snack_bar.h"
#include "features/library_cards/domain/card_binding_fields.h"
#include "features/library_cards/presentation/designer/card_designer_settings.h"
#include "features/library_cards/presentation/designer/card_designer_workspace.h"
#include "features/library_cards/presentation/designer/card_designer_style.h"

namespace shelvora {
namespace {

using library_cards::CardDesignerState;

constexpr int kNarrowBelow = 720;

// New element ids from the one process-wide id counter, never twice the same microsecond.
std::int64_t systemMicros() { return nextIdMicros(systemClockInstance().now()); }

}  // namespace

CardTemplateDesignerDialog::CardTemplateDesignerDialog(const library_cards::CardTemplate& cardTemplate,
                                                       AppLanguage language, const std::vector<MemberType>& memberTypes,
                                                       CardTemplateDesignerServices services, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog),
      _state(cardTemplate, services.nowMicros ? services.nowMicros : std::function<std::int64_t()>(systemMicros)),
      _services(std::move(services)),
      _language(language) {
    if (!_services.encoder) _services.encoder = makeZintBarcodeEncoder();
    setModal(true);
    setObjectName(QStringLiteral("cardTemplateDesigner"));
    setLayoutDirection(language == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
    const auto& texts = libraryCardDesignerTexts(language);
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    setStyleSheet(QStringLiteral("QDialog#cardTemplateDesigner { background: %1; }").arg(QColor::fromRgb(colours.pageBackground).name()));
    setAttribute(Qt::WA_StyledBackground);
    if (QWidget* window = parentWidget()) setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    else if (screen()) setGeometry(screen()->availableGeometry());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("designerBar"));
    bar->setStyleSheet(QStringLiteral("QFrame#designerBar { background: %1; border-bottom: 1px solid %2; }")
                           .arg(QColor::fromRgb(colours.surface).name(), QColor::fromRgb(colours.border).name()));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 10, 12, 10);
    row->setSpacing(10);
    _title = new QLabel(bar);
    QFont titleFont = _title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::Black);
    _title->setFont(titleFont);
    row->addWidget(_title, 1);
    _settingsTab = new QPushButton(card_designer_style::text(texts.settingsTab), bar);
    _designTab = new QPushButton(card_designer_style::text(texts.designTab), bar);
    for (QPushButton* tab : {_settingsTab, _designTab}) {
        tab->setCheckable(true);
        tab->setStyleSheet(card_designer_style::segment());
        tab->setAccessibleName(tab->text());
    }
    auto* tabRow = new QHBoxLayout;
    tabRow->setSpacing(0);
    tabRow->addWidget(_settingsTab);
    tabRow->addWidget(_designTab);
    row->addLayout(tabRow);
    connect(_settingsTab, &QPushButton::clicked, this, [this] { showTab(0); });
    connect(_designTab, &QPushButton::clicked, this, [this] { showTab(1); });
    _save = new QPushButton(card_designer_style::text(texts.save), bar);
    _save->setToolTip(card_designer_style::text(texts.save));
    _save->setAccessibleName(card_designer_style::text(texts.save));
    _save->setStyleSheet(QStringLiteral("QPushButton { background: #14B8A6; color: white; border: none; border-radius: 10px;"
                                        " padding: 8px 16px; font-weight: 800; }"));
    connect(_save, &QPushButton::clicked, this, [this] { save(); });
    row->addWidget(_save);
    _close = new QToolButton(bar);
    _close->setText(QStringLiteral("✕"));
    _close->setToolTip(card_designer_style::text(texts.close));
    _close->setAccessibleName(card_designer_style::text(texts.close));
    _close->setAutoRaise(true);
    connect(_close, &QToolButton::clicked, this, [this] { reject(); });
    row->addWidget(_close);
    column->addWidget(bar);

    CardDesignerSettingsActions settingsActions;
    settingsActions.edited = [this](library_cards::DesignerField field, const std::string& text) {
        edit([&](CardDesignerState& s) { s.setFieldText(field, text); });
    };
    settingsActions.unitChosen = [this](const std::string& unit) { edit([&](CardDesignerState& s) { s.setCardUnit(unit); }); };
    settingsActions.presetChosen = [this](const std::string& id) {
        edit([&](CardDesignerState& s) { s.applyCardSizePreset(id); });
    };
    settingsActions.roundedChosen = [this](bool on) { edit([on](CardDesignerState& s) { s.setRoundedCorners(on); }); };
    settingsActions.hasBackChosen = [this](bool on) { edit([on](CardDesignerState& s) { s.setLayoutHasBack(on); }); };

    CardDesignerWorkspaceActions workspaceActions;
    workspaceActions.edit = [this](const std::function<void(CardDesignerState&)>& change) { edit(change); };
    workspaceActions.addStaticImage = [this] {
        const auto path = pickStaticImagePath();
        if (path) edit([&](CardDesignerState& s) { s.addElement("static_image", *path); });
    };
    workspaceActions.replaceStaticImage = [this] {
        if (!_state.selectedId()) return;
        const std::string remembered = *_state.selectedId();
        const auto path = pickStaticImagePath();
        if (path) edit([&](CardDesignerState& s) { s.replaceStaticImage(remembered, *path); });
    };

    _tabs = new QStackedWidget(this);
    _settings = new CardDesignerSettings(language, std::move(settingsActions), _tabs);
    _workspace = new CardDesignerWorkspace(language, _services.encoder,
                                           library_cards::libraryCardDataFields(language, memberTypes),
                                           std::move(workspaceActions), _tabs);
    _tabs->addWidget(_settings);
    _tabs->addWidget(_workspace);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 20, 20, 20);
    body->addWidget(_tabs);
    column->addLayout(body, 1);
    refresh();
}

CardTemplateDesignerDialog::~CardTemplateDesignerDialog() = default;

void CardTemplateDesignerDialog::edit(const std::function<void(CardDesignerState&)>& change) {
    change(_state);
    refresh();
}

void CardTemplateDesignerDialog::refresh() {
    const auto& texts = libraryCardDesignerTexts(_language);
    _title->setText(QString::fromStdString(_state.draft().name));
    _settingsTab->setChecked(_state.tab() == 0);
    _designTab->setChecked(_state.tab() == 1);
    const bool narrow = width() < kNarrowBelow;
    _settingsTab->setText(narrow ? QStringLiteral("⚙") : card_designer_style::text(texts.settingsTab));
    _designTab->setText(narrow ? QStringLiteral("✎") : card_designer_style::text(texts.designTab));
    _save->setText(narrow ? QStringLiteral("✓") : card_designer_style::text(texts.save));
    _tabs->setCurrentIndex(_state.tab());
    _settings->showState(_state);
    if (_state.tab() == 1) _workspace->showState(_state);
}

void CardTemplateDesignerDialog::showTab(int tab) {
    edit([tab](CardDesignerState& s) { s.setTab(tab); });
}

void CardTemplateDesignerDialog::save() {
    _saved = _state.save();
    accept();
}

void CardTemplateDesignerDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    refresh();
}

std::optional<std::string> CardTemplateDesignerDialog::pickStaticImagePath() {
    const auto& texts = libraryCardDesignerTexts(_language);
    QPointer<CardTemplateDesignerDialog> alive(this);
    std::optional<QString> path;
    if (_services.pickImage) {
        path = _services.pickImage(this);
    } else {
        const QString chosen = QFileDialog::getOpenFileName(this, card_designer_style::text(texts.chooseImage), {},
                                                            QStringLiteral("Images (*.jpg *.jpeg *.png *.webp)"));
        if (!chosen.isEmpty()) path = chosen;
    }
    if (!alive || !path || path->isEmpty()) return std::nullopt;
    const QFileInfo file(*path);
    if (!file.isFile() || !library_cards::isUsableStaticImageSize(static_cast<std::uintmax_t>(file.size()))) {
        const QString message = card_designer_style::text(texts.imageTooLarge);
        if (_services.showError) _services.showError(this, message);
        else showAppNotification(this, message, AppNotificationType::error);
        return std::nullopt;
    }
    return file.absoluteFilePath().toStdString();
}

std::optional<library_cards::CardTemplate> openCardTemplateDesigner(QWidget* parent,
                                                                    const library_cards::CardTemplate& cardTemplate,
                                                                    AppLanguage language,
                                                                    const std::vector<MemberType>& memberTypes,
                                                                    CardTemplateDesignerServices services) {
    CardTemplateDesignerDialog dialog(cardTemplate, language, memberTypes, std::move(services), parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.savedTemplate();
}

}  // namespace shelvora

#include "moc_card_template_designer_dialog.cpp"

#include "features/collection_manager/presentation/print_labels/label_template_editor_dialog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/services/image_codec.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/snack_bar.h"
#include "core/domain/print_labels/label_image_source.h"
#include "core/domain/print_labels/label_template.h"
#include "features/collection_manager/presentation/print_labels/label_designer_style.h"
#include "features/collection_manager/presentation/print_labels/label_designer_workspace.h"
#include "features/collection_manager/presentation/print_labels/label_template_settings_panel.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "platform/qt_image_codec.h"

namespace shelvora {
namespace {

using print_labels::Json;

constexpr int kEditorNarrowBelow = 760;

}  // namespace

LabelTemplateEditorDialog::LabelTemplateEditorDialog(const Json& draft, LabelTemplateEditorServices services,
                                                     QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog),
      _state(print_labels::openLabelTemplateEditorState(draft)),
      _services(std::move(services)) {
    setModal(true);
    setObjectName(QStringLiteral("labelTemplateEditor"));
    const auto& texts = designerTexts();
    const auto& colours = AppColors::forTheme(AppTheme::isDarkActive());
    setStyleSheet(QStringLiteral("QDialog#labelTemplateEditor { background: %1; }").arg(QColor::fromRgb(colours.pageBackground).name()));
    setAttribute(Qt::WA_StyledBackground);
    if (QWidget* window = parentWidget()) {
        setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    } else if (screen()) {
        setGeometry(screen()->availableGeometry());
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("labelEditorBar"));
    bar->setStyleSheet(QStringLiteral("QFrame#labelEditorBar { background: %1; border-bottom: 1px solid %2; }")
                           .arg(QColor::fromRgb(colours.surface).name(), print_labels_style::softBorderColor().name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(print_labels_style::titleLabel(designerText(texts.dialogTitle), 18, bar), 1);
    _settingsTab = new QPushButton(bar);
    _designTab = new QPushButton(bar);
    _settingsTab->setAccessibleName(designerText(texts.settingsTab));
    _designTab->setAccessibleName(designerText(texts.designTab));
    connect(_settingsTab, &QPushButton::clicked, this, [this] { showTab(0); });
    connect(_designTab, &QPushButton::clicked, this, [this] { showTab(1); });
    row->addWidget(_settingsTab);
    row->addWidget(_designTab);
    _save = new QPushButton(bar);
    _save->setIcon(ControlIcons::icon(designerIconPixmap(DesignerIcon::Save, 16, Qt::white)));
    _save->setAccessibleName(designerText(texts.save));
    print_labels_style::styleFilledButton(_save);
    connect(_save, &QPushButton::clicked, this, [this] { save(); });
    row->addWidget(_save);
    _close = new QToolButton(bar);
    _close->setIcon(ControlIcons::icon(designerIconPixmap(DesignerIcon::Close, 18, QColor::fromRgb(colours.text))));
    _close->setIconSize(QSize(18, 18));
    _close->setToolTip(designerText(texts.cancel));
    _close->setAccessibleName(designerText(texts.cancel));
    _close->setAutoRaise(true);
    _close->setCursor(Qt::PointingHandCursor);
    connect(_close, &QToolButton::clicked, this, [this] { reject(); });
    row->addWidget(_close);
    column->addWidget(bar);

    LabelTemplateSettingsValues values{QString::fromStdString(_state.name), QString::fromStdString(_state.width),
                                       QString::fromStdString(_state.height), QString::fromStdString(_state.safeMargin),
                                       _state.labelType, _state.showOutputBorder, _state.showCuttingGuides};
    LabelTemplateSettingsActions settingsActions;
    settingsActions.nameEdited = [this](const QString& text) { _state.name = text.toStdString(); };
    settingsActions.widthEdited = [this](const QString& text) {
        _state.width = text.toStdString();
        refresh();
    };
    settingsActions.heightEdited = [this](const QString& text) {
        _state.height = text.toStdString();
        refresh();
    };
    settingsActions.safeMarginEdited = [this](const QString& text) {
        _state.safeMargin = text.toStdString();
        refresh();
    };
    settingsActions.labelTypeChosen = [this](std::optional<std::string> type) {
        if (type) _state.labelType = *type;
        _settings->setLabelType(_state.labelType);
        refresh();
    };
    settingsActions.outputBorderSet = [this](bool on) { _state.showOutputBorder = on; };
    settingsActions.cuttingGuidesSet = [this](bool on) { _state.showCuttingGuides = on; };

    LabelDesignerActions actions;
    actions.add = [this](const std::string& type) { return addElement(type); };
    actions.select = [this](int index) {
        if (index < 0 || index >= static_cast<int>(_state.elements.size())) return;
        _state.selected = index;
        refresh();
    };
    actions.setGrid = [this](bool on) {
        _state.showGrid = on;
        refresh();
    };
    actions.setRulers = [this](bool on) {
        _state.showRulers = on;
        refresh();
    };
    actions.setSafeArea = [this](bool on) {
        _state.showSafeArea = on;
        refresh();
    };
    actions.setSnap = [this](double step) {
        _state.snapStep = step;
        refresh();
    };
    actions.setZoom = [this](double zoom) {
        _state.zoom = zoom;
        refresh();
    };
    actions.move = [this](int index, double dx, double dy) {
        print_labels::moveEditorElementBy(_state, index, dx, dy);
        refresh();
    };
    actions.resize = [this](int index, double dw, double dh) {
        print_labels::resizeEditorElementBy(_state, index, dw, dh);
        refresh();
    };
    actions.drag = [this](int index, const Json& geometry) {
        print_labels::patchEditorElement(_state, index, geometry);
        refresh();
    };
    const auto onSelected = [this](const std::function<void(int)>& run) {
        return [this, run] {
            if (_state.selected) run(*_state.selected);
        };
    };
    actions.remove = [this](int index) {
        print_labels::removeEditorElement(_state, index);
        refresh();
    };
    actions.duplicate = [this](int index) {
        print_labels::duplicateEditorElement(_state, index, now());
        refresh();
    };
    actions.restack = [this](int index, const std::string& direction) {
        print_labels::restackEditorElement(_state, index, direction);
        refresh();
    };
    actions.patch = [this](int index, const Json& changes) {
        print_labels::patchEditorElement(_state, index, changes);
        refresh();
    };
    actions.replaceImage = [this](int index) { replaceImage(index); };
    actions.removeSelected = onSelected(actions.remove);
    actions.duplicateSelected = onSelected(actions.duplicate);
    actions.restackSelected = [this, restack = actions.restack](const std::string& direction) {
        if (_state.selected) restack(*_state.selected, direction);
    };

    _tabs = new QStackedWidget(this);
    _settings = new LabelTemplateSettingsPanel(values, std::move(settingsActions));
    _workspace = new LabelDesignerWorkspace(std::move(actions));
    _tabs->addWidget(_settings);
    _tabs->addWidget(_workspace);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 20, 20, 20);
    body->addWidget(_tabs);
    column->addLayout(body, 1);
    refreshTitleBar();
    refresh();
}

LabelTemplateEditorDialog::~LabelTemplateEditorDialog() = default;

SystemTime LabelTemplateEditorDialog::now() const {
    return (_services.clock ? *_services.clock : systemClockInstance()).now();
}

void LabelTemplateEditorDialog::showTab(int tab) {
    _state.tab = tab == 1 ? 1 : 0;
    _tabs->setCurrentIndex(_state.tab);
    refreshTitleBar();
    refresh();
}

void LabelTemplateEditorDialog::refreshTitleBar() {
    const auto& texts = designerTexts();
    _settingsTab->setText(_narrow ? QString() : designerText(texts.settingsTab));
    _designTab->setText(_narrow ? QString() : designerText(texts.designTab));
    _settingsTab->setToolTip(_narrow ? designerText(texts.settingsTab) : QString());
    _designTab->setToolTip(_narrow ? designerText(texts.designTab) : QString());
    print_labels_style::styleTabButton(_settingsTab, _state.tab == 0);
    print_labels_style::styleTabButton(_designTab, _state.tab == 1);
    const QColor accent = QColor::fromRgb(print_labels_style::kAccent);
    _settingsTab->setIcon(ControlIcons::icon(designerIconPixmap(DesignerIcon::Settings, 16, _state.tab == 0 ? QColor(Qt::white) : accent)));
    _designTab->setIcon(ControlIcons::icon(designerIconPixmap(DesignerIcon::Design, 16, _state.tab == 1 ? QColor(Qt::white) : accent)));
    _save->setText(_narrow ? QString() : designerText(texts.save));
    _save->setToolTip(_narrow ? designerText(texts.save) : QString());
}

void LabelTemplateEditorDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const bool narrow = event->size().width() < kEditorNarrowBelow;
    if (narrow != _narrow) {
        _narrow = narrow;
        refreshTitleBar();
    }
}

void LabelTemplateEditorDialog::refresh() {
    LabelDesignerView view;
    view.labelTemplate = print_labels::editorPreviewTemplate(_state);
    view.selected = _state.selected;
    view.showGrid = _state.showGrid;
    view.showRulers = _state.showRulers;
    view.showSafeArea = _state.showSafeArea;
    view.snapStep = _state.snapStep;
    view.zoom = _state.zoom;
    _workspace->setView(view, _state.elements);
}

void LabelTemplateEditorDialog::save() {
    auto saved = print_labels::savedEditorTemplate(_state);
    if (!saved) return;
    _saved = std::move(saved);
    accept();
}

std::optional<std::string> LabelTemplateEditorDialog::pickStaticImage() {
    QPointer<LabelTemplateEditorDialog> alive(this);
    const QString title = designerText(designerTypeTexts().image);
    std::optional<std::string> path;
    if (_services.pickImage) {
        path = _services.pickImage(this, title);
    } else {
        const QString chosen = QFileDialog::getOpenFileName(
            this, title, QString(), designerText(designerTexts().imageFiles) + QStringLiteral(" (*.jpg *.jpeg *.png *.webp)"));
        if (!chosen.isEmpty()) path = chosen.toStdString();
    }
    // The editor may have closed while the file dialog was open.
    if (!alive || !isVisible() || !path || path->empty()) return std::nullopt;
    static const QtImageCodec kQtCodec;
    const ImageCodec& codec = _services.imageCodec ? *_services.imageCodec : static_cast<const ImageCodec&>(kQtCodec);
    if (!print_labels::isUsableLabelImageFile(*path, codec)) {
        const QString message = designerText(designerTexts().imageTooLarge);
        if (_services.showError) {
            _services.showError(this, message);
        } else {
            showAppNotification(this, message, AppNotificationType::error);
        }
        return std::nullopt;
    }
    return path;
}

bool LabelTemplateEditorDialog::addElement(const std::string& type) {
    Json element = print_labels::createLabelElement(type, static_cast<int>(_state.elements.size()), now());
    if (type == "static_image") {
        QPointer<LabelTemplateEditorDialog> alive(this);
        const auto path = pickStaticImage();
        if (!alive || !path) return false;
        element["value"] = *path;
    }
    print_labels::addEditorElement(_state, std::move(element));
    refresh();
    return true;
}

void LabelTemplateEditorDialog::replaceImage(int index) {
    if (index < 0 || index >= static_cast<int>(_state.elements.size())) return;
    QPointer<LabelTemplateEditorDialog> alive(this);
    const auto path = pickStaticImage();
    if (!alive || !path) return;
    print_labels::patchEditorElement(_state, index, Json{{"value", *path}, {"asset_id", nullptr}, {"asset_name", nullptr}});
    refresh();
}

std::optional<Json> openLabelTemplateEditor(QWidget* parent, const Json& draft, LabelTemplateEditorServices services) {
    LabelTemplateEditorDialog dialog(draft, std::move(services), parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.savedTemplate();
}

}  // namespace shelvora

#include "moc_label_template_editor_dialog.cpp"

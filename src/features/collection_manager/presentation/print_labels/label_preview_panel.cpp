#include "features/collection_manager/presentation/print_labels/label_preview_panel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/info_help_button.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/print_labels/label_preview_rules.h"
#include "features/collection_manager/presentation/print_labels/print_labels_text.h"
#include "features/collection_manager/presentation/print_labels/label_preview.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"

namespace shelvora {
namespace {

QWidget* previewEmptyBox(const QString& text, QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("printLabelPreviewEmpty"));
    box->setStyleSheet(QStringLiteral("QFrame#printLabelPreviewEmpty { border: 1px solid %1; border-radius: 16px; }")
                           .arg(print_labels_style::softBorderColor().name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 20, 16, 20);
    auto* label = print_labels_style::titleLabel(text, 13, box);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    return box;
}

// Labels of the rows (at most `limit`) wrapping in a flow.
QWidget* previewLabelFlow(const std::vector<print_labels::Json>& rows, const print_labels::Json& labelTemplate, double scale,
                   int limit, int gap, std::vector<LabelPreview*>& drawn, QWidget* parent) {
    auto* host = new QWidget(parent);
    auto* flow = new FlowLayout(host, gap, gap);
    flow->setContentsMargins(0, 0, 0, 0);
    const std::size_t count = std::min(rows.size(), static_cast<std::size_t>(limit));
    for (std::size_t i = 0; i < count; ++i) {
        auto* label = new LabelPreview(rows[i], labelTemplate, scale, host);
        flow->addWidget(label);
        drawn.push_back(label);
    }
    return host;
}

}  // namespace

QString labelPreviewEmptyText(const std::optional<std::string>& activeListId) {
    return printLabelsText(activeListId && !activeListId->empty() ? printLabelsTexts().listHasNoItems : printLabelsTexts().sampleWillAppear);
}

LabelPreviewModeSelector::LabelPreviewModeSelector(const std::string& mode, bool refreshing,
                                                   std::function<void(const std::string&)> onMode,
                                                   std::function<void()> onRefresh, QWidget* parent)
    : QWidget(parent) {
    const auto& t = printLabelsTexts();
    auto* flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QWidget(this);
    auto* captionRow = new QHBoxLayout(caption);
    captionRow->setContentsMargins(0, 0, 0, 0);
    captionRow->setSpacing(4);
    auto* captionText = print_labels_style::titleLabel(printLabelsText(t.sampleData), 13, caption);
    captionRow->addWidget(captionText);
    captionRow->addWidget(new InfoHelpButton(printLabelsText(t.whyPreviewTitle), printLabelsText(t.whyPreviewMessage), 14, 24, 420, caption));
    flow->addWidget(caption);
    const std::pair<std::string, std::string_view> modes[] = {{"ideal", t.modeIdeal}, {"min", t.modeMin}, {"max", t.modeMax}};
    for (const auto& [key, name] : modes) {
        auto* chip = new QPushButton(printLabelsText(name), this);
        chip->setObjectName(QString::fromStdString("print-label-mode-" + key));
        print_labels_style::styleTabButton(chip, key == mode);
        chip->setStyleSheet(chip->styleSheet().replace(QStringLiteral("border-radius: 12px"),
                                                       QStringLiteral("border-radius: 16px")));
        connect(chip, &QPushButton::clicked, this, [onMode, key] {
            if (onMode) onMode(key);
        });
        flow->addWidget(chip);
        _chips.emplace_back(key, chip);
    }
    _refresh = new QToolButton(this);
    _refresh->setObjectName(QStringLiteral("print-label-refresh-samples"));
    _refresh->setToolTip(printLabelsText(t.refreshPreview));
    _refresh->setAccessibleName(printLabelsText(t.refreshPreview));
    _refresh->setText(refreshing ? QStringLiteral("…") : QStringLiteral("⟳"));
    _refresh->setEnabled(!refreshing);
    _refresh->setFixedSize(32, 32);
    connect(_refresh, &QToolButton::clicked, this, [onRefresh] {
        if (onRefresh) onRefresh();
    });
    flow->addWidget(_refresh);
}

QPushButton* LabelPreviewModeSelector::chip(const std::string& mode) const {
    for (const auto& [key, button] : _chips) {
        if (key == mode) return button;
    }
    return nullptr;
}

LabelPreviewPanel::LabelPreviewPanel(Inputs inputs, QWidget* parent) : QFrame(parent), _inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("printLabelPreviewPanel"));
    print_labels_style::decorateCard(this);
    const auto& t = printLabelsTexts();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->addWidget(print_labels_style::titleLabel(printLabelsText(t.preview), 17, this));
    head->addStretch(1);
    _magnify = new QPushButton(QStringLiteral("⤢  ") + printLabelsText(t.magnify), this);
    _magnify->setObjectName(QStringLiteral("print-label-magnify"));
    print_labels_style::styleOutlinedButton(_magnify);
    head->addWidget(_magnify);
    column->addLayout(head);
    _modes = new LabelPreviewModeSelector(_inputs.mode, _inputs.refreshing, _inputs.onMode, _inputs.onRefresh, this);
    column->addWidget(_modes);
    if (_inputs.rows.empty()) {
        column->addWidget(previewEmptyBox(labelPreviewEmptyText(_inputs.activeListId), this));
    } else {
        column->addWidget(previewLabelFlow(_inputs.rows, _inputs.labelTemplate, print_labels::kPreviewPanelScale,
                                    print_labels::kPreviewPanelLabels, 10, _labels, this));
    }
    connect(_magnify, &QPushButton::clicked, this, [this] {
        LabelPreviewDialog dialog(_inputs.rows, _inputs.activeListId, _inputs.labelTemplate, window());
        dialog.exec();
    });
}

LabelPreviewDialog::LabelPreviewDialog(const std::vector<print_labels::Json>& rows,
                                       const std::optional<std::string>& activeListId,
                                       const print_labels::Json& labelTemplate, QWidget* parent)
    : QDialog(parent) {
    const auto& t = printLabelsTexts();
    setObjectName(QStringLiteral("print-label-preview-dialog"));
    setWindowTitle(printLabelsText(t.magnify));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->addWidget(print_labels_style::titleLabel(printLabelsText(t.magnify), 18, this));
    head->addStretch(1);
    auto* closeIcon = new QToolButton(this);
    closeIcon->setText(QStringLiteral("✕"));
    closeIcon->setToolTip(printLabelsText(t.close));
    closeIcon->setAccessibleName(printLabelsText(t.close));
    connect(closeIcon, &QToolButton::clicked, this, &QDialog::reject);
    head->addWidget(closeIcon);
    column->addLayout(head);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    const std::vector<print_labels::Json> kept(rows.begin(),
                                               rows.begin() + std::min<std::ptrdiff_t>(rows.size(), print_labels::kPreviewDialogLabels));
    QWidget* content = kept.empty() ? previewEmptyBox(labelPreviewEmptyText(activeListId), scroll)
                                    : previewLabelFlow(kept, labelTemplate, print_labels::kPreviewDialogScale,
                                                print_labels::kPreviewDialogLabels, 18, _labels, scroll);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    auto* close = new QPushButton(printLabelsText(t.close), this);
    close->setObjectName(QStringLiteral("print-label-preview-close"));
    print_labels_style::styleOutlinedButton(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    foot->addWidget(close);
    column->addLayout(foot);
    // Within the window less 24 px on each side, at most 1060 x 720.
    QSize room(1060, 720);
    if (parent && parent->window()) {
        const QSize window = parent->window()->size() - QSize(48, 48);
        room = room.boundedTo(window.expandedTo(QSize(320, 240)));
    }
    const int labelWidth = _labels.empty() ? 300 : _labels.front()->width();
    resize(std::min(room.width(), std::max(480, labelWidth * 3 + 18 * 2 + 60)),
           std::min(room.height(), std::max(360, (_labels.empty() ? 120 : _labels.front()->height()) * 2 + 200)));
}

}  // namespace shelvora

#include "moc_label_preview_panel.cpp"

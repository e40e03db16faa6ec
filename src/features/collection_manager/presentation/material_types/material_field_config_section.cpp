#include "features/collection_manager/presentation/material_types/material_field_config_section.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/material_types_texts.h"
#include "features/collection_manager/presentation/material_types/material_field_config_row.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_controls.h"
#include "features/collection_manager/presentation/material_types/material_type_glyphs.h"

namespace shelvora {

MaterialFieldConfigSection::MaterialFieldConfigSection(const QString& title, std::string group, bool custom,
                                                       Callbacks callbacks, QWidget* parent)
    : QWidget(parent), _group(std::move(group)), _custom(custom), _callbacks(std::move(callbacks)) {
    setObjectName(QStringLiteral("material-field-section-%1").arg(QString::fromStdString(_group)));
    _expanded = _group == "basic" || _group == "classification" || _group == "standard";
    auto* frame = new MaterialBoxFrame(MaterialBoxStyle::Outlined, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(6);

    _header = new QWidget(frame);
    _header->setCursor(Qt::PointingHandCursor);
    _header->installEventFilter(this);
    auto* headerRow = new QHBoxLayout(_header);
    headerRow->setContentsMargins(0, 4, 0, 4);
    headerRow->addWidget(makeMaterialHeading(title, _header));
    _count = new MaterialBoxLabel(QString(), MaterialBoxStyle::Pill, _header);
    headerRow->addWidget(_count);
    headerRow->addStretch(1);
    _chevron = new QLabel(_header);
    headerRow->addWidget(_chevron);
    column->addWidget(_header);

    _body = new QWidget(frame);
    auto* bodyColumn = new QVBoxLayout(_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(4);
    if (_custom) {
        const MaterialTypesTexts& texts = materialTypesTexts(LocalizationScope::current());
        _add = new QPushButton(LocalizationScope::text(texts.addCustomField), _body);
        _add->setIcon(materialPlusIcon(18, QColor::fromRgba(AppColors::brandTeal)));
        AppTheme::setButtonVariant(_add, ButtonVariant::Text);
        bodyColumn->addWidget(_add, 0, Qt::AlignRight);
        connect(_add, &QPushButton::clicked, this, [this] {
            if (_callbacks.onAdd) _callbacks.onAdd();
        });
    }
    _rowsLayout = new QVBoxLayout();
    _rowsLayout->setSpacing(2);
    bodyColumn->addLayout(_rowsLayout);
    column->addWidget(_body);
    setExpanded(_expanded);
}

void MaterialFieldConfigSection::setExpanded(bool expanded) {
    const bool animate = isVisible() && expanded != _expanded;
    _expanded = expanded;
    if (expanded) syncRows();
    if (animate) {
        animateBody(expanded);
    } else {
        _body->setVisible(expanded);
    }
    const QColor colour = QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText);
    QPixmap chevron = ControlIcons::chevronDown(18, colour);
    if (expanded) chevron = chevron.transformed(QTransform().rotate(180));
    _chevron->setPixmap(chevron);
}

void MaterialFieldConfigSection::animateBody(bool opening) {
    // The body fades while its height eases out over 160 ms; opened, it is shown at once (its
    // controls can be used straight away), closed, it hides when the fade ends.
    if (_animation) _animation->stop();
    auto* effect = new QGraphicsOpacityEffect(_body);
    _body->setGraphicsEffect(effect);
    _body->setVisible(true);
    const int full = _body->sizeHint().height();
    auto* group = new QParallelAnimationGroup(this);
    auto* fade = new QPropertyAnimation(effect, "opacity", group);
    fade->setDuration(160);
    fade->setStartValue(opening ? 0.0 : 1.0);
    fade->setEndValue(opening ? 1.0 : 0.0);
    auto* height = new QPropertyAnimation(_body, "maximumHeight", group);
    height->setDuration(160);
    height->setEasingCurve(QEasingCurve::OutCubic);
    height->setStartValue(opening ? 0 : full);
    height->setEndValue(opening ? full : 0);
    group->addAnimation(fade);
    group->addAnimation(height);
    connect(group, &QAbstractAnimation::finished, this, [this, opening] {
        _body->setGraphicsEffect(nullptr);
        _body->setMaximumHeight(QWIDGETSIZE_MAX);
        _body->setVisible(opening && _expanded);
    });
    _animation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

bool MaterialFieldConfigSection::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _header && event->type() == QEvent::MouseButtonRelease) {
        setExpanded(!_expanded);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MaterialFieldConfigSection::setFields(const Json& fields, int imageCount) {
    _fields = fields.is_array() ? fields : Json::array();
    _imageCount = imageCount;
    _count->setText(QString::number(_fields.size()));
    // Rows are made when the section is first opened: a closed section costs only its header.
    if (_expanded || !_rows.empty()) syncRows();
}

void MaterialFieldConfigSection::syncRows() {
    const Json& fields = _fields;
    const int imageCount = _imageCount;
    const int count = static_cast<int>(fields.size());
    if (static_cast<int>(_rows.size()) != count) {
        for (auto* row : _rows) {
            row->hide();
            row->deleteLater();
        }
        _rows.clear();
        for (int i = 0; i < count; ++i) {
            auto* row = new MaterialFieldConfigRow(_custom, _body);
            _rowsLayout->addWidget(row);
            if (_body->isVisible()) row->show();
            _rows.push_back(row);
        }
    }
    for (int i = 0; i < count; ++i) {
        MaterialFieldConfigRow::Callbacks callbacks;
        callbacks.onChange = [this, i](const Json& changes) {
            if (_callbacks.onUpdate) _callbacks.onUpdate(_group, i, changes);
        };
        if (_custom) {
            callbacks.onDelete = [this, i] {
                if (_callbacks.onDelete) _callbacks.onDelete(i);
            };
        }
        if (i > 0) {
            callbacks.onMoveUp = [this, i] {
                if (_callbacks.onMove) _callbacks.onMove(_group, i, -1);
            };
        }
        if (i < count - 1) {
            callbacks.onMoveDown = [this, i] {
                if (_callbacks.onMove) _callbacks.onMove(_group, i, 1);
            };
        }
        _rows[static_cast<std::size_t>(i)]->setField(fields[static_cast<std::size_t>(i)], i, count, imageCount,
                                                     std::move(callbacks));
    }
}

}  // namespace shelvora

#include "moc_material_field_config_section.cpp"

#include "features/members/presentation/member_import_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"

namespace shelvora {

QString memberImportTintStyle(QRgb colour, double fill, double outline, int radius) {
    const QColor base = QColor::fromRgba(colour);
    const auto rgba = [&](double opacity) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(base.red()).arg(base.green()).arg(base.blue()).arg(opacity);
    };
    return QStringLiteral("background:%1;border:1px solid %2;border-radius:%3px;")
        .arg(rgba(fill), rgba(outline))
        .arg(radius);
}

MemberImportUploadTile::MemberImportUploadTile(const QString& glyph, QWidget* parent) : QPushButton(parent) {
    setFixedHeight(86);
    setCursor(Qt::PointingHandCursor);
    // An outlined tile, not the filled brand button every push button is by default.
    setProperty("importTile", true);
    setStyleSheet(QStringLiteral("QPushButton[importTile=\"true\"]{background:transparent;"
                                 "border:1px solid rgba(20,184,166,0.55);border-radius:12px;text-align:left;padding:0;"
                                 // The application's button rule would otherwise let a short column squeeze it.
                                 "min-height:84px;}"
                                 "QPushButton[importTile=\"true\"]:hover{background:rgba(20,184,166,0.07);}"
                                 "QPushButton[importTile=\"true\"]:disabled{border-color:rgba(100,116,139,0.3);}"
                                 "QLabel{background:transparent;border:none;}"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(12);
    _icon = new QLabel(glyph, this);
    _icon->setFixedSize(48, 48);
    _icon->setAlignment(Qt::AlignCenter);
    _icon->setStyleSheet(QStringLiteral("QLabel{background:rgba(20,184,166,0.14);color:#14B8A6;border-radius:10px;"
                                        "font-size:20px;font-weight:700;}"));
    _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(_icon);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    _title = new QLabel(this);
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    _value = new QLabel(QStringLiteral("Browse file"), this);
    _value->setObjectName(QStringLiteral("member-import-tile-value"));
    for (QLabel* label : {_title, _value}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(40);
        texts->addWidget(label);
    }
    layout->addLayout(texts, 1);
}

void MemberImportUploadTile::setTitle(const QString& title) { _title->setText(title); }

void MemberImportUploadTile::setValue(const QString& value) {
    const QString shown = value.isEmpty() ? QStringLiteral("Browse file") : value;
    _value->setToolTip(shown);
    _value->setText(_value->fontMetrics().elidedText(shown, Qt::ElideRight, qMax(80, width() - 110)));
}

QString MemberImportUploadTile::valueText() const { return _value->toolTip(); }

MemberImportNotice::MemberImportNotice(const QColor& colour, const QString& text, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("member-import-notice"));
    setStyleSheet(QStringLiteral("QFrame#member-import-notice{%1}").arg(memberImportTintStyle(colour.rgba(), 0.10, 0.0, 8)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    _label = new QLabel(text, this);
    _label->setWordWrap(true);
    _label->setStyleSheet(QStringLiteral("color:%1;font-weight:700;background:transparent;border:none;").arg(colour.name()));
    layout->addWidget(_label);
}

QString MemberImportNotice::text() const { return _label->text(); }

}  // namespace shelvora

#include "moc_member_import_controls.cpp"

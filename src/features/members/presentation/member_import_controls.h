#pragma once

#include <QColor>
#include <QFrame>
#include <QPushButton>
#include <QString>

class QLabel;

namespace shelvora {

// A rounded tile with a thin teal outline: an icon square, a bold title and the chosen file's
// name, or "Browse file". The whole tile is the click target; without an action it is inert.
class MemberImportUploadTile : public QPushButton {
    Q_OBJECT
public:
    MemberImportUploadTile(const QString& glyph, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setValue(const QString& value);  // empty: "Browse file"
    QString valueText() const;

private:
    QLabel* _icon = nullptr;
    QLabel* _title = nullptr;
    QLabel* _value = nullptr;
};

// A short bold text in a colour on a pale tint of the same colour.
class MemberImportNotice : public QFrame {
    Q_OBJECT
public:
    MemberImportNotice(const QColor& colour, const QString& text, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* _label = nullptr;
};

// The colours the import screens share.
namespace MemberImportColors {
inline constexpr QRgb teal = 0xFF0F766E;
inline constexpr QRgb red = 0xFFDC2626;
inline constexpr QRgb amber = 0xFFB45309;
inline constexpr QRgb neutral = 0xFF64748B;
}  // namespace MemberImportColors

// "background: <colour at 8 %>; border: 1px solid <colour at 24 %>" for pills and boxes.
QString memberImportTintStyle(QRgb colour, double fill = 0.08, double outline = 0.24, int radius = 8);

}  // namespace shelvora

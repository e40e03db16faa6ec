#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace shelvora {

// A field's label on one line, cut with an ellipsis, followed for required fields by a red " *"
// that stays visible however short the room. Also the one-line elided text of closed select fields.
class RequiredFieldLabel : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kAsteriskColour = 0xFFF44336;

    RequiredFieldLabel(const QString& text, bool required, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return _text; }
    void setRequired(bool required);
    bool isRequired() const { return _required; }
    // Colour of the text; default the theme's text colour.
    void setColour(const QColor& colour);

    // What is drawn in `width`: the text elided as needed, then the asterisk when required.
    QString displayedText(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont asteriskFont() const;

    QString _text;
    bool _required = false;
    QColor _colour;
};

}  // namespace shelvora

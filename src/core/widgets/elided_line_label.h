#pragma once

#include <QLabel>

namespace shelvora {

// A text on one line of a row (or a few, when asked): a text too long for its room ends in "…" at
// its own reading end, and the whole text is in the tooltip.
class ElidedLineLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLineLabel(const QString& text, QWidget* parent = nullptr);

    const QString& fullText() const { return _text; }
    void setFullText(const QString& text);
    // Wraps onto at most `lines` lines, the last one cut; 1 (one line) unless set.
    void setMaximumLines(int lines);
    bool isElided() const { return _elided; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString _text;
    int _maxLines = 1;
    bool _elided = false;
};

}  // namespace shelvora

#pragma once

#include <QLabel>

// A one-line label that may be narrower than its text: it shows the text cut with "…" and the whole text
// as its tooltip. text() stays the whole text.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    // Hides QLabel::setText so that the tooltip follows the text.
    void setText(const QString& text);
    QSize minimumSizeHint() const override;
    // The text as it is painted now.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateToolTip();
};

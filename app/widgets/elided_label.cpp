/*
 * Draws one line of plain text that ends in an ellipsis when the space is too narrow. shownText()
 * alone decides the cut; painting and the tooltip both compare its result with text(), and
 * setText() and resizes refresh the tooltip.
 */
#include "elided_label.h"

#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString& text)
{
    QLabel::setText(text);
    updateToolTip();
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for the first letters and the ellipsis.
    const QSize full = QLabel::minimumSizeHint();
    // A text narrower than the sample keeps its own width: with a 20 px text and a 35 px sample
    // the minimum is 20.
    const int least = fontMetrics().horizontalAdvance(QStringLiteral("Wm…")) + contentsMargins().left() +
                      contentsMargins().right() + 2 * margin();
    return {std::min(full.width(), least), full.height()};
}

QString ElidedLabel::shownText() const
{
    const int room = contentsRect().width() - 2 * margin();
    // The margins can exceed a very narrow label; the width is then taken as 0.
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, room));
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    if (shownText() == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shownText(), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

void ElidedLabel::updateToolTip()
{
    setToolTip(shownText() == text() ? QString() : text());
}

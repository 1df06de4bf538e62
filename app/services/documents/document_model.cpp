/*
 * Builds the value tree that the renderer measures and paints: the helpers wrap content in
 * elements and row items without checking or measuring it, so widths and wrapping are settled only
 * at layout.
 */
#include "document_model.h"

#include <QPageSize>

namespace doc {

QSizeF PageFormat::sizePt() const
{
    const QSizeF a4 = QPageSize(QPageSize::A4).definitionSize(); // millimetres: 210 × 297
    // 210 mm gives 595.28 pt; Qt's own point size for A4 is rounded to whole points.
    const qreal w = a4.width() * 72.0 / 25.4;
    const qreal h = a4.height() * 72.0 / 25.4;
    return orientation == QPageLayout::Landscape ? QSizeF(h, w) : QSizeF(w, h);
}

Element text(const QString& text, const TextStyle& style, Align align)
{
    return Element{Text{text, style, align, 0}};
}

Element paragraph(const QString& text, const TextStyle& style, qreal lineSpacing)
{
    return Element{Text{text, style, Align::Justify, lineSpacing}};
}

Element gap(qreal height)
{
    return Element{Gap{height}};
}

Element rule(qreal thickness, const QColor& color)
{
    return Element{Rule{thickness, color}};
}

Element image(const QImage& image, qreal width, qreal height)
{
    return Element{Image{image, width, height}};
}

Element box(Column content, const Box& style)
{
    Box b = style;
    b.content = std::move(content);
    return Element{std::move(b)};
}

Element row(std::vector<RowItem> items, CrossAlign crossAlign)
{
    return Element{Row{std::move(items), crossAlign}};
}

Element table(Table table)
{
    return Element{std::move(table)};
}

// In a 500 pt column, a left of 20 leaves the flex item 480, so text wraps earlier instead of
// passing the right edge.
Element indented(qreal left, Element element)
{
    // Filled with push_back because a braced list would copy the elements.
    Column inner;
    inner.push_back(std::move(element));
    std::vector<RowItem> items;
    items.push_back(fixed(left));
    items.push_back(flex(1, std::move(inner)));
    return row(std::move(items));
}

RowItem fixed(qreal width, Column content)
{
    return RowItem{Sizing::Fixed, width, std::move(content)};
}

RowItem flex(qreal shares, Column content)
{
    return RowItem{Sizing::Flex, shares, std::move(content)};
}

RowItem contentSized(Column content)
{
    // Row layout ignores the value of a content-sized item, so 0 is only a filler.
    return RowItem{Sizing::Content, 0, std::move(content)};
}

} // namespace doc

#include "document_renderer.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numeric>

namespace doc {

namespace {

// Images are embedded at no more than this resolution: a photo used as a logo stays small in the file.
constexpr qreal kMaxImageDpi = 300;
constexpr qreal kEpsilon = 0.01;
// Texts are laid out in pieces of growing length (this many characters first, then four times as many) until
// their lines reach past a page; nothing of a text beyond that can ever be drawn.
constexpr qsizetype kFirstPiece = 4096;
// Widths of a text on one line are measured no further than this many pages across.
constexpr qreal kWidestLineInPages = 4;
// Longest words are looked for among this many characters of a text.
constexpr qsizetype kMeasuredForWords = 16384;

template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>;

QString normalisedText(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return s;
}

Qt::Alignment qtAlignment(Align a)
{
    switch (a) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    case Align::Justify:
        return Qt::AlignJustify;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

struct TextBlock {
    std::unique_ptr<QTextLayout> layout;
    qreal height = 0; // points
};

// A part of a body element on one page of a document over several pages.
struct Piece {
    enum class Kind {
        Whole, // the element as it is
        Lines, // lines [firstLine, endLine) of a text
        Rows,  // the rows of a table (its header rows first), each as high as `heights` says
    };
    Kind kind = Kind::Whole;
    const Element* element = nullptr;
    qreal y = 0; // top on the page
    std::shared_ptr<const TextBlock> block;
    int firstLine = 0;
    int endLine = 0;
    std::shared_ptr<const std::vector<qreal>> widths; // of the table's columns
    std::vector<size_t> rows;
    std::vector<qreal> heights;
};

struct PagePlan {
    std::vector<Piece> pieces;
    bool footer = false; // the document footer (signature block) is on this page
    qreal footerY = 0;
};

// Minimum (longest word) and natural (unwrapped) width of a cell or row item, in points.
struct WidthRange {
    qreal min = 0;
    qreal max = 0;
};

// Shares `avail` among parts with the given ranges: everybody's natural width when it fits (spreading what is
// left in proportion when `fill`), else the minimum plus a share of the rest, else the minimums scaled down.
std::vector<qreal> distribute(const std::vector<WidthRange>& parts, qreal avail, bool fill)
{
    std::vector<qreal> out(parts.size(), 0);
    qreal sumMin = 0, sumMax = 0;
    for (const auto& p : parts) {
        sumMin += p.min;
        sumMax += p.max;
    }
    if (parts.empty())
        return out;
    if (sumMax <= avail) {
        for (size_t i = 0; i < parts.size(); ++i) {
            out[i] = parts[i].max;
            if (fill)
                out[i] += sumMax > 0 ? (avail - sumMax) * parts[i].max / sumMax : (avail - sumMax) / qreal(parts.size());
        }
    } else if (sumMin <= avail) {
        const qreal spread = sumMax - sumMin;
        for (size_t i = 0; i < parts.size(); ++i)
            out[i] = parts[i].min + (spread > 0 ? (avail - sumMin) * (parts[i].max - parts[i].min) / spread : 0);
    } else {
        for (size_t i = 0; i < parts.size(); ++i)
            out[i] = sumMin > 0 ? avail * parts[i].min / sumMin : 0;
    }
    return out;
}

// Layout and painting in points. Shapes are drawn through a painter transform scaled to points; text is laid
// out and drawn in the painter's own units with fonts sized to match, so glyph metrics, underlines and
// letter spacing keep full precision on high-resolution devices.
class Engine {
public:
    Engine(QPainter& painter, const QRectF& pageRect, const QSizeF& pagePt)
        : _p(painter)
        , _device(painter.device())
        , _pagePt(pagePt)
    {
        _k = pageRect.width() / pagePt.width();
        const qreal dpi = _device->logicalDpiY() > 0 ? _device->logicalDpiY() : 72;
        _pointScale = _k * 72.0 / dpi;
        _p.save();
        _p.translate(pageRect.topLeft());
        _base = _p.worldTransform();
        _p.scale(_k, _k);
        _scaled = _p.worldTransform();
    }
    ~Engine() { _p.restore(); }

    qreal columnHeight(const Column& column, qreal width) const
    {
        qreal h = 0;
        for (const auto& e : column)
            h += height(e, width);
        return h;
    }

    // Paints the column from y; nothing is drawn below `limit`.
    void paintColumn(const Column& column, qreal x, qreal y, qreal width, qreal limit)
    {
        for (const auto& e : column) {
            if (y >= limit - kEpsilon)
                return;
            y += paint(e, x, y, width, limit);
        }
    }

    // A document over several pages lays its texts out whole: what does not fit one page goes on the next.
    void setWholeTexts(bool whole) { _wholeTexts = whole; }

    // Where every piece of a document over several pages goes. `bodyBottom` is where the body's room on every
    // page ends (above the page footer).
    std::vector<PagePlan> paginate(const Document& d, qreal top, qreal width, qreal bodyBottom) const;
    void paintPage(const Document& d, const PagePlan& page, qreal left, qreal width, qreal bodyBottom);

private:
    QFont font(const TextStyle& s) const
    {
        QFont f(documentFontFamily());
        f.setPointSizeF(std::max(s.size, 0.1) * _pointScale);
        f.setBold(s.bold);
        f.setUnderline(s.underline);
        if (s.letterSpacing != 0 && spacingFactor() > 0)
            f.setLetterSpacing(QFont::AbsoluteSpacing, s.letterSpacing * _k / spacingFactor());
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(true);
        return f;
    }

    // How many painter units one unit of QFont's absolute letter spacing becomes on this device. Qt 6.4
    // multiplies it by the device resolution divided by 96 in whole numbers (12 on a 1200 dpi PDF writer, 0
    // below 96 dpi), so the factor is measured rather than assumed; where it is 0 letter spacing is left out.
    qreal spacingFactor() const
    {
        if (_spacingFactor < 0) {
            const QString probe = QStringLiteral("AAAA");
            auto width = [&](qreal spacing) {
                QFont f(documentFontFamily());
                f.setPointSizeF(10 * _pointScale);
                f.setHintingPreference(QFont::PreferNoHinting);
                if (spacing != 0)
                    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
                QTextLayout layout(probe, f, _device);
                QTextOption option;
                option.setUseDesignMetrics(true);
                layout.setTextOption(option);
                layout.beginLayout();
                const QTextLine line = layout.createLine();
                layout.endLayout();
                return line.naturalTextWidth();
            };
            const qreal unit = 64;
            _spacingFactor = std::max(0.0, (width(unit) - width(0)) / (probe.size() * unit));
        }
        return _spacingFactor;
    }

    // The text laid out in the given width (or on unwrapped lines), as far as a page can show of it: a text
    // that runs past a page is laid out in growing pieces and stops with the piece whose lines already reach
    // past the page (or, unwrapped, beyond kWidestLineInPages page widths).
    TextBlock layoutText(const Text& t, qreal widthPt, bool wrap = true) const
    {
        const qsizetype total = t.text.size();
        if (wrap && _wholeTexts)
            return layoutPiece(t, total, widthPt, wrap);
        qsizetype take = std::min(total, kFirstPiece);
        for (;;) {
            if (take < total && take > 0 && t.text.at(take - 1).isHighSurrogate())
                --take; // a character is never split
            TextBlock block = layoutPiece(t, take, widthPt, wrap);
            if (take >= total || pastThePage(block, wrap))
                return block;
            take = std::min(total, take * 4);
        }
    }

    bool pastThePage(const TextBlock& b, bool wrapped) const
    {
        const int lines = b.layout->lineCount();
        if (lines == 0)
            return false;
        if (wrapped)
            return b.layout->lineAt(lines - 1).y() / _k > _pagePt.height();
        for (int i = 0; i < lines; ++i)
            if (b.layout->lineAt(i).naturalTextWidth() / _k > kWidestLineInPages * _pagePt.width())
                return true;
        return false;
    }

    TextBlock layoutPiece(const Text& t, qsizetype length, qreal widthPt, bool wrap) const
    {
        TextBlock block;
        const QString text = length < t.text.size() ? t.text.left(length) : t.text;
        block.layout = std::make_unique<QTextLayout>(normalisedText(text), font(t.style), _device);
        QTextOption option(qtAlignment(t.align));
        option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        option.setUseDesignMetrics(true);
        block.layout->setTextOption(option);
        const qreal widthUnits = std::max(widthPt, 0.0) * _k;
        const qreal extra = t.lineSpacing * _k;
        qreal y = 0;
        bool first = true;
        block.layout->beginLayout();
        for (;;) {
            QTextLine line = block.layout->createLine();
            if (!line.isValid())
                break;
            if (!first)
                y += extra;
            first = false;
            line.setLeadingIncluded(true);
            if (wrap)
                line.setLineWidth(widthUnits);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        block.layout->endLayout();
        block.height = y / _k;
        return block;
    }

    qreal naturalWidth(const Text& t) const
    {
        const TextBlock b = layoutText(t, 0, false);
        qreal w = 0;
        for (int i = 0; i < b.layout->lineCount(); ++i)
            w = std::max(w, b.layout->lineAt(i).naturalTextWidth());
        return w / _k;
    }

    qreal longestWord(const Text& t) const
    {
        const QFontMetricsF fm(font(t.style), _device);
        qreal w = 0;
        const QStringList words = normalisedText(t.text.left(kMeasuredForWords))
                                      .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (const QString& word : words)
            w = std::max(w, fm.horizontalAdvance(word));
        return w / _k;
    }

    qreal intrinsicWidth(const Column& column) const
    {
        qreal w = 0;
        for (const auto& e : column)
            w = std::max(w, intrinsicWidth(e));
        return w;
    }

    qreal intrinsicWidth(const Element& e) const
    {
        return std::visit(Overloaded{
                              [&](const Text& t) { return naturalWidth(t); },
                              [](const Gap&) { return 0.0; },
                              [](const Rule&) { return 0.0; },
                              [](const Image& i) { return i.width; },
                              [&](const Box& b) { return intrinsicWidth(b.content) + 2 * (b.borderWidth + b.padding); },
                              [&](const Row& r) {
                                  qreal w = 0;
                                  for (const auto& item : r.items)
                                      w += item.sizing == Sizing::Fixed ? item.value : intrinsicWidth(item.content);
                                  return w;
                              },
                              [&](const Table& t) {
                                  qreal w = 0;
                                  const auto ranges = columnRanges(t);
                                  for (size_t c = 0; c < ranges.size(); ++c)
                                      w += c < t.columns.size() && t.columns[c].sizing == Sizing::Fixed ? t.columns[c].value
                                                                                                        : ranges[c].max;
                                  return w;
                              },
                          },
                          e.node);
    }

    std::vector<qreal> rowWidths(const Row& r, qreal width) const
    {
        std::vector<qreal> out(r.items.size(), 0);
        qreal fixedSum = 0, shares = 0;
        std::vector<WidthRange> content;
        std::vector<size_t> contentIndex;
        for (size_t i = 0; i < r.items.size(); ++i) {
            const RowItem& item = r.items[i];
            if (item.sizing == Sizing::Fixed) {
                out[i] = item.value;
                fixedSum += item.value;
            } else if (item.sizing == Sizing::Flex) {
                shares += std::max(item.value, 0.0);
            } else {
                const qreal natural = intrinsicWidth(item.content);
                content.push_back({0, natural});
                contentIndex.push_back(i);
            }
        }
        const qreal remaining = std::max(0.0, width - fixedSum);
        const std::vector<qreal> cw = distribute(content, remaining, false);
        qreal used = 0;
        for (size_t j = 0; j < cw.size(); ++j) {
            out[contentIndex[j]] = cw[j];
            used += cw[j];
        }
        const qreal flexSpace = std::max(0.0, remaining - used);
        for (size_t i = 0; i < r.items.size(); ++i)
            if (r.items[i].sizing == Sizing::Flex && shares > 0)
                out[i] = flexSpace * std::max(r.items[i].value, 0.0) / shares;
        return out;
    }

    size_t columnCount(const Table& t) const
    {
        size_t n = t.columns.size();
        for (const auto& row : t.rows)
            n = std::max(n, row.size());
        return n;
    }

    Text cellText(const TableCell& cell) const { return Text{cell.text, cell.style, cell.align, 0}; }

    std::vector<WidthRange> columnRanges(const Table& t) const
    {
        std::vector<WidthRange> ranges(columnCount(t));
        const qreal pad = 2 * t.cellPaddingH;
        for (const auto& row : t.rows)
            for (size_t c = 0; c < row.size(); ++c) {
                if (c < t.columns.size() && t.columns[c].sizing != Sizing::Content)
                    continue;
                const Text text = cellText(row[c]);
                ranges[c].min = std::max(ranges[c].min, longestWord(text) + pad);
                ranges[c].max = std::max(ranges[c].max, naturalWidth(text) + pad);
            }
        return ranges;
    }

    std::vector<qreal> tableWidths(const Table& t, qreal width) const
    {
        const size_t n = columnCount(t);
        std::vector<qreal> out(n, 0);
        const std::vector<WidthRange> ranges = columnRanges(t);
        auto sizingOf = [&](size_t c) { return c < t.columns.size() ? t.columns[c].sizing : Sizing::Content; };
        qreal fixedSum = 0, shares = 0;
        std::vector<WidthRange> content;
        std::vector<size_t> contentIndex;
        for (size_t c = 0; c < n; ++c) {
            switch (sizingOf(c)) {
            case Sizing::Fixed:
                out[c] = t.columns[c].value;
                fixedSum += out[c];
                break;
            case Sizing::Flex:
                shares += std::max(t.columns[c].value, 0.0);
                break;
            case Sizing::Content:
                content.push_back(ranges[c]);
                contentIndex.push_back(c);
                break;
            }
        }
        const qreal remaining = std::max(0.0, width - fixedSum);
        const std::vector<qreal> cw = distribute(content, remaining, shares <= 0);
        qreal used = 0;
        for (size_t j = 0; j < cw.size(); ++j) {
            out[contentIndex[j]] = cw[j];
            used += cw[j];
        }
        const qreal flexSpace = std::max(0.0, remaining - used);
        for (size_t c = 0; c < n; ++c)
            if (sizingOf(c) == Sizing::Flex && shares > 0)
                out[c] = flexSpace * std::max(t.columns[c].value, 0.0) / shares;
        return out;
    }

    std::vector<qreal> rowHeights(const Table& t, const std::vector<qreal>& widths) const
    {
        std::vector<qreal> heights;
        heights.reserve(t.rows.size());
        for (const auto& row : t.rows) {
            qreal h = 0;
            for (size_t c = 0; c < row.size(); ++c)
                h = std::max(h, layoutText(cellText(row[c]), widths[c] - 2 * t.cellPaddingH).height);
            heights.push_back(h + 2 * t.cellPaddingV);
        }
        return heights;
    }

    qreal height(const Element& e, qreal width) const
    {
        return std::visit(Overloaded{
                              [&](const Text& t) { return layoutText(t, width).height; },
                              [](const Gap& g) { return g.height; },
                              [](const Rule& r) { return r.thickness; },
                              [](const Image& i) { return i.height; },
                              [&](const Box& b) {
                                  const qreal inset = b.borderWidth + b.padding;
                                  return columnHeight(b.content, width - 2 * inset) + 2 * inset;
                              },
                              [&](const Row& r) {
                                  const auto widths = rowWidths(r, width);
                                  qreal h = 0;
                                  for (size_t i = 0; i < r.items.size(); ++i)
                                      h = std::max(h, columnHeight(r.items[i].content, widths[i]));
                                  return h;
                              },
                              [&](const Table& t) {
                                  const auto heights = rowHeights(t, tableWidths(t, width));
                                  return std::accumulate(heights.begin(), heights.end(), 0.0);
                              },
                          },
                          e.node);
    }

    // Paints one element at (x, y) and returns its full height (also when cut at `limit`).
    qreal paint(const Element& e, qreal x, qreal y, qreal width, qreal limit)
    {
        return std::visit(Overloaded{
                              [&](const Text& t) { return paintText(t, x, y, width, limit); },
                              [](const Gap& g) { return g.height; },
                              [&](const Rule& r) {
                                  if (y + r.thickness <= limit + kEpsilon)
                                      _p.fillRect(QRectF(x, y, width, r.thickness), r.color);
                                  return r.thickness;
                              },
                              [&](const Image& i) { return paintImage(i, x, y, width, limit); },
                              [&](const Box& b) { return paintBox(b, x, y, width, limit); },
                              [&](const Row& r) { return paintRow(r, x, y, width, limit); },
                              [&](const Table& t) { return paintTable(t, x, y, width, limit); },
                          },
                          e.node);
    }

    void drawTextBlock(const TextBlock& b, const QColor& color, qreal x, qreal y, qreal limit)
    {
        drawLines(b, color, x, y, 0, b.layout->lineCount(), limit);
    }

    // Lines [first, end) of a laid-out text; `y` is where the text's top would be.
    void drawLines(const TextBlock& b, const QColor& color, qreal x, qreal y, int first, int end, qreal limit)
    {
        _p.setWorldTransform(_base);
        _p.setPen(color);
        const QPointF origin(x * _k, y * _k);
        for (int i = first; i < end; ++i) {
            const QTextLine line = b.layout->lineAt(i);
            if (y + (line.y() + line.height()) / _k > limit + kEpsilon)
                break; // a line that does not fit whole is not drawn
            line.draw(&_p, origin);
        }
        _p.setWorldTransform(_scaled);
    }

    qreal paintText(const Text& t, qreal x, qreal y, qreal width, qreal limit)
    {
        const TextBlock b = layoutText(t, width);
        drawTextBlock(b, t.style.color, x, y, limit);
        return b.height;
    }

    qreal paintImage(const Image& i, qreal x, qreal y, qreal width, qreal limit)
    {
        const qreal boxW = std::min(i.width, width);
        if (i.image.isNull() || i.image.width() <= 0 || i.image.height() <= 0 || y + i.height > limit + kEpsilon
            || boxW <= 0 || i.height <= 0)
            return i.height;
        const qreal scale = std::min(boxW / i.image.width(), i.height / i.image.height());
        const QSizeF size(i.image.width() * scale, i.image.height() * scale);
        const QRectF target(x + (boxW - size.width()) / 2, y + (i.height - size.height()) / 2, size.width(),
                            size.height());
        const int maxPx = int(std::ceil(std::max(size.width(), size.height()) * kMaxImageDpi / 72.0));
        QImage img = i.image;
        if (std::max(img.width(), img.height()) > maxPx)
            img = img.scaled(maxPx, maxPx, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        _p.drawImage(target, img);
        return i.height;
    }

    qreal paintBox(const Box& b, qreal x, qreal y, qreal width, qreal limit)
    {
        const qreal inset = b.borderWidth + b.padding;
        const qreal innerW = width - 2 * inset;
        const qreal full = columnHeight(b.content, innerW) + 2 * inset;
        if (y + 2 * inset >= limit)
            return full;
        const qreal drawn = std::min(full, limit - y); // a cut box is closed at the cut
        const qreal bw = b.borderWidth;
        const QRectF frame(x + bw / 2, y + bw / 2, width - bw, drawn - bw);
        _p.setPen(bw > 0 ? QPen(b.borderColor, bw) : QPen(Qt::NoPen));
        _p.setBrush(b.fill ? QBrush(*b.fill) : QBrush(Qt::NoBrush));
        if (b.radius > 0)
            _p.drawRoundedRect(frame, b.radius, b.radius);
        else
            _p.drawRect(frame);
        _p.setBrush(Qt::NoBrush);
        paintColumn(b.content, x + inset, y + inset, innerW, y + drawn - inset);
        return full;
    }

    qreal paintRow(const Row& r, qreal x, qreal y, qreal width, qreal limit)
    {
        const auto widths = rowWidths(r, width);
        std::vector<qreal> heights;
        qreal h = 0;
        for (size_t i = 0; i < r.items.size(); ++i) {
            heights.push_back(columnHeight(r.items[i].content, widths[i]));
            h = std::max(h, heights.back());
        }
        qreal cx = x;
        for (size_t i = 0; i < r.items.size(); ++i) {
            const qreal dy = r.crossAlign == CrossAlign::Center ? (h - heights[i]) / 2 : 0;
            paintColumn(r.items[i].content, cx, y + dy, widths[i], limit);
            cx += widths[i];
        }
        return h;
    }

    qreal paintTable(const Table& t, qreal x, qreal y, qreal width, qreal limit)
    {
        const auto widths = tableWidths(t, width);
        std::vector<qreal> heights = rowHeights(t, widths);
        const qreal full = std::accumulate(heights.begin(), heights.end(), 0.0);
        // Whole rows while they fit; then the next row cut at the limit when at least one of its lines fits,
        // its frame closed at the cut. Header rows are not drawn without body content under them.
        size_t count = 0;
        qreal bottom = y;
        while (count < heights.size() && bottom + heights[count] <= limit + kEpsilon)
            bottom += heights[count++];
        if (count < heights.size() && rowShowsALine(t, t.rows[count], widths, limit - bottom)) {
            heights[count] = limit - bottom;
            bottom = limit;
            ++count;
        }
        if (count <= size_t(std::max(t.headerRows, 0)) && count < t.rows.size())
            count = 0;
        if (count == 0)
            return full;
        std::vector<size_t> rows(count);
        std::iota(rows.begin(), rows.end(), size_t(0));
        heights.resize(count);
        drawRows(t, widths, rows, heights, x, y, limit);
        return full;
    }

    // Draws the given rows of a table one under the other from y, each as high as `heights` says (a cut row is
    // given the height it keeps), with their frame.
    void drawRows(const Table& t, const std::vector<qreal>& widths, const std::vector<size_t>& rows,
                  const std::vector<qreal>& heights, qreal x, qreal y, qreal limit)
    {
        qreal ry = y;
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::vector<TableCell>& row = t.rows[rows[i]];
            qreal cx = x;
            for (size_t c = 0; c < row.size() && c < widths.size(); ++c) {
                const Text text = cellText(row[c]);
                const TextBlock b = layoutText(text, widths[c] - 2 * t.cellPaddingH);
                drawTextBlock(b, text.style.color, cx + t.cellPaddingH, ry + t.cellPaddingV,
                              std::min(limit, ry + heights[i] - t.cellPaddingV));
                cx += widths[c];
            }
            ry += heights[i];
        }
        if (t.borderWidth > 0) {
            _p.setPen(QPen(t.borderColor, t.borderWidth, Qt::SolidLine, Qt::SquareCap));
            const qreal right = x + std::accumulate(widths.begin(), widths.end(), 0.0);
            qreal ly = y;
            _p.drawLine(QPointF(x, ly), QPointF(right, ly));
            for (qreal h : heights) {
                ly += h;
                _p.drawLine(QPointF(x, ly), QPointF(right, ly));
            }
            qreal lx = x;
            _p.drawLine(QPointF(lx, y), QPointF(lx, ry));
            for (qreal w : widths) {
                lx += w;
                _p.drawLine(QPointF(lx, y), QPointF(lx, ry));
            }
        }
    }

    // Whether the first line of some cell of the row fits into `space` points (inner margins included).
    bool rowShowsALine(const Table& t, const std::vector<TableCell>& row, const std::vector<qreal>& widths,
                       qreal space) const
    {
        for (size_t c = 0; c < row.size() && c < widths.size(); ++c) {
            const TextBlock b = layoutText(cellText(row[c]), widths[c] - 2 * t.cellPaddingH);
            if (b.layout->lineCount() > 0
                && b.layout->lineAt(0).height() / _k + 2 * t.cellPaddingV <= space + kEpsilon)
                return true;
        }
        return false;
    }

    QPainter& _p;
    QPaintDevice* _device;
    QSizeF _pagePt;
    qreal _k = 1;          // painter units per point
    qreal _pointScale = 1; // font point size per document point on this device
    mutable qreal _spacingFactor = -1;
    bool _wholeTexts = false;
    QTransform _base;      // painter units, origin at the sheet's corner
    QTransform _scaled;    // points, origin at the sheet's corner
};

std::vector<PagePlan> Engine::paginate(const Document& d, qreal top, qreal width, qreal bodyBottom) const
{
    std::vector<PagePlan> pages(1);
    qreal y = top;
    bool filled = false; // the page holds something: what does not fit goes to the next one
    auto newPage = [&] {
        pages.emplace_back();
        y = top;
        filled = false;
    };
    auto place = [&](Piece piece, qreal at) {
        piece.y = at;
        pages.back().pieces.push_back(std::move(piece));
        filled = true;
    };
    auto fits = [&](qreal height) { return y + height <= bodyBottom + kEpsilon; };

    // Column widths and row heights of each table, measured once.
    struct TableSizes {
        std::shared_ptr<const std::vector<qreal>> widths;
        std::vector<qreal> heights;
    };
    std::map<const Table*, TableSizes> tables; // its entries stay where they are while others are added
    auto sizesOf = [&](const Table& t) -> const TableSizes& {
        auto it = tables.find(&t);
        if (it == tables.end()) {
            auto widths = std::make_shared<const std::vector<qreal>>(tableWidths(t, width));
            it = tables.emplace(&t, TableSizes{widths, rowHeights(t, *widths)}).first;
        }
        return it->second;
    };
    auto headerCount = [](const Table& t) { return std::min(t.rows.size(), size_t(std::max(t.headerRows, 0))); };
    // The least of an element that starts it on a page: a table's header and first row, else all of it.
    auto firstPartHeight = [&](const Element& e) {
        if (const auto* t = std::get_if<Table>(&e.node)) {
            const TableSizes& sizes = sizesOf(*t);
            const size_t upTo = std::min(t->rows.size(), headerCount(*t) + 1);
            return std::accumulate(sizes.heights.begin(), sizes.heights.begin() + qsizetype(upTo), 0.0);
        }
        return height(e, width);
    };

    for (size_t i = 0; i < d.body.size(); ++i) {
        const Element& e = d.body[i];
        if (const auto* g = std::get_if<Gap>(&e.node)) {
            if (filled) // a gap at the top of a page is left out
                y += g->height;
            continue;
        }

        if (const auto* text = std::get_if<Text>(&e.node)) {
            auto block = std::make_shared<const TextBlock>(layoutText(*text, width));
            const QTextLayout& layout = *block->layout;
            const int n = layout.lineCount();
            // A caption (one line right before a table or a box) does not stay behind at the end of a page.
            if (filled && n == 1) {
                qreal between = 0;
                size_t next = i + 1;
                for (; next < d.body.size(); ++next) {
                    if (const auto* g = std::get_if<Gap>(&d.body[next].node))
                        between += g->height;
                    else
                        break;
                }
                if (next < d.body.size() && !std::holds_alternative<Text>(d.body[next].node)
                    && !fits(block->height + between + firstPartHeight(d.body[next])))
                    newPage();
            }
            auto bottomOf = [&](int line) { return (layout.lineAt(line).y() + layout.lineAt(line).height()) / _k; };
            int from = 0;
            while (from < n) {
                const qreal offset = layout.lineAt(from).y() / _k;
                int to = from;
                while (to < n && fits(bottomOf(to) - offset))
                    ++to;
                if (to == from) {
                    if (filled) {
                        newPage();
                        continue;
                    }
                    to = from + 1; // a line higher than the page's room
                }
                Piece piece;
                piece.kind = Piece::Kind::Lines;
                piece.element = &e;
                piece.block = block;
                piece.firstLine = from;
                piece.endLine = to;
                place(std::move(piece), y - offset); // where the text's top would be
                y += bottomOf(to - 1) - offset;
                from = to;
                if (from < n)
                    newPage();
            }
            continue;
        }

        if (const auto* t = std::get_if<Table>(&e.node)) {
            const TableSizes& sizes = sizesOf(*t);
            const size_t n = t->rows.size();
            const size_t head = headerCount(*t);
            const qreal headHeight =
                std::accumulate(sizes.heights.begin(), sizes.heights.begin() + qsizetype(head), 0.0);
            size_t r = head;
            for (;;) {
                // The header rows, then the rows that fit under them on this page.
                qreal used = headHeight;
                size_t k = r;
                while (k < n && fits(used + sizes.heights[k]))
                    used += sizes.heights[k++];
                const bool nothingFits = k == r && (r < n || !fits(used));
                if (nothingFits && filled) {
                    newPage();
                    continue;
                }
                Piece piece;
                piece.kind = Piece::Kind::Rows;
                piece.element = &e;
                piece.widths = sizes.widths;
                for (size_t j = 0; j < head; ++j) {
                    piece.rows.push_back(j);
                    piece.heights.push_back(sizes.heights[j]);
                }
                for (size_t j = r; j < k; ++j) {
                    piece.rows.push_back(j);
                    piece.heights.push_back(sizes.heights[j]);
                }
                if (nothingFits && r < n) {
                    // A row higher than the page's room is cut at the page end.
                    const qreal kept = std::max(0.0, bodyBottom - y - headHeight);
                    piece.rows.push_back(r);
                    piece.heights.push_back(kept);
                    used += kept;
                    k = r + 1;
                }
                place(std::move(piece), y);
                y += used;
                r = k;
                if (r >= n)
                    break;
                newPage();
            }
            continue;
        }

        const qreal h = height(e, width);
        if (filled && !fits(h))
            newPage();
        Piece piece;
        piece.element = &e;
        place(std::move(piece), y);
        y += h;
    }

    if (!d.footer.empty()) {
        // The signature block is never split: it goes whole to a new page when the rest of this one is too small.
        const qreal h = columnHeight(d.footer, width);
        if (filled && !fits(d.footerGap + h))
            newPage();
        pages.back().footer = true;
        pages.back().footerY = filled ? y + d.footerGap : y;
    }
    return pages;
}

void Engine::paintPage(const Document& d, const PagePlan& page, qreal left, qreal width, qreal bodyBottom)
{
    for (const Piece& piece : page.pieces) {
        switch (piece.kind) {
        case Piece::Kind::Whole:
            paint(*piece.element, left, piece.y, width, bodyBottom);
            break;
        case Piece::Kind::Lines: {
            const auto& text = std::get<Text>(piece.element->node);
            drawLines(*piece.block, text.style.color, left, piece.y, piece.firstLine, piece.endLine, bodyBottom);
            break;
        }
        case Piece::Kind::Rows:
            drawRows(std::get<Table>(piece.element->node), *piece.widths, piece.rows, piece.heights, left, piece.y,
                     bodyBottom);
            break;
        }
    }
    if (page.footer)
        paintColumn(d.footer, left, page.footerY, width, bodyBottom);
}

// The page footer with the page's number and the number of pages in its texts.
Column numbered(const Column& column, int page, int pages)
{
    const QString number = QString::number(page);
    const QString count = QString::number(pages);
    auto fill = [&](QString s) { return s.replace(kPageNumber, number).replace(kPageCount, count); };
    Column out = column;
    std::function<void(Column&)> walk = [&](Column& c) {
        for (Element& e : c) {
            if (auto* t = std::get_if<Text>(&e.node))
                t->text = fill(t->text);
            else if (auto* b = std::get_if<Box>(&e.node))
                walk(b->content);
            else if (auto* r = std::get_if<Row>(&e.node))
                for (RowItem& item : r->items)
                    walk(item.content);
            else if (auto* t = std::get_if<Table>(&e.node))
                for (auto& row : t->rows)
                    for (TableCell& cell : row)
                        cell.text = fill(cell.text);
        }
    };
    walk(out);
    return out;
}

// Lays a document over several pages out on the painter's device and draws the pages `draw` asks for.
class PagedDocument {
public:
    PagedDocument(const Document& d, QPainter& painter, const QRectF& pageRect)
        : _d(d)
        , _pagePt(d.page.sizePt())
        , _engine(painter, pageRect, _pagePt)
    {
        _engine.setWholeTexts(true);
        const QMarginsF& m = d.page.margins;
        _left = m.left();
        _width = _pagePt.width() - m.left() - m.right();
        _bottom = _pagePt.height() - m.bottom();
        _pageFooterHeight = d.pageFooter.empty() ? 0 : _engine.columnHeight(numbered(d.pageFooter, 999, 999), _width);
        const qreal bodyBottom = bodyRoomBottom();
        _pages = _engine.paginate(d, m.top(), _width, bodyBottom);
    }

    int count() const { return int(_pages.size()); }

    void paint(int index)
    {
        _engine.paintPage(_d, _pages[size_t(index)], _left, _width, bodyRoomBottom());
        if (!_d.pageFooter.empty())
            _engine.paintColumn(numbered(_d.pageFooter, index + 1, count()), _left, _bottom - _pageFooterHeight,
                                _width, _bottom);
    }

private:
    qreal bodyRoomBottom() const
    {
        return _d.pageFooter.empty() ? _bottom : _bottom - _pageFooterHeight - _d.pageFooterGap;
    }

    const Document& _d;
    QSizeF _pagePt;
    Engine _engine;
    qreal _left = 0;
    qreal _width = 0;
    qreal _bottom = 0;
    qreal _pageFooterHeight = 0;
    std::vector<PagePlan> _pages;
};

} // namespace

QString documentFontFamily()
{
    static const QString family = [] {
        const int regular = QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/LiberationSans-Regular.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/LiberationSans-Bold.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(regular);
        return families.isEmpty() ? QStringLiteral("Liberation Sans") : families.first();
    }();
    return family;
}

namespace {

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// Why the document cannot be drawn on this painter and sheet; empty when it can.
QString cannotDraw(const Document& document, const QPainter& painter, const QRectF& pageRect)
{
    if (!document.error.isEmpty())
        return document.error;
    if (!painter.isActive())
        return QStringLiteral("Perangkat gambar halaman tidak siap.");
    if (pageRect.width() <= 0 || pageRect.height() <= 0)
        return QStringLiteral("Ukuran halaman tidak valid.");
    return {};
}

void renderOnePage(const Document& document, QPainter& painter, const QRectF& pageRect)
{
    const QSizeF pagePt = document.page.sizePt();
    Engine engine(painter, pageRect, pagePt);
    const QMarginsF& m = document.page.margins;
    const QRectF content(m.left(), m.top(), pagePt.width() - m.left() - m.right(),
                         pagePt.height() - m.top() - m.bottom());
    const qreal bodyH = engine.columnHeight(document.body, content.width());
    const qreal footerH = engine.columnHeight(document.footer, content.width());
    if (bodyH + document.footerGap + footerH <= content.height() + kEpsilon) {
        engine.paintColumn(document.body, content.left(), content.top(), content.width(), content.bottom());
        engine.paintColumn(document.footer, content.left(), content.top() + bodyH + document.footerGap,
                           content.width(), content.bottom());
    } else {
        // Too long for the page: the footer keeps its place at the bottom and the body is cut above it.
        const qreal footerTop = std::max(content.top(), content.bottom() - footerH);
        engine.paintColumn(document.body, content.left(), content.top(), content.width(),
                           footerTop - document.footerGap);
        engine.paintColumn(document.footer, content.left(), footerTop, content.width(), content.bottom());
    }
}

// A painter on a PDF writer for A4 in the document's orientation, with the sheet in its coordinates.
struct PdfDevice {
    QBuffer buffer;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    QRectF sheet;
    QString error;

    explicit PdfDevice(const Document& document)
    {
        buffer.open(QIODevice::WriteOnly);
        writer = std::make_unique<QPdfWriter>(&buffer);
        writer->setTitle(document.title);
        writer->setCreator(QStringLiteral("Tarvo Counselor"));
        const QPageLayout layout(QPageSize(QPageSize::A4), document.page.orientation, document.page.margins,
                                 QPageLayout::Point);
        if (!writer->setPageLayout(layout)) {
            error = QStringLiteral("Format halaman PDF tidak dapat dipakai.");
            return;
        }
        if (!painter.begin(writer.get())) {
            error = QStringLiteral("Penulis PDF tidak dapat dimulai.");
            return;
        }
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // The painter's origin is the corner of the printable area; the sheet starts the margins before it.
        const qreal scale = writer->resolution() / 72.0;
        const QPageLayout& used = writer->pageLayout();
        const QRectF full = used.fullRect(QPageLayout::Point);
        sheet = QRectF(-used.paintRect(QPageLayout::Point).topLeft() * scale, full.size() * scale);
    }
};

} // namespace

bool render(const Document& document, QPainter& painter, const QRectF& pageRect, QString* error)
{
    return renderPage(document, painter, pageRect, 0, error);
}

bool renderPage(const Document& document, QPainter& painter, const QRectF& pageRect, int pageIndex, QString* error)
{
    if (const QString why = cannotDraw(document, painter, pageRect); !why.isEmpty())
        return fail(error, why);
    if (!document.multiPage) {
        if (pageIndex != 0)
            return fail(error, QStringLiteral("Halaman %1 tidak ada.").arg(pageIndex + 1));
        renderOnePage(document, painter, pageRect);
        return true;
    }
    PagedDocument paged(document, painter, pageRect);
    if (pageIndex < 0 || pageIndex >= paged.count())
        return fail(error, QStringLiteral("Halaman %1 tidak ada.").arg(pageIndex + 1));
    paged.paint(pageIndex);
    return true;
}

bool renderAll(const Document& document, QPainter& painter, const QRectF& pageRect,
               const std::function<bool()>& newPage, QString* error)
{
    if (const QString why = cannotDraw(document, painter, pageRect); !why.isEmpty())
        return fail(error, why);
    if (!document.multiPage) {
        renderOnePage(document, painter, pageRect);
        return true;
    }
    PagedDocument paged(document, painter, pageRect);
    for (int i = 0; i < paged.count(); ++i) {
        if (i > 0 && !newPage())
            return fail(error, QStringLiteral("Halaman %1 tidak dapat dimulai.").arg(i + 1));
        paged.paint(i);
    }
    return true;
}

int pageCount(const Document& document)
{
    if (!document.error.isEmpty())
        return 0;
    if (!document.multiPage)
        return 1;
    PdfDevice device(document);
    if (!device.error.isEmpty())
        return 0;
    int count = 0;
    {
        PagedDocument paged(document, device.painter, device.sheet);
        count = paged.count();
    }
    device.painter.end();
    return count;
}

PdfResult toPdf(const Document& document)
{
    if (!document.error.isEmpty())
        return {{}, document.error};
    QByteArray bytes;
    {
        PdfDevice device(document);
        if (!device.error.isEmpty())
            return {{}, device.error};
        QString error;
        const bool drawn = renderAll(document, device.painter, device.sheet,
                                     [&] { return device.writer->newPage(); }, &error);
        device.painter.end();
        if (!drawn)
            return {{}, error};
        bytes = device.buffer.data();
    }
    if (bytes.isEmpty())
        return {{}, QStringLiteral("PDF kosong.")};
    return {bytes, {}};
}

namespace {

// Every text an element holds, in reading order, as one line.
void collectText(const Element& e, QStringList& out)
{
    std::visit(Overloaded{
                   [&](const Text& t) { out << t.text; },
                   [](const Gap&) {},
                   [](const Rule&) {},
                   [](const Image&) {},
                   [&](const Box& b) {
                       for (const auto& c : b.content)
                           collectText(c, out);
                   },
                   [&](const Row& r) {
                       for (const auto& item : r.items)
                           for (const auto& c : item.content)
                               collectText(c, out);
                   },
                   [&](const Table& t) {
                       // The column titles say little about what is lost; the rows do.
                       const size_t first = std::min(t.rows.size(), size_t(std::max(t.headerRows, 0)));
                       for (size_t r = first; r < t.rows.size(); ++r)
                           for (const auto& cell : t.rows[r])
                               out << cell.text;
                   },
               },
               e.node);
}

QString snippetOf(const Element& e)
{
    QStringList parts;
    collectText(e, parts);
    QString text = parts.join(QLatin1Char(' ')).simplified();
    constexpr int kMax = 60;
    if (text.size() > kMax)
        text = text.left(kMax - 1).trimmed() + QChar(0x2026);
    return text;
}

} // namespace

Overflow measureOverflow(const Document& document)
{
    Overflow out;
    if (!document.error.isEmpty() || document.multiPage) // what does not fit goes on the next page
        return out;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    const QPageLayout layout(QPageSize(QPageSize::A4), document.page.orientation, document.page.margins,
                             QPageLayout::Point);
    writer.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&writer))
        return out;
    const QSizeF pagePt = document.page.sizePt();
    const qreal scale = writer.resolution() / 72.0;
    {
        Engine engine(painter, QRectF(QPointF(0, 0), pagePt * scale), pagePt);
        const QMarginsF& m = document.page.margins;
        const qreal width = pagePt.width() - m.left() - m.right();
        const qreal room = pagePt.height() - m.top() - m.bottom();
        const qreal bodyH = engine.columnHeight(document.body, width);
        const qreal footerH = engine.columnHeight(document.footer, width);
        const qreal excess = bodyH + document.footerGap + footerH - room;
        if (excess > kEpsilon) {
            out.cut = true;
            out.height = excess;
            // The body ends footerGap above the footer, which sits at the bottom margin.
            const qreal limit = std::max(0.0, room - footerH) - document.footerGap;
            qreal y = 0;
            for (const auto& e : document.body) {
                const qreal h = engine.columnHeight(Column{e}, width);
                if (y + h > limit + kEpsilon) {
                    const QString s = snippetOf(e);
                    if (!s.isEmpty())
                        out.snippets << s;
                }
                y += h;
            }
        }
    }
    painter.end();
    return out;
}

namespace {

// Whether the character comes out of the font (or the font the system puts in for it) with an outline.
bool hasOutline(char32_t character, const QFont& font)
{
    QTextLayout layout(QString::fromUcs4(&character, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty())
        return false;
    for (const QGlyphRun& run : runs) {
        const QRawFont raw = run.rawFont();
        for (quint32 glyph : run.glyphIndexes())
            if (glyph == 0 || raw.pathForGlyph(glyph).isEmpty())
                return false;
    }
    return true;
}

// Characters that draw nothing of their own: blanks, controls, joiners and marks that sit on another letter.
bool drawsNothingAlone(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
        return true;
    default:
        return false;
    }
}

} // namespace

QStringList unprintableCharacters(const Document& document)
{
    QStringList texts;
    for (const Column* column : {&document.body, &document.footer, &document.pageFooter})
        for (const Element& e : *column)
            collectText(e, texts);
    QFont font(documentFontFamily());
    font.setPointSize(12);
    QHash<char32_t, bool> known;
    QStringList out;
    for (const QString& text : texts) {
        for (char32_t c : QStringView(text).left(kMeasuredForWords).toUcs4()) {
            if (c < 0x80 || drawsNothingAlone(c))
                continue;
            auto it = known.find(c);
            if (it == known.end())
                it = known.insert(c, hasOutline(c, font));
            if (!*it) {
                const QString shown = QString::fromUcs4(&c, 1);
                if (!out.contains(shown))
                    out << shown;
            }
        }
    }
    return out;
}

QImage toImage(const Document& document, qreal dpi, int pageIndex)
{
    // Below 96 dpi Qt drops letter spacing; such thumbnails are drawn at 96 dpi and scaled down.
    if (dpi < 96 && dpi > 0) {
        const QImage large = toImage(document, 96, pageIndex);
        const QSizeF pagePt = document.page.sizePt();
        QImage small = large.scaled(int(std::ceil(pagePt.width() * dpi / 72.0)), int(std::ceil(pagePt.height() * dpi / 72.0)),
                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        small.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        small.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        return small;
    }
    const QSizeF pagePt = document.page.sizePt();
    QImage image(int(std::ceil(pagePt.width() * dpi / 72.0)), int(std::ceil(pagePt.height() * dpi / 72.0)),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    renderPage(document, painter, QRectF(QPointF(0, 0), pagePt * (dpi / 72.0)), pageIndex);
    return image;
}

} // namespace doc

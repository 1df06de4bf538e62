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
        _p.setWorldTransform(_base);
        _p.setPen(color);
        const QPointF origin(x * _k, y * _k);
        for (int i = 0; i < b.layout->lineCount(); ++i) {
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
        qreal ry = y;
        for (size_t r = 0; r < count; ++r) {
            qreal cx = x;
            for (size_t c = 0; c < t.rows[r].size() && c < widths.size(); ++c) {
                const Text text = cellText(t.rows[r][c]);
                const TextBlock b = layoutText(text, widths[c] - 2 * t.cellPaddingH);
                drawTextBlock(b, text.style.color, cx + t.cellPaddingH, ry + t.cellPaddingV,
                              std::min(limit, ry + heights[r] - t.cellPaddingV));
                cx += widths[c];
            }
            ry += heights[r];
        }
        if (t.borderWidth > 0) {
            _p.setPen(QPen(t.borderColor, t.borderWidth, Qt::SolidLine, Qt::SquareCap));
            const qreal right = x + std::accumulate(widths.begin(), widths.end(), 0.0);
            qreal ly = y;
            _p.drawLine(QPointF(x, ly), QPointF(right, ly));
            for (size_t r = 0; r < count; ++r) {
                ly += heights[r];
                _p.drawLine(QPointF(x, ly), QPointF(right, ly));
            }
            qreal lx = x;
            _p.drawLine(QPointF(lx, y), QPointF(lx, bottom));
            for (qreal w : widths) {
                lx += w;
                _p.drawLine(QPointF(lx, y), QPointF(lx, bottom));
            }
        }
        return full;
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
    QTransform _base;      // painter units, origin at the sheet's corner
    QTransform _scaled;    // points, origin at the sheet's corner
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

bool render(const Document& document, QPainter& painter, const QRectF& pageRect, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!document.error.isEmpty())
        return fail(document.error);
    if (!painter.isActive())
        return fail(QStringLiteral("Perangkat gambar halaman tidak siap."));
    const QSizeF pagePt = document.page.sizePt();
    if (pageRect.width() <= 0 || pageRect.height() <= 0)
        return fail(QStringLiteral("Ukuran halaman tidak valid."));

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
    return true;
}

PdfResult toPdf(const Document& document)
{
    if (!document.error.isEmpty())
        return {{}, document.error};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("Tarvo Counselor"));
        const QPageLayout layout(QPageSize(QPageSize::A4), document.page.orientation, document.page.margins,
                                 QPageLayout::Point);
        if (!writer.setPageLayout(layout))
            return {{}, QStringLiteral("Format halaman PDF tidak dapat dipakai.")};
        QPainter painter;
        if (!painter.begin(&writer))
            return {{}, QStringLiteral("Penulis PDF tidak dapat dimulai.")};
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // The painter's origin is the corner of the printable area; the sheet starts the margins before it.
        const qreal scale = writer.resolution() / 72.0;
        const QPageLayout& used = writer.pageLayout();
        const QRectF full = used.fullRect(QPageLayout::Point);
        const QRectF sheet(-used.paintRect(QPageLayout::Point).topLeft() * scale, full.size() * scale);
        QString error;
        const bool drawn = render(document, painter, sheet, &error);
        painter.end();
        if (!drawn)
            return {{}, error};
    }
    if (buffer.data().isEmpty())
        return {{}, QStringLiteral("PDF kosong.")};
    return {buffer.data(), {}};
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
    if (!document.error.isEmpty())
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
    for (const Column* column : {&document.body, &document.footer})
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

QImage toImage(const Document& document, qreal dpi)
{
    // Below 96 dpi Qt drops letter spacing; such thumbnails are drawn at 96 dpi and scaled down.
    if (dpi < 96 && dpi > 0) {
        const QImage large = toImage(document, 96);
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
    render(document, painter, QRectF(QPointF(0, 0), pagePt * (dpi / 72.0)));
    return image;
}

} // namespace doc

#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

// A small description of a document: page format, title and a column of elements, on one page or flowing
// over as many pages as it needs. Generators build it; the renderer (document_renderer.h) lays it out on any
// paint device. All lengths are in points (1/72 inch).
namespace doc {

enum class Align { Left, Center, Right, Justify };

struct TextStyle {
    qreal size = 10;
    bool bold = false;
    bool underline = false;
    QColor color = QColor(Qt::black);
    qreal letterSpacing = 0; // added after every character
};

// Text wrapped to the available width. Line breaks in the text are kept; `lineSpacing` is extra space
// between two lines. A justified text leaves the last line of each paragraph left-aligned.
struct Text {
    QString text;
    TextStyle style;
    Align align = Align::Left;
    qreal lineSpacing = 0;
};

struct Gap {
    qreal height = 0;
};

// A horizontal line across the available width.
struct Rule {
    qreal thickness = 1;
    QColor color = QColor(Qt::black);
};

// A box of the given size; the image is scaled to fit inside it keeping its proportions and centred.
// A null image leaves the box blank.
struct Image {
    QImage image;
    qreal width = 0;
    qreal height = 0;
};

struct Element;
using Column = std::vector<Element>;

// A full-width frame around a column: fill, border, rounded corners and an inner margin (inside the border).
struct Box {
    Column content;
    std::optional<QColor> fill;
    qreal borderWidth = 0;
    QColor borderColor = QColor(Qt::black);
    qreal radius = 0;
    qreal padding = 0;
};

// How a row item or a table column takes its width.
enum class Sizing {
    Fixed,   // `value` points
    Flex,    // `value` shares of what the fixed and content-sized parts leave
    Content, // as wide as its content (shrunk when the content is wider than the space)
};

struct RowItem {
    Sizing sizing = Sizing::Flex;
    qreal value = 1;
    Column content;
};

enum class CrossAlign { Top, Center };

// Items side by side; the row is as high as its highest item.
struct Row {
    std::vector<RowItem> items;
    CrossAlign crossAlign = CrossAlign::Top;
};

struct TableCell {
    QString text;
    TextStyle style;
    Align align = Align::Left;
};

struct TableColumn {
    Sizing sizing = Sizing::Content;
    qreal value = 1;
};

// A grid of text cells. Without columns every column is content-sized; content-sized columns together fill
// the width that fixed and flex columns leave. At the end of a page the rows that fit are drawn, the next one cut
// at the page end.
struct Table {
    std::vector<TableColumn> columns;
    std::vector<std::vector<TableCell>> rows;
    int headerRows = 0;    // leading rows that head the table (drawn like the others; a cut never takes them alone)
    qreal borderWidth = 0; // 0: no lines; otherwise every cell is framed
    QColor borderColor = QColor(Qt::black);
    qreal cellPaddingH = 0; // left and right inner margin of a cell
    qreal cellPaddingV = 0; // top and bottom inner margin of a cell
};

struct Element {
    std::variant<Text, Gap, Rule, Image, Box, Row, Table> node;
};

struct PageFormat {
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins; // left, top, right, bottom

    // A4 in the orientation: 595.28 × 841.89 pt, or turned.
    QSizeF sizePt() const;
};

// In a page footer's texts (table cells included) these stand for the number of the page and the number of
// pages: "Halaman " + kPageNumber + " dari " + kPageCount gives "Halaman 2 dari 5".
inline const QString kPageNumber = QStringLiteral("[[halaman]]");
inline const QString kPageCount = QStringLiteral("[[jumlah_halaman]]");

// One page (the default): the body from the top and the footer (the signature block) after it. When the body
// is too long for the page, the footer moves to the bottom margin and the body is cut `footerGap` above it, so
// nothing is ever drawn over the footer.
//
// Several pages (`multiPage`): the body flows over as many A4 pages as it needs. A table breaks between rows and
// repeats its header rows on the next page (a row taller than a page is cut at the page end); a text breaks
// between lines; anything else moves whole to the next page when it does not fit (and is cut when it is taller
// than a page). A text of one line right before anything but another text (the caption of a table or a box)
// moves with the start of what it heads. The footer comes `footerGap` after the body and is never split: it
// moves whole to a new page when it does not fit. The page footer is drawn at the bottom margin of every page,
// `pageFooterGap` below the body's room.
struct Document {
    QString title; // goes into the PDF metadata
    PageFormat page;
    Column body;
    qreal footerGap = 0;
    Column footer;
    bool multiPage = false;
    Column pageFooter; // several pages only
    qreal pageFooterGap = 0;
    // A failure found while the content was put together; rendering and serialising report it instead of
    // drawing the page.
    QString error;
};

// --- builders ---
Element text(const QString& text, const TextStyle& style, Align align = Align::Left);
Element paragraph(const QString& text, const TextStyle& style, qreal lineSpacing); // justified
Element gap(qreal height);
Element rule(qreal thickness, const QColor& color = QColor(Qt::black));
Element image(const QImage& image, qreal width, qreal height);
Element box(Column content, const Box& style); // style's content is replaced by `content`
Element row(std::vector<RowItem> items, CrossAlign crossAlign = CrossAlign::Top);
Element table(Table table);
// The element moved right by `left` points (a row with a fixed empty item in front).
Element indented(qreal left, Element element);

RowItem fixed(qreal width, Column content = {});
RowItem flex(qreal shares, Column content = {});
RowItem contentSized(Column content);

} // namespace doc

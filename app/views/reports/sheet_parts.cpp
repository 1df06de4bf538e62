/*
 * Builds the pieces of an on-screen document sheet from plain Qt widgets: text labels, painted
 * boxes, tables and indented blocks, and reads a few stored records to fill them. The higher-level
 * builders rest on makeLabel for their text and makeBox for their frames, and colours go through
 * palettes and a painter instead of style sheets. A PreviewPage makes its labels as children of
 * the canvas, but they get a place on the page only once they are handed to add() or packed into a
 * box that is.
 */
#include "sheet_parts.h"

#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A framed area holding a column, painted rather than styled: the sheet is rebuilt on every type or mode
// change and style sheets would be parsed anew for each box.
class SheetBox : public QFrame {
public:
    SheetBox(QWidget* parent, QColor fill, QColor border) : QFrame(parent), _fill(fill), _border(border) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(_border);
        p.setBrush(_fill);
        // The pen is one pixel wide and centred on its path, so the half-pixel inset keeps the
        // border whole and inside the widget: a box 100 wide is outlined from 0.5 to 99.5.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

private:
    QColor _fill;
    QColor _border;
};

} // namespace

namespace sheet {

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent,
                  Qt::Alignment align, bool wrap)
{
    auto* label = new QLabel(parent);
    // Plain text has to be forced: QLabel would otherwise guess, and a text holding something like
    // <b> would lose it as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(wrap);
    label->setAlignment(align);
    QPalette pal = label->palette();
    // WindowText is the palette role QLabel draws its text with.
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

QFrame* makeBox(QWidget* parent, const QString& background, const QString& border, QVBoxLayout*& inner,
                int padding, int spacing)
{
    auto* box = new SheetBox(parent, QColor(background), QColor(border));
    box->setObjectName(QStringLiteral("sheetBox"));
    // The layout belongs to the box; `inner` only lends it to the caller, who adds the content
    // after the call.
    inner = new QVBoxLayout(box);
    inner->setContentsMargins(padding, padding, padding, padding);
    inner->setSpacing(spacing);
    return box;
}

// A label on a coloured note.
QWidget* noteBox(QLabel* label, const QString& background, const QString& border, QWidget* parent)
{
    QVBoxLayout* inner = nullptr;
    QFrame* box = makeBox(parent, background, border, inner, 6);
    label->setParent(box);
    inner->addWidget(label);
    return box;
}

// A grid of text cells framed by thin lines: the frame's colour shows through one-pixel gaps.
QWidget* framedTable(const QStringList& header, const std::vector<QStringList>& rows, const QFont& font,
                     QWidget* parent, const std::vector<int>& stretch, const std::vector<int>& boldColumns)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("sheetTable"));
    // A plain frame paints its palette background only with this set. The cells fill themselves on
    // top, so the frame's colour stays visible in the outer margin and the gaps, which form the
    // lines.
    frame->setAutoFillBackground(true);
    QPalette framePalette = frame->palette();
    framePalette.setColor(QPalette::Window, QColor(0x94, 0xA3, 0xB8));
    frame->setPalette(framePalette);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(1);
    QFont bold = font;
    bold.setBold(true);
    // `head` decides the cell's background and also makes it bold; `strong` changes the font
    // alone.
    auto cell = [&](const QString& text, int r, int c, bool head, bool strong) {
        QLabel* l = makeLabel(text, head || strong ? bold : font, kInk, frame);
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, head ? QColor(0xF1, 0xF5, 0xF9) : QColor(Qt::white));
        l->setPalette(pal);
        l->setContentsMargins(5, 3, 5, 3);
        grid->addWidget(l, r, c);
    };
    for (int c = 0; c < header.size(); ++c)
        cell(header[c], 0, c, true, false);
    // Data starts at grid row 1 even without a header. A row with fewer texts than the others gets
    // no cells for the rest, and the frame's colour shows there.
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            cell(rows[r][c], int(r) + 1, c, false,
                 std::find(boldColumns.begin(), boldColumns.end(), c) != boldColumns.end());
    for (size_t c = 0; c < stretch.size(); ++c)
        grid->setColumnStretch(int(c), stretch[c]);
    return frame;
}

// Label ":" value rows without lines, as in the printed letters.
QWidget* colonTable(const std::vector<std::pair<QString, QString>>& rows, const QFont& font,
                    const std::vector<bool>& boldValues, int labelWidth, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    QFont bold = font;
    bold.setBold(true);
    for (size_t i = 0; i < rows.size(); ++i) {
        // `boldValues` may be shorter than the rows; those beyond its end are printed in the
        // regular font.
        const bool strong = i < boldValues.size() && boldValues[i];
        QLabel* label = makeLabel(rows[i].first, font, kInk, w);
        // One fixed width for each label puts the colons under one another; longer labels wrap.
        label->setFixedWidth(labelWidth);
        grid->addWidget(label, int(i), 0);
        grid->addWidget(makeLabel(QStringLiteral(":"), font, kInk, w), int(i), 1);
        grid->addWidget(makeLabel(rows[i].second, strong ? bold : font, kInk, w), int(i), 2);
    }
    grid->setColumnStretch(2, 1);
    return w;
}

QWidget* indent(QWidget* content, int left, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(left, 0, 0, 0);
    row->addWidget(content);
    return w;
}

// The first records of a stored collection, without copying the collection.
std::vector<Json> firstRecords(const ApiService& api, const char* key, size_t count)
{
    std::vector<Json> out;
    const Json& stored = api.store().value(key);
    if (!stored.is_array())
        return out;
    // The limit counts the objects taken, not the positions passed: with a count of 2, [null, A,
    // B, C] gives A and B. Only the records taken are copied.
    for (const Json& r : stored) {
        if (out.size() >= count)
            break;
        if (r.is_object())
            out.push_back(r);
    }
    return out;
}

QString textOrDash(const Json& record, const char* key)
{
    return json::qs(json::firstText(record, {key}, "-"));
}

// ---------------------------------------------------------------------------------------------------------
// PreviewPage

void PreviewPage::add(QWidget* w)
{
    layout->addWidget(w);
}

// The label is a child of the canvas but not yet in its column; pass it to add() or boxWith() to
// place it.
QLabel* PreviewPage::text(const QString& s, const QFont& f, const QColor& c, Qt::Alignment a)
{
    return makeLabel(s, f, c, canvas, a);
}

// The items change parent from the canvas to the box, which owns them from then on. The box itself
// still has to go through add().
QFrame* PreviewPage::boxWith(const QString& background, const QString& border,
                             std::initializer_list<QWidget*> items)
{
    QVBoxLayout* inner = nullptr;
    QFrame* box = makeBox(canvas, background, border, inner);
    for (QWidget* w : items) {
        w->setParent(box);
        inner->addWidget(w);
    }
    return box;
}

} // namespace sheet

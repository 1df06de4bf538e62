/*
 * Paints the rows and cards of the career tab and supplies the fonts and colours they share. The
 * row delegate holds only its VAK or RIASEC switch: on each paint it reads the record from the
 * list model and lays out avatar, name, tag and recommendation inside the row rectangle it is
 * given. The card keeps its texts as members, and a new figure schedules a repaint. Both place
 * their parts by fixed pixel offsets, so heights, font sizes and offsets have to be changed
 * together.
 */
#include "career_view_parts.h"

#include "assessment_panels.h"
#include "widgets/icons.h"
#include "widgets/json_list_model.h"

#include <QPainter>
#include <QTextLayout>

using namespace CareerRules;

QFont CareerStyle::sized(QFont f, int px, bool bold)
{
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// The alpha replaces any alpha c already had. 255 is opaque, so faded(violet, 30) gives a tint of
// about 12 percent over whatever is painted below it.
QColor CareerStyle::faded(const QColor& c, int alpha)
{
    return QColor(c.red(), c.green(), c.blue(), alpha);
}

QColor CareerStyle::toneColor(TagTone tone)
{
    switch (tone) {
    case TagTone::Blue: return Theme::blue;
    case TagTone::Green: return Theme::green;
    case TagTone::Amber: return amber;
    case TagTone::Violet: return CareerColors::violet;
    }
    return Theme::grey;
}

using namespace CareerStyle;

namespace {
// Draws text wrapped into at most two lines of the rectangle's width, the second elided.
void drawTwoLines(QPainter& p, const QRect& r, const QString& text)
{
    const QFontMetrics fm = p.fontMetrics();
    QTextLayout layout(text, p.font());
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return;
    }
    // The width has to be set before the length is read: setting it is what breaks the text and
    // decides how many characters this line takes. cut is then the index where the second line
    // begins.
    first.setLineWidth(r.width());
    const int cut = first.textStart() + first.textLength();
    layout.endLayout();
    const QString line1 = text.left(cut);
    const QString rest = text.mid(cut).trimmed();
    p.drawText(QRect(r.left(), r.top(), r.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, line1.trimmed());
    if (!rest.isEmpty())
        p.drawText(QRect(r.left(), r.top() + fm.lineSpacing(), r.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(rest, Qt::ElideRight, r.width()));
}

} // namespace

AssessmentRowDelegate::AssessmentRowDelegate(bool vak, QObject* parent) : QStyledItemDelegate(parent), _vak(vak) {}

QSize AssessmentRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The same height for every row, as the list's setUniformItemSizes() requires. paint() works
    // from the rectangle it is given, so 400 is only a hint for the width.
    return {400, kRowHeight};
}

void AssessmentRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: the delegate may only serve a view whose model is a JsonListModel
    // itself, not a proxy over one.
    const Json& r = static_cast<const JsonListModel*>(index.model())->record(index.row());
    const QRect rect = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver)
        p->fillRect(rect, QColor(0xFA, 0xF5, 0xFF));
    if (option.state & QStyle::State_HasFocus) // the current row while the list has the keyboard
        p->fillRect(QRect(rect.left(), rect.top(), 3, rect.height()), Theme::purple);
    p->setPen(QColor(0xF1, 0xF5, 0xF9));
    p->drawLine(rect.bottomLeft() + QPoint(14, 0), rect.bottomRight() - QPoint(14, 0));

    const QRect avatar(rect.left() + 16, rect.center().y() - 19, 38, 38);
    p->setPen(Qt::NoPen);
    if (_vak) {
        const QColor c = toneColor(vakTagTone(r));
        p->setBrush(faded(c, 34));
        p->drawEllipse(avatar);
        p->setFont(sized(option.font, 15, true));
        p->setPen(c);
        p->drawText(avatar, Qt::AlignCenter, avatarLetter(r));
    } else {
        p->setBrush(faded(CareerColors::violet, 30));
        p->drawEllipse(avatar);
        p->drawPixmap(avatar.center() - QPoint(10, 10), Icons::pixmap(QStringLiteral("star"), CareerColors::violet, 20));
    }

    // The left 38 percent hold avatar and name, the rest tag and recommendation. In a row 1000
    // wide starting at 0, split is 380, the avatar ends at 53 and the name runs from 65 for 303
    // pixels, which leaves 12 free before the split.
    const int split = rect.left() + int(rect.width() * 0.38);
    const QRect nameRect(avatar.right() + 12, rect.top() + 16, split - avatar.right() - 24, 18);
    p->setFont(sized(option.font, 13, true));
    p->setPen(Theme::text);
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(recordName(r), Qt::ElideRight, nameRect.width()));
    p->setFont(sized(option.font, 11));
    p->setPen(Theme::grey);
    const QRect subRect = nameRect.translated(0, 21);
    p->drawText(subRect, Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(_vak ? vakSubtitle(r) : riasecSubtitle(r), Qt::ElideRight, subRect.width()));

    const int right = rect.right() - 16;
    const QString tag = _vak ? vakTag(r) : riasecTag(r);
    const QColor tagColor = _vak ? toneColor(vakTagTone(r)) : CareerColors::violet;
    const QFont tagFont = sized(option.font, 11, true);
    p->setFont(tagFont);
    // The 16 taken off here come back as padding in tagRect, so even a long tag stays within the
    // right edge.
    const QString shownTag = p->fontMetrics().elidedText(tag, Qt::ElideRight, right - split - 16);
    const QRect tagRect(split, rect.top() + 9, p->fontMetrics().horizontalAdvance(shownTag) + 16, 21);
    p->setPen(Qt::NoPen);
    p->setBrush(faded(tagColor, 28));
    p->drawRoundedRect(tagRect, 10, 10);
    p->setPen(tagColor.darker(115));
    p->drawText(tagRect, Qt::AlignCenter, shownTag);

    p->setFont(sized(option.font, 11));
    p->setPen(slate);
    drawTwoLines(*p, QRect(split, tagRect.bottom() + 5, right - split, 30),
                 _vak ? vakRecommendation(r) : riasecRecommendation(r));
    p->restore();
}

QString AssessmentRowDelegate::describe(const QModelIndex& index, bool vak)
{
    const Json& r = static_cast<const JsonListModel*>(index.model())->record(index.row());
    return QStringList{recordName(r), vak ? vakSubtitle(r) : riasecSubtitle(r), vak ? vakTag(r) : riasecTag(r)}
        .join(QStringLiteral(", "));
}

InfoCard::InfoCard(const QString& objectName, const QColor& accent, const QString& badge, bool badgeIsIcon,
                   const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent), _accent(accent), _badge(badge), _badgeIsIcon(badgeIsIcon), _title(title), _description(description)
{
    setObjectName(objectName);
    setMinimumHeight(84);
    // The card has no sizeHint() of its own, so its fixed height comes from the minimum: 84, or 96
    // where a page raises it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void InfoCard::setFigure(const QString& figure)
{
    _figure = figure;
    update();
}

void InfoCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    p.setPen(QPen(faded(_accent, 70), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(_accent);
    p.drawRoundedRect(QRectF(card.left(), card.top() + 12, 4, card.height() - 24), 2, 2);
    const QRect tile(16, height() / 2 - 20, 40, 40);
    p.setBrush(faded(_accent, 30));
    p.drawRoundedRect(tile, 10, 10);
    if (_badgeIsIcon) {
        p.drawPixmap(tile.center() - QPoint(11, 11), Icons::pixmap(_badge, _accent, 22));
    } else {
        p.setFont(sized(font(), 20, true));
        p.setPen(_accent);
        p.drawText(tile, Qt::AlignCenter, _badge);
    }
    // right is the edge of the space still free. With a width of 300 and a figure 60 wide, the
    // figure starts at 226 and right moves to 214, so title and description end 12 before it;
    // without a figure they reach to 286.
    int right = width() - 14;
    if (!_figure.isEmpty()) {
        p.setFont(sized(font(), 18, true));
        const int w = p.fontMetrics().horizontalAdvance(_figure);
        p.setPen(_accent);
        p.drawText(QRect(right - w, 0, w, height()), Qt::AlignRight | Qt::AlignVCenter, _figure);
        right -= w + 12;
    }
    const QRect text(tile.right() + 12, 0, right - tile.right() - 12, height());
    p.setFont(sized(font(), 13, true));
    p.setPen(Theme::text);
    const int titleH = p.fontMetrics().height();
    p.setFont(sized(font(), 11));
    const QRect descBound =
        p.fontMetrics().boundingRect(QRect(0, 0, text.width(), 200), Qt::TextWordWrap, _description);
    // Room for two lines at most; drawText() clips what does not fit into that height.
    const int descH = qMin(descBound.height(), p.fontMetrics().lineSpacing() * 2);
    // Centres title, a gap of 4 and description as one block. With a title of 16 and a description
    // of 28 in a card of 84, top is 18 and 18 remain below.
    const int top = (height() - titleH - 4 - descH) / 2;
    p.setFont(sized(font(), 13, true));
    p.drawText(QRect(text.left(), top, text.width(), titleH), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(_title, Qt::ElideRight, text.width()));
    p.setFont(sized(font(), 11));
    p.setPen(Theme::grey);
    p.drawText(QRect(text.left(), top + titleH + 4, text.width(), descH), Qt::AlignLeft | Qt::TextWordWrap,
               _description);
}


/*
 * Draws the cards of two lists and supplies their rows: a radar, whose cards show a total, warning
 * marks and buttons, and a list of rules. Each model keeps its own copy of rows from the view
 * state and takes a new one in reload(), so a change of the state reaches the list once reload()
 * is called. The delegates fetch whole rows through row() and rule() instead of data(). On the
 * radar the same rectangle functions serve painting and pointer positions: buttonAt() finds the
 * button, setHover() stores it and the next paint() shows it.
 */
#include "discipline_lists.h"

#include "early_warning.h"
#include "widgets/icons.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

using DisciplineRules::Tone;

namespace DisciplineLook {

QColor color(Tone tone)
{
    // There is no default label, so a compiler that checks switches can point out a tone added
    // later; until it gets its own case, such a tone comes out purple through the final return.
    switch (tone) {
    case Tone::Red:
        return Theme::red;
    case Tone::DeepOrange:
        return Theme::deepOrange;
    case Tone::Amber:
        return Theme::amber;
    case Tone::Blue:
        return Theme::blue;
    case Tone::Green:
        return Theme::green;
    case Tone::Purple:
        break;
    }
    return Theme::purple;
}

} // namespace DisciplineLook

namespace {

constexpr int kCardPadding = 16;
constexpr int kCircle = 50;
constexpr int kButtonHeight = 30;
constexpr int kButtonGap = 8;

QColor tint(QColor c, int alpha)
{
    // `c` is a copy, so the caller's colour keeps its alpha. The range is 0 to 255: the 30 used
    // for pills is about 12 % opaque.
    c.setAlpha(alpha);
    return c;
}

QFont pixelFont(const QFont& base, int px, bool bold)
{
    // Copying the base font keeps its family and other traits. The pixel size replaces a point
    // size, so text keeps its proportion to the fixed pixel boxes around it.
    QFont f(base);
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// A rounded label with a tinted background; gives its width.
int drawPill(QPainter& p, const QRect& box, const QString& text, const QColor& color, const QFont& font, int radius)
{
    // The painter's pen, brush and font are left changed on return, so callers set their own again
    // before drawing further.
    p.setPen(Qt::NoPen);
    p.setBrush(tint(color, 30));
    // A radius of half the box height gives fully round ends, as with 11 for a height of 22 or 13
    // for 26; the rule code's 6 gives a box with soft corners.
    p.drawRoundedRect(box, radius, radius);
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, text);
    return box.width();
}

// The total inside the circle: the largest size from 15 px down to 9 px at which the number fits the
// circle's width at its middle; a number too long even at 9 px is elided (the circle's tooltip has it).
struct CircleTotal {
    QFont font;
    QString text;
};

CircleTotal circleTotal(const QFont& base, qint64 total)
{
    const QString number = QString::number(total);
    const int room = kCircle - 10; // the width of the circle at its middle, less the ring and a little air
    // Tries the sizes downwards, so the first fit is the largest. With 40 px of room, a number 46
    // px wide at 15 px and 39 px wide at 13 px is passed over at 15 and drawn at 13 at the latest.
    for (int px = 15; px >= 9; --px) {
        const QFont font = pixelFont(base, px, true);
        if (QFontMetrics(font).horizontalAdvance(number) <= room)
            return {font, number};
    }
    const QFont font = pixelFont(base, 9, true);
    return {font, QFontMetrics(font).elidedText(number, Qt::ElideRight, room)};
}

QRect circleRect(const QRect& card)
{
    // QRect's centre rounds down for an even height, which the + 1 makes up for. On a card from y
    // 0 to 99 the centre is 49, so the circle starts at 49 - 25 + 1 = 25 and ends at 74, with 25
    // px free above and below.
    return {card.left() + kCardPadding, card.center().y() - kCircle / 2 + 1, kCircle, kCircle};
}

void paintCardFrame(QPainter& p, const QRect& card, bool hover)
{
    p.setPen(QPen(hover ? QColor(0xCB, 0xD5, 0xE1) : Theme::lightGrey, 1));
    p.setBrush(Qt::white);
    // The half-pixel inset puts the 1 px outline on pixel centres; on whole coordinates the
    // antialiased line would smear over two pixels.
    p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

RadarListModel::RadarListModel(const RibbonDisciplineViewState& state, QObject* parent)
    : QAbstractListModel(parent), _state(state)
{
    // The copy keeps the row count steady between reloads, as views expect of a model. The state
    // itself is held by reference and must outlive the model.
    _rows = _state.radarRows();
}

void RadarListModel::reload()
{
    const auto& rows = _state.radarRows();
    // The sizes are compared first because std::equal with three iterators reads as many elements
    // from the second range as the first one has.
    const bool samePositions = rows.size() == _rows.size() &&
                               std::equal(rows.begin(), rows.end(), _rows.begin(), [](const auto& a, const auto& b) {
                                   return a.position == b.position;
                               });
    // Set before either signal goes out, so that a repaint they trigger already draws the marks by
    // the new filter.
    _showsApproach = _state.nearThresholdOnly();
    // With the same positions in the same order the rows are replaced in place and announced by
    // dataChanged, which lets views keep their current item and selection. A reset would drop
    // both.
    if (samePositions) {
        _rows = rows;
        // An empty list has no valid first or last index to announce.
        if (!_rows.empty())
            emit dataChanged(index(0), index(int(_rows.size()) - 1));
        return;
    }
    beginResetModel();
    _rows = rows;
    endResetModel();
}

const RibbonDisciplineViewState::RadarRow* RadarListModel::row(int i) const
{
    // The pointer leads into `_rows` and holds until the next reload(). The sign is tested before
    // the cast, since a negative number would turn into a huge size_t.
    return i >= 0 && size_t(i) < _rows.size() ? &_rows[size_t(i)] : nullptr;
}

int RadarListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant RadarListModel::data(const QModelIndex& index, int role) const
{
    const auto* r = index.isValid() ? row(index.row()) : nullptr;
    if (!r)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return r->name;
    // The base class's helpEvent() shows this text wherever the delegate's own helpEvent() has no
    // tooltip of its own.
    if (role == Qt::ToolTipRole)
        return DisciplineRules::warningLabel(r->level);
    return {};
}

// ---------------------------------------------------------------------------------------------------------

RadarCardDelegate::RadarCardDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    // The widths are measured once, with the very font paint() uses for the buttons. Changing the
    // font in one place alone would make the labels misfit their boxes.
    _buttonFont = pixelFont(QFont(), 12, true);
    const QFontMetrics fm(_buttonFont);
    for (int b = 0; b < ButtonCount; ++b)
        _buttonWidths[size_t(b)] = std::max(78, fm.horizontalAdvance(buttonText(b)) + 28);
    // "Profil" is a square with a person icon: the marks of the card keep their room.
    _buttonWidths[Profile] = kButtonHeight;
}

QString RadarCardDelegate::buttonText(int button)
{
    switch (button) {
    case AddPoint:
        return QStringLiteral("+ Poin");
    case AddReward:
        return QStringLiteral("+ Reward");
    case ParentCall:
        return QStringLiteral("Buat SP");
    case NewCase:
        return QStringLiteral("Kasus BK");
    case Profile:
        return QStringLiteral("Profil");
    default:
        return {};
    }
}

QStringList RadarCardDelegate::markTexts(const RibbonDisciplineViewState::RadarRow& row, bool showApproach)
{
    // paint() works out each mark's colour from its place in this list, so a mark added or moved
    // here needs the same change there. The tooltip takes its lines from here too.
    QStringList marks;
    if (showApproach && row.warning.approaching)
        marks << EarlyWarning::approachLabel(*row.warning.approaching);
    if (row.warning.surgeViolations > 0)
        marks << EarlyWarning::surgeLabel(row.warning.surgeViolations, row.warning.surgeDays);
    if (!row.warning.missingLetter.isEmpty())
        marks << row.warning.missingLetter;
    return marks;
}

QRect RadarCardDelegate::cardRect(const QRect& itemRect)
{
    // All drawing and hit tests start from this rectangle. The 5 px taken off above and below
    // leave 10 px between neighbouring cards.
    return itemRect.adjusted(2, 5, -2, -5);
}

std::array<QRect, RadarCardDelegate::ButtonCount> RadarCardDelegate::buttonRects(const QRect& itemRect) const
{
    const QRect card = cardRect(itemRect);
    std::array<QRect, ButtonCount> rects;
    // Laid out from the last button leftwards, so the row is flush with the right padding and
    // button 0 is leftmost. QRect's right edge is inclusive, hence the + 1: with `right` at 984 a
    // 30 px button covers 955 to 984, the next one ends at 984 - 38 = 946, and 8 px stay free
    // between them.
    int right = card.right() - kCardPadding;
    const int top = card.center().y() - kButtonHeight / 2 + 1;
    for (int b = ButtonCount - 1; b >= 0; --b) {
        const int w = _buttonWidths[size_t(b)];
        rects[size_t(b)] = QRect(right - w + 1, top, w, kButtonHeight);
        right -= w + kButtonGap;
    }
    return rects;
}

int RadarCardDelegate::buttonAt(const QRect& itemRect, const QPoint& pos) const
{
    const auto rects = buttonRects(itemRect);
    // A position in the gap between two buttons belongs to neither and gives -1.
    for (int b = 0; b < ButtonCount; ++b)
        if (rects[size_t(b)].contains(pos))
            return b;
    return -1;
}

bool RadarCardDelegate::setHover(int row, int button)
{
    // The result says whether the hover changed, so that a pointer moving within one button need
    // not cause a repaint; nothing is repainted from here.
    if (row == _hoverRow && button == _hoverButton)
        return false;
    _hoverRow = row;
    _hoverButton = button;
    return true;
}

QSize RadarCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {400, kRowHeight};
}

void RadarCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: the view must hold a RadarListModel directly, without a proxy model
    // in between.
    const auto* model = static_cast<const RadarListModel*>(index.model());
    const auto* r = model->row(index.row());
    if (!r)
        return;
    // Paired with the restore() at the end, so that fonts, pens and render hints do not carry over
    // to the next card. The early return above comes before it and leaves the pair intact.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    const QRect card = cardRect(option.rect);
    const bool hoverRow = index.row() == _hoverRow;
    paintCardFrame(*p, card, hoverRow);
    if (option.state & QStyle::State_HasFocus) {
        // The current card while the radar has the keyboard: Enter opens its point history.
        p->setPen(QPen(Theme::purple, 2));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 10, 10);
    }

    const QColor level = DisciplineLook::color(DisciplineRules::warningTone(r->level));

    // Circle with the total in the level's colour.
    const QRect circle = circleRect(card);
    p->setPen(QPen(level, 2));
    p->setBrush(tint(level, 26));
    p->drawEllipse(QRectF(circle).adjusted(1, 1, -1, -1));
    const CircleTotal total = circleTotal(option.font, r->total);
    p->setFont(total.font);
    p->setPen(level);
    p->drawText(circle, Qt::AlignCenter, total.text);

    // Buttons at the right.
    const auto buttons = buttonRects(option.rect);
    for (int b = 0; b < ButtonCount; ++b) {
        const QRect br = buttons[size_t(b)];
        const bool hover = hoverRow && b == _hoverButton;
        QColor color;
        bool filled = false;
        switch (b) {
        case AddPoint:
            color = Theme::red;
            break;
        case AddReward:
            color = Theme::green;
            break;
        case ParentCall:
            color = Theme::amber;
            filled = true;
            break;
        case Profile:
            color = Theme::purple;
            break;
        // NewCase lands here: filled like ParentCall, but purple.
        default:
            color = Theme::purple;
            filled = true;
            break;
        }
        const QRectF box = QRectF(br).adjusted(0.5, 0.5, -0.5, -0.5);
        if (filled) {
            p->setPen(Qt::NoPen);
            p->setBrush(hover ? color.darker(115) : color);
        } else {
            p->setPen(QPen(color, 1));
            p->setBrush(hover ? tint(color, 24) : QColor(Qt::white));
        }
        p->drawRoundedRect(box, 6, 6);
        if (b == Profile) {
            // Built at the first paint and then shared by all cards. The offsets of 8 centre a 17
            // px picture: 8 px on either side of the middle one.
            static const QPixmap person = Icons::pixmap(QStringLiteral("person"), Theme::purple, 17);
            p->drawPixmap(br.center().x() - 8, br.center().y() - 8, person);
            continue;
        }
        p->setFont(_buttonFont);
        p->setPen(filled ? QColor(Qt::white) : color);
        p->drawText(br, Qt::AlignCenter, buttonText(b));
    }

    // Level pill right of the texts, left of the buttons.
    const QFont pillFont = pixelFont(option.font, 11, true);
    const QString label = DisciplineRules::warningLabel(r->level);
    const int pillWidth = QFontMetrics(pillFont).horizontalAdvance(label) + 22;
    // The pill is placed from the buttons leftwards, and its left edge then limits the texts. With
    // the first button at 600 and a pill of 80 it covers 496 to 575, leaving 24 px free.
    const QRect pill(buttons[0].left() - 24 - pillWidth, card.top() + 14, pillWidth, 22);
    drawPill(*p, pill, label, level, pillFont, 11);

    // Name, class tag, and the total line.
    const int textLeft = circle.right() + 16;
    const int textRight = pill.left() - 14;
    const QFont nameFont = pixelFont(option.font, 14, true);
    const QFont tagFont = pixelFont(option.font, 11, true);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics tagMetrics(tagFont);
    const QString cls = tagMetrics.elidedText(r->className, Qt::ElideRight, 120);
    const int tagWidth = tagMetrics.horizontalAdvance(cls) + 14;
    // The class tag gets its width first and the name what remains; the 10 is the gap between
    // them. With texts from 100 to 400 and a tag of 50 the name has 240 px, and at full length the
    // tag covers 350 to 399. The clamp keeps the width from going negative on a narrow card.
    const int nameRoom = std::max(0, textRight - textLeft - tagWidth - 10);
    const QString name = nameMetrics.elidedText(r->name, Qt::ElideRight, nameRoom);
    const int nameWidth = nameMetrics.horizontalAdvance(name);
    const QRect nameRect(textLeft, card.top() + 14, nameWidth + 2, 22);
    p->setFont(nameFont);
    p->setPen(Theme::text);
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    const QRect tag(nameRect.right() + 9, nameRect.center().y() - 9, tagWidth, 19);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0xF1, 0xF5, 0xF9));
    p->drawRoundedRect(tag, 4, 4);
    p->setFont(tagFont);
    p->setPen(Theme::grey);
    p->drawText(tag, Qt::AlignCenter, cls);

    p->setFont(pixelFont(option.font, 12, false));
    p->setPen(Theme::grey);
    const QRect lineRect(textLeft, nameRect.bottom() + 6, std::max(0, textRight - textLeft), 18);
    // Measured with the painter's current font, so the setFont() above has to come first.
    const QString totalText = p->fontMetrics().elidedText(DisciplineRules::totalLine(r->total), Qt::ElideRight, lineRect.width());
    p->drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter, totalText);

    // Early-warning marks after the total line, each whole or, when the card is too narrow, cut short.
    const QStringList marks = markTexts(*r, model->showsApproach());
    const QFont markFont = pixelFont(option.font, 10, true);
    const QFontMetrics markMetrics(markFont);
    // This must be worked out before the first drawPill(), which switches the painter to the mark
    // font and would falsify the width of the total line.
    int x = lineRect.left() + p->fontMetrics().horizontalAdvance(totalText) + 10;
    for (int m = 0; m < marks.size(); ++m) {
        // In the order markTexts gives them: approach (orange), surge (red), missing letter (purple).
        const int letterAt = r->warning.missingLetter.isEmpty() ? -1 : int(marks.size()) - 1;
        // Places are counted from the end, because the approach mark at the front may be absent.
        // With all three marks the letter is at 2 and the surge at 3 - 1 - 1 = 1, leaving 0 for
        // the approach; a surge alone is at 0. An absent mark gets -1, which no `m` equals.
        const int surgeAt =
            r->warning.surgeViolations > 0 ? int(marks.size()) - 1 - (letterAt >= 0 ? 1 : 0) : -1;
        const QColor color = m == letterAt ? Theme::purple : m == surgeAt ? Theme::red : Theme::deepOrange;
        const int room = textRight - x;
        // Too little room for a readable pill ends the row, and the remaining marks are left to
        // the tooltip.
        if (room < 48)
            break;
        const QString text = markMetrics.elidedText(marks[m], Qt::ElideRight, room - 14);
        const QRect box(x, lineRect.center().y() - 9, std::min(room, markMetrics.horizontalAdvance(text) + 14), 18);
        drawPill(*p, box, text, color, markFont, 9);
        // Leaves 6 px before the next pill. After one that used up all its room `x` lies 6 px
        // beyond `textRight`, so the next round stops at the check above.
        x = box.right() + 7;
    }
    p->restore();
}

bool RadarCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    // Over the circle the tooltip is the whole total, which a very long number cannot show inside it.
    const auto* model = qobject_cast<const RadarListModel*>(index.model());
    // With another kind of model the checked cast gives null, the special tooltips are skipped and
    // the base class answers.
    const auto* r = model ? model->row(index.row()) : nullptr;
    if (event && event->type() == QEvent::ToolTip && r && buttonAt(option.rect, event->pos()) == Profile) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Buka profil siswa"), view->viewport());
        return true;
    }
    if (event && event->type() == QEvent::ToolTip && r && circleRect(cardRect(option.rect)).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), DisciplineRules::totalLine(r->total), view->viewport());
        return true;
    }
    // Elsewhere on the card, away from its buttons, the tooltip names every early-warning mark: on a narrow
    // card the last ones are cut short or left out.
    if (event && event->type() == QEvent::ToolTip && r && buttonAt(option.rect, event->pos()) < 0
        && cardRect(option.rect).contains(event->pos())) {
        const QStringList marks = markTexts(*r, model->showsApproach());
        // A card without marks falls through to the base class, which shows the level's label, as
        // do the buttons other than "Profil".
        if (!marks.isEmpty()) {
            QToolTip::showText(event->globalPos(), DisciplineRules::totalLine(r->total) + '\n' + marks.join('\n'),
                               view->viewport());
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// ---------------------------------------------------------------------------------------------------------

RuleListModel::RuleListModel(const RibbonDisciplineViewState& state, QObject* parent)
    : QAbstractListModel(parent), _state(state), _rules(state.visibleRules())
{
}

void RuleListModel::reload()
{
    // Always a full reset, unlike the radar's reload(): views lose their current item and
    // selection even when the rules are the same.
    beginResetModel();
    _rules = _state.visibleRules();
    endResetModel();
}

const DisciplineRules::Rule* RuleListModel::rule(int i) const
{
    // Null outside the list; otherwise the pointer holds until the next reload() replaces
    // `_rules`.
    return i >= 0 && size_t(i) < _rules.size() ? &_rules[size_t(i)] : nullptr;
}

int RuleListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_rules.size());
}

QVariant RuleListModel::data(const QModelIndex& index, int role) const
{
    const auto* r = index.isValid() ? rule(index.row()) : nullptr;
    if (!r)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return r->code;
    return {};
}

QSize RuleRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {400, kRowHeight};
}

void RuleRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // As on the radar, the view must hold a RuleListModel directly for this cast to be valid.
    const auto* r = static_cast<const RuleListModel*>(index.model())->rule(index.row());
    if (!r)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    const QRect card = option.rect.adjusted(2, 4, -2, -4);
    paintCardFrame(*p, card, false);
    const QColor color = r->isViolation() ? Theme::red : Theme::green;

    const QFont codeFont = pixelFont(option.font, 12, true);
    // The fixed width of 92 makes the names of all rows start in the same column, whatever the
    // length of the code.
    const QRect code(card.left() + kCardPadding, card.center().y() - 13, 92, 26);
    drawPill(*p, code, r->code, color, codeFont, 6);

    const QFont pillFont = pixelFont(option.font, 12, true);
    const QString pillText = DisciplineRules::rulePill(*r);
    const int pillWidth = QFontMetrics(pillFont).horizontalAdvance(pillText) + 26;
    // The pill's width follows its text, so it is set back from the right padding; the + 1 again
    // accounts for the inclusive right edge.
    const QRect pill(card.right() - kCardPadding - pillWidth + 1, card.center().y() - 13, pillWidth, 26);
    drawPill(*p, pill, pillText, color, pillFont, 13);

    const int textLeft = code.right() + 18;
    // Name and detail share the space between the code and the pill, less 16 px before the pill.
    // On a card too narrow for both the width stays at 0 instead of turning negative.
    const int width = std::max(0, pill.left() - 16 - textLeft);
    p->setFont(pixelFont(option.font, 14, true));
    p->setPen(Theme::text);
    p->drawText(QRect(textLeft, card.top() + 12, width, 22), Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(r->name, Qt::ElideRight, width));
    // The font has to be changed before the detail is elided below, since p->fontMetrics()
    // measures with the font set last.
    p->setFont(pixelFont(option.font, 12, false));
    p->setPen(Theme::grey);
    p->drawText(QRect(textLeft, card.top() + 36, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(DisciplineRules::ruleDetail(*r), Qt::ElideRight, width));
    p->restore();
}

/*
 * Turns intervention records into painted cards in a list: referrals, counseling appointments,
 * parent calls and home visits. Per-kind builders reduce a record to a CardSpec of texts, colors
 * and buttons, and spec() picks the builder from the list the model shows. Painting, mouse hit
 * tests, tooltips, the row menu and the full-text dialog all start from that spec, rebuilt on
 * demand, and share the same geometry helpers, so a button reacts where it is drawn. The buttons
 * are only paint, not widgets: the view finds the one under the mouse, tells the delegate which to
 * highlight, and reports a click as a row and a button id.
 */
#include "intervention_cards.h"

#include "widgets/dialog_keys.h"
#include "widgets/row_actions.h"
#include "widgets/icons.h"

#include <algorithm>

#include <QDialog>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

using State = RibbonInterventionsViewState;

// These sizes fix the card's layout. paint(), textRects(), buttonRects() and sizeHint() each do
// their own sums with them and with the literals 22, 4 and 6 for the title line and its gaps, so a
// change to one of those literals has to be made in each of them.
constexpr int kSideMargin = 18; // between the list's edge and a card
constexpr int kGap = 10;        // between two cards
constexpr int kPadding = 16;
constexpr int kTile = 44;
constexpr int kButtonHeight = 32;
constexpr int kLine = 18;
constexpr int kBodyLines = 2;

// Sizes are in pixels because the line heights are fixed in pixels too: a font in points could
// outgrow its 18 or 22 px line on another screen. Family and the remaining attributes come from
// the base font, while bold and italic are always overwritten.
QFont pixelFont(const QFont& base, int px, bool bold = false, bool italic = false)
{
    QFont f(base);
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Takes the color by value, so the shared Theme color passed in stays opaque. Alpha runs from 0 to
// 255; 30 gives a background of about 12 %.
QColor tint(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// Half the gap is taken from the top and half from the bottom of a row, so two neighbors together
// leave the full 10 px. A row 600 px wide and 128 px high holds a card of 564 by 118.
QRect cardRect(const QRect& row)
{
    return row.adjusted(kSideMargin, kGap / 2, -kSideMargin, -kGap / 2);
}

// Texts from the backend may carry line breaks; a card shows them as running text.
QString oneParagraph(const QString& text)
{
    // Runs of whitespace, line breaks included, become one space. Only the painted body and reply
    // go through here; fullText() keeps the breaks for the tooltip and the dialog.
    return text.simplified();
}

// Wraps text into at most `maxLines` lines of `rect`, the last one cut with an ellipsis.
void drawWrapped(QPainter& p, const QRect& rect, const QString& text, int maxLines)
{
    const QFontMetrics fm(p.font());
    QTextLayout layout(text, p.font());
    layout.beginLayout();
    int lines = 0;
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides how much text the line takes, so it must be set before textLength() is
        // read and before the next createLine(), which continues where this line ended.
        line.setLineWidth(rect.width());
        const QRect lineRect(rect.left(), rect.top() + lines * kLine, rect.width(), kLine);
        if (lines == maxLines - 1) {
            // The last permitted line gets the whole remaining text, not just what the layout put
            // on it. That way elidedText() sees that more follows and adds the ellipsis; a
            // remainder that fits is drawn unchanged.
            const QString rest = text.mid(line.textStart());
            p.drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(rest, Qt::ElideRight, rect.width()));
        } else {
            p.drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter,
                       text.mid(line.textStart(), line.textLength()).trimmed());
        }
        ++lines;
    }
    layout.endLayout();
}

// Returns the width of the text as drawn, after any cut, so that paint() can move on by it and
// place the class right behind the title and the tag behind the class.
int drawElided(QPainter& p, const QRect& r, const QString& text)
{
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, r.width());
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, shown);
    return p.fontMetrics().horizontalAdvance(shown);
}

// The buttons are listed from left to right. Their ids are what buttonClicked() carries, so
// whoever handles that signal depends on these exact strings, while the labels are display text
// only.
CardSpec referralCard(const ReferralModel& r)
{
    CardSpec c;
    c.icon = QStringLiteral("badge");
    c.iconColor = toneColor(State::referralAvatarTone(r.urgency));
    c.roundAvatar = true;
    c.title = r.studentName;
    const StatusPill pill = State::referralPill(r.status);
    c.pillText = pill.text;
    c.pillColor = toneColor(pill.tone);
    c.meta = QStringLiteral("Perujuk: ") + r.referrerName + QStringLiteral(" • Tanggal: ") + r.date;
    c.body = r.reason;
    c.buttons.push_back({QStringLiteral("profile"), QStringLiteral("Profil"), QStringLiteral("person"),
                         Theme::purple, false});
    // A handled referral loses the accept button, leaving two buttons instead of three.
    if (!State::referralHandled(r.status))
        c.buttons.push_back({QStringLiteral("accept"), QStringLiteral("Terima & Disposisi"),
                             QStringLiteral("check"), Theme::green, true});
    c.buttons.push_back({QStringLiteral("openCase"), QStringLiteral("Buka Kasus Siswa"),
                         QStringLiteral("folder_open"), Theme::purple, true});
    // Names the full set of buttons a referral can have, shown or not. textSpan() keeps room for
    // them all, so texts and pills end at the same edge on handled and open referrals.
    c.reservedLabels = {QStringLiteral("Profil"), QStringLiteral("Terima & Disposisi"), QStringLiteral("Buka Kasus Siswa")};
    return c;
}

// Beyond the referral's layout this card can have a class suffix, a tag, an italic body and a
// reply line. The reply stays empty without a counselor's answer, and sizeHint() grants the extra
// height under its own test, appointmentReplied(); the two must agree or the reply would run out
// of the card.
CardSpec appointmentCard(const AppointmentModel& a)
{
    CardSpec c;
    c.icon = QStringLiteral("event");
    c.iconColor = Theme::purple;
    c.title = State::appointmentDisplayName(a);
    c.titleSuffix = QStringLiteral("(") + a.studentClass + QStringLiteral(")");
    c.tag = State::appointmentTopicTag(a.topicCategory);
    const StatusPill pill = State::appointmentPill(a.status);
    c.pillText = pill.text;
    c.pillColor = toneColor(pill.tone);
    c.meta =
        QStringLiteral("Rencana: ") + a.preferredDate + QStringLiteral(" • Sesi/Jam: ") + a.preferredTimeSlot;
    c.body = State::appointmentMessage(a.briefMessage);
    c.bodyItalic = true;
    if (!a.counselorReply.isEmpty())
        c.reply = QStringLiteral("Balasan Konselor: ") + a.counselorReply;
    // An anonymous request keeps the student's name from the counselor: no profile to open.
    if (!a.isAnonymous)
        c.buttons.push_back({QStringLiteral("profile"), QStringLiteral("Profil"), QStringLiteral("person"),
                             Theme::purple, false});
    c.buttons.push_back({QStringLiteral("respond"), QStringLiteral("Tanggapi & Konfirmasi"),
                         QStringLiteral("reply"), Theme::purple, false});
    c.buttons.push_back({QStringLiteral("openCase"), QStringLiteral("Buka Kasus Konseling"),
                         QStringLiteral("folder_open"), Theme::purple, true});
    // The profile button is reserved for anonymous requests as well, so their texts end where
    // those of the named ones do.
    c.reservedLabels = {QStringLiteral("Profil"), QStringLiteral("Tanggapi & Konfirmasi"),
                        QStringLiteral("Buka Kasus Konseling")};
    return c;
}

// Attendance decides two things together: the tile turns from amber to green, and the button that
// marks the parents as present disappears. Its room stays reserved, so the text edge does not jump
// when a call is completed.
CardSpec parentCallCard(const ParentCallModel& call)
{
    CardSpec c;
    const bool attended = State::parentCallAttended(call.status);
    c.icon = QStringLiteral("mail");
    c.iconColor = attended ? Theme::green : Theme::amber;
    c.title = call.studentName;
    c.titleSuffix = QStringLiteral("(") + call.className + QStringLiteral(")");
    const StatusPill pill = State::parentCallPill(call.status);
    c.pillText = pill.text;
    c.pillColor = toneColor(pill.tone);
    c.meta = QStringLiteral("No: ") + call.callNumber + QStringLiteral(" • Ditujukan: ") + call.parentName +
             QStringLiteral(" • Tgl: ") + call.callDate;
    c.body = call.reason;
    c.buttons.push_back({QStringLiteral("profile"), QStringLiteral("Profil"), QStringLiteral("person"),
                         Theme::purple, false});
    if (!attended)
        c.buttons.push_back({QStringLiteral("attended"), QStringLiteral("Tandai Orang Tua Hadir (Selesai)"),
                             QStringLiteral("how_to_reg"), Theme::green, true});
    c.reservedLabels = {QStringLiteral("Profil"), QStringLiteral("Tandai Orang Tua Hadir (Selesai)")};
    return c;
}

// The single button is on each visit card, so there are no reserved labels: textSpan() can take
// the text edge from the button itself.
CardSpec homeVisitCard(const HomeVisitModel& v)
{
    CardSpec c;
    c.icon = QStringLiteral("home");
    c.iconColor = Theme::teal;
    c.title = v.studentName;
    c.titleSuffix = QStringLiteral("(") + v.className + QStringLiteral(")");
    const StatusPill pill = State::homeVisitPill(v.status);
    c.pillText = pill.text;
    c.pillColor = toneColor(pill.tone);
    c.meta = QStringLiteral("Konselor: ") + v.counselor + QStringLiteral(" • Tanggal: ") + v.visitDate;
    c.body = v.findings;
    c.buttons.push_back({QStringLiteral("profile"), QStringLiteral("Profil"), QStringLiteral("person"),
                         Theme::purple, false});
    return c;
}

} // namespace

QColor toneColor(StatusTone tone)
{
    switch (tone) {
    case StatusTone::Green:
        return Theme::green;
    case StatusTone::Amber:
        return Theme::darkAmber;
    case StatusTone::Red:
        return Theme::red;
    case StatusTone::Blue:
        return Theme::blue;
    case StatusTone::Purple:
        return Theme::purple;
    case StatusTone::Teal:
        return Theme::teal;
    }
    // Reached by a tone that has no case above. The switch has no default, which lets a compiler
    // warn when an enumerator is not handled.
    return Theme::grey;
}

// ---------------------------------------------------------------------------------------------------------

InterventionCardDelegate::InterventionCardDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// Rebuilds the card from the model's state on each call and caches nothing, so paint and hit tests
// follow the current record. An index without a model, or one from another model class such as a
// proxy, gives an empty spec: no texts and no buttons. For appointments, parent calls and home
// visits, a row at or past the record count does the same.
CardSpec InterventionCardDelegate::spec(const QModelIndex& index)
{
    const auto* model = qobject_cast<const InterventionListModel*>(index.model());
    if (!model)
        return {};
    const State& s = model->state();
    const size_t row = size_t(index.row());
    switch (model->list()) {
    case State::Referrals:
        return referralCard(s.visibleReferral(index.row()));
    case State::Appointments:
        return row < s.recordCount(State::Appointments) ? appointmentCard(s.appointment(row)) : CardSpec{};
    case State::ParentCalls:
        return row < s.recordCount(State::ParentCalls) ? parentCallCard(s.parentCall(row)) : CardSpec{};
    case State::HomeVisits:
        return row < s.recordCount(State::HomeVisits) ? homeVisitCard(s.homeVisit(row)) : CardSpec{};
    }
    return {};
}

namespace {
// The label plus a 16 px icon, 8 px between icon and label, and 12 px of padding on either side.
// paint() insets the button by 12 and starts the label 24 px further in, so these numbers belong
// together. The metrics must be those of the 12 px bold button font, or labels would not fit.
int buttonWidth(const QFontMetrics& fm, const QString& label)
{
    return fm.horizontalAdvance(label) + 16 + 8 + 24;
}

// Left and right edge of the texts between the leading tile and the buttons.
std::pair<int, int> textSpan(const QRect& card, const std::vector<QRect>& buttons, const CardSpec& c,
                             const QFont& buttonFont)
{
    const int textLeft = card.left() + kPadding + kTile + 14; // 15 px right of the tile
    int textRight = buttons.empty() ? card.right() - kPadding : buttons.front().left() - 24;
    if (!c.reservedLabels.isEmpty()) {
        const QFontMetrics fm(buttonFont);
        int reserved = 0;
        for (const QString& label : c.reservedLabels)
            reserved += buttonWidth(fm, label) + 8;
        // The smaller edge wins. With label widths giving buttons of 80, 160 and 150 px, reserved
        // is 88 + 168 + 158 = 414 and the texts end 446 px left of the card's right edge. The
        // three buttons alone would allow 443, and without the middle one 276, so the reserved
        // edge holds in both cases.
        textRight = std::min(textRight, card.right() - kPadding - reserved - 16);
    }
    return {textLeft, textRight};
}

// Offsets from the card's top: the title starts at 14, and the body at 14 + 22 + 4 + 18 + 6 = 64.
// paint() reaches the same 64 by adding up y line by line.
constexpr int kTitleTop = kPadding - 2;
constexpr int kBodyTop = kTitleTop + 22 + 4 + kLine + 6;
} // namespace

// Tells helpEvent() where paint() puts the body and the reply, without painting. With the body at
// 64 and 36 px high, the reply starts at 106; the + 1 is there because QRect::bottom() is the last
// row inside the rectangle. Without a reply that rectangle stays null and contains no point.
InterventionCardDelegate::TextRects InterventionCardDelegate::textRects(const QRect& rowRect, const CardSpec& spec,
                                                                        const QFont& base)
{
    const QRect card = cardRect(rowRect);
    const auto [left, right] = textSpan(card, buttonRects(rowRect, spec, base), spec, pixelFont(base, 12, true));
    const int width = std::max(0, right - left);
    TextRects r;
    r.body = QRect(left, card.top() + kBodyTop, width, kBodyLines * kLine);
    if (!spec.reply.isEmpty())
        r.reply = QRect(left, r.body.bottom() + 1 + 6, width, kLine);
    return r;
}

// Body and reply with their line breaks, a blank line between them when both exist. An empty
// result means there is nothing to read, and both the tooltip and the dialog are then left out.
QString InterventionCardDelegate::fullText(const CardSpec& spec)
{
    QString text = spec.body.trimmed();
    if (!spec.reply.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + spec.reply.trimmed();
    return text;
}

// The result runs parallel to spec.buttons: rects[i] belongs to buttons[i], which paint(),
// buttonRect() and buttonAt() rely on. The font must be the view's own, since the label widths set
// the positions; a different one would shift the clickable areas away from the painted ones.
std::vector<QRect> InterventionCardDelegate::buttonRects(const QRect& rowRect, const CardSpec& spec,
                                                         const QFont& base)
{
    std::vector<QRect> rects(spec.buttons.size());
    const QRect card = cardRect(rowRect);
    const QFontMetrics fm(pixelFont(base, 12, true));
    int right = card.right() - kPadding;
    const int top = card.center().y() - kButtonHeight / 2;
    // Places the last button first, against the right padding, and works leftwards. With the right
    // limit at 583 and widths of 80 and 150, the last button spans 434 to 583 and the one before
    // it 347 to 426. The decrement inside the condition lets the unsigned index stop after 0 and
    // skips an empty list.
    for (size_t i = spec.buttons.size(); i-- > 0;) {
        const int width = buttonWidth(fm, spec.buttons[i].label);
        rects[i] = QRect(right - width + 1, top, width, kButtonHeight);
        right = rects[i].left() - 8;
    }
    return rects;
}

// The height does not depend on how long the texts are: 16 + 22 + 4 + 18 + 6 + 36 + 16 = 118 for
// the card, 128 with the gap. A reply adds 6 px of space and an 18 px line, which makes 152.
QSize InterventionCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Only appointments with a counselor reply are taller; the other lists need no record to size a row.
    int height = kPadding + 22 + 4 + kLine + 6 + kBodyLines * kLine + kPadding;
    const auto* model = qobject_cast<const InterventionListModel*>(index.model());
    if (model && model->list() == State::Appointments &&
        model->state().appointmentReplied(size_t(index.row())))
        height += 24;
    return {std::max(option.rect.width(), 200), height + kGap};
}

// Only stores what paint() compares against; the caller has to update the viewport. Row -1 matches
// no card and so clears the highlight.
void InterventionCardDelegate::setHover(int row, const QString& buttonId)
{
    _hoverRow = row;
    _hoverButton = buttonId;
}

// Works from top to bottom with y as the running line position, but draws the buttons before the
// texts, because their left edge limits the text width. The painter is shared with the other rows,
// hence the save and restore around the changes to pen, brush and font.
void InterventionCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const CardSpec c = spec(index);
    const QRect card = cardRect(option.rect);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);

    // Card.
    const bool hover = option.state & QStyle::State_MouseOver;
    // The selected card (one opened from elsewhere, or reached by the keyboard) has a purple frame.
    const bool selected = option.state & QStyle::State_Selected;
    p->setPen(selected ? QPen(Theme::purple, 2) : QPen(hover ? tint(Theme::purple, 70) : Theme::lightGrey, 1));
    p->setBrush(Qt::white);
    // The outline is centered on the path, so the rectangle shrinks by half the pen width, 1 px
    // for the 2 px frame and 0.5 for the thin one. The line then stays inside the card and is not
    // blurred across two pixels.
    p->drawRoundedRect(QRectF(card).adjusted(selected ? 1 : 0.5, selected ? 1 : 0.5, selected ? -1 : -0.5,
                                             selected ? -1 : -0.5),
                       10, 10);
    if (!selected && (option.state & QStyle::State_HasFocus)) {
        // The current card while the list has the keyboard (Ctrl+Return opens the student's profile).
        p->setPen(QPen(Theme::purple, 2));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 10, 10);
    }

    // Leading tile or avatar.
    const QRect tile(card.left() + kPadding, card.top() + kPadding, kTile, kTile);
    p->setPen(Qt::NoPen);
    p->setBrush(tint(c.iconColor, 30));
    if (c.roundAvatar)
        p->drawEllipse(tile);
    else
        p->drawRoundedRect(tile, 10, 10);
    // QRect::center() rounds down for an even size, which the extra pixel makes up for. In a 44 px
    // tile the center is 21 px in; minus 11 plus 1 puts the 22 px icon at 11, with 11 px left on
    // the other side.
    p->drawPixmap(tile.center() - QPoint(11, 11) + QPoint(1, 1), Icons::pixmap(c.icon, c.iconColor, 22));

    // Buttons at the right.
    const std::vector<QRect> buttons = buttonRects(option.rect, c, option.font);
    const QFont buttonFont = pixelFont(option.font, 12, true);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const CardButton& b = c.buttons[i];
        // Both parts have to match, since ids such as "profile" repeat from card to card.
        const bool hot = index.row() == _hoverRow && b.id == _hoverButton;
        const QColor fill =
            b.filled ? (hot ? b.color.darker(115) : b.color) : (hot ? tint(b.color, 24) : QColor(Qt::white));
        const QColor ink = b.filled ? QColor(Qt::white) : b.color;
        p->setPen(b.filled ? Qt::NoPen : QPen(b.color, 1));
        p->setBrush(fill);
        p->drawRoundedRect(QRectF(buttons[i]).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        const QRect inner = buttons[i].adjusted(12, 0, -12, 0);
        p->drawPixmap(QPoint(inner.left(), inner.center().y() - 8 + 1), Icons::pixmap(b.icon, ink, 16));
        p->setFont(buttonFont);
        p->setPen(ink);
        p->drawText(inner.adjusted(24, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, b.label);
    }

    // Texts between the tile and the buttons.
    const auto [textLeft, textRight] = textSpan(card, buttons, c, buttonFont);
    // Buttons keep their full width in a narrow window, so the texts are what shrinks, down to
    // nothing rather than to a negative width.
    const int textWidth = std::max(0, textRight - textLeft);
    int y = card.top() + kTitleTop;

    // Status pill at the right of the title line.
    const QFont pillFont = pixelFont(option.font, 11, true);
    p->setFont(pillFont);
    // The pill comes before the title because its left edge limits the title line. Its text may
    // take a third of the text width but at least 40 px: with 300 px it is cut at 100, with 90 px
    // at 40. Padding adds 20 px to that.
    const QString pillText =
        p->fontMetrics().elidedText(c.pillText, Qt::ElideRight, std::max(40, textWidth / 3));
    const int pillWidth = p->fontMetrics().horizontalAdvance(pillText) + 20;
    const QRect pill(textRight - pillWidth + 1, y + 1, pillWidth, 22);
    p->setPen(Qt::NoPen);
    p->setBrush(tint(c.pillColor, 30));
    p->drawRoundedRect(pill, 11, 11);
    p->setPen(c.pillColor);
    p->drawText(pill, Qt::AlignCenter, pillText);

    // Title, class and tag.
    int x = textLeft;
    const int titleRight = pill.left() - 12;
    p->setFont(pixelFont(option.font, 14, true));
    p->setPen(Theme::text);
    x += drawElided(*p, QRect(x, y, std::max(0, titleRight - x), 22), c.title);
    // The class, and below it the tag, are left out when the title has used up the line, instead
    // of being drawn as a bare ellipsis. They are still in the tag's and title's share of the
    // spoken description.
    if (!c.titleSuffix.isEmpty() && titleRight - x > 30) {
        p->setFont(pixelFont(option.font, 13));
        p->setPen(Theme::grey);
        x += 6;
        x += drawElided(*p, QRect(x, y, titleRight - x, 22), c.titleSuffix);
    }
    if (!c.tag.isEmpty() && titleRight - x > 40) {
        p->setFont(pixelFont(option.font, 10, true));
        // The 24 px cover the 8 px before the tag, its 12 px of padding and 4 px to spare, so the
        // tag ends before titleRight.
        const QString tag = p->fontMetrics().elidedText(c.tag, Qt::ElideRight, titleRight - x - 24);
        const QRect tagRect(x + 8, y + 3, p->fontMetrics().horizontalAdvance(tag) + 12, 18);
        p->setPen(Qt::NoPen);
        p->setBrush(tint(Theme::purple, 24));
        p->drawRoundedRect(tagRect, 4, 4);
        p->setPen(Theme::purple);
        p->drawText(tagRect, Qt::AlignCenter, tag);
    }
    y += 22 + 4;

    p->setFont(pixelFont(option.font, 12));
    p->setPen(Theme::grey);
    drawElided(*p, QRect(textLeft, y, textWidth, kLine), c.meta);
    y += kLine + 6;

    p->setFont(pixelFont(option.font, 13, false, c.bodyItalic));
    p->setPen(c.bodyItalic ? QColor(0x47, 0x55, 0x69) : Theme::text);
    drawWrapped(*p, QRect(textLeft, y, textWidth, kBodyLines * kLine), oneParagraph(c.body), kBodyLines);
    y += kBodyLines * kLine;

    if (!c.reply.isEmpty()) {
        y += 6;
        p->drawPixmap(QPoint(textLeft, y + 1), Icons::pixmap(QStringLiteral("reply"), Theme::purple, 16));
        p->setFont(pixelFont(option.font, 12, true));
        p->setPen(Theme::purple);
        drawElided(*p, QRect(textLeft + 22, y, std::max(0, textWidth - 22), kLine), oneParagraph(c.reply));
    }
    p->restore();
}

bool InterventionCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                         const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // The body and the reply show two lines and one line at most: their tooltip is the whole text.
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        const CardSpec c = spec(index);
        const TextRects r = textRects(option.rect, c, option.font);
        const QString text = fullText(c);
        if (!text.isEmpty() && (r.body.contains(event->pos()) || r.reply.contains(event->pos()))) {
            // The text is escaped so that markup characters in a record show up as typed, and
            // pre-wrap keeps its line breaks, which rich text would otherwise fold into spaces.
            QString tip = QStringLiteral("<p style=\"white-space: pre-wrap;\">") + text.toHtmlEscaped() +
                          QStringLiteral("</p><p><i>Klik dua kali kartu untuk membaca teks lengkap.</i></p>");
            QToolTip::showText(event->globalPos(), tip, view->viewport(), QRect(), 20000);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// ---------------------------------------------------------------------------------------------------------

CardListView::CardListView(InterventionListModel* model, QWidget* parent)
    : QListView(parent), _model(model), _delegate(new InterventionCardDelegate(this))
{
    setModel(model);
    setItemDelegate(_delegate);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    // One card at a time is selected: the one a profile or the keyboard opened; a click selects as well.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral(
        "QListView { background: transparent; border: none; }"
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 4px 2px 4px 0; }"
        "QScrollBar::handle:vertical { background: #CBD5E1; border-radius: 4px; min-height: 32px; }"
        "QScrollBar::handle:vertical:hover { background: #94A3B8; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    setSpacing(0);
    // The keyboard and a screen reader reach the painted buttons through the row menu; Enter shows the
    // card's whole text, as a double click does.
    RowActions::attach(this, {.actions =
                                  [](const QModelIndex& index) {
                                      QList<RowAction> actions;
                                      for (const CardButton& b : InterventionCardDelegate::spec(index).buttons)
                                          actions.append({b.id, b.label});
                                      return actions;
                                  },
                              .run = [this](const QModelIndex& index,
                                            const QString& id) { emit buttonClicked(index.row(), id); },
                              .activate = [this](const QModelIndex& index) { openFullText(index.row()); },
                              .describe = [](const QModelIndex& index) {
                                  const CardSpec c = InterventionCardDelegate::spec(index);
                                  QStringList parts{c.title + (c.titleSuffix.isEmpty() ? QString()
                                                                                       : QLatin1Char(' ') + c.titleSuffix)};
                                  for (const QString& part : {c.tag, c.pillText, c.meta, c.body, c.reply})
                                      if (!part.isEmpty())
                                          parts << part;
                                  return parts.join(QStringLiteral(", "));
                              }});
}

QRect CardListView::buttonRect(int row, const QString& buttonId) const
{
    const QModelIndex index = _model->index(row, 0);
    if (!index.isValid())
        return {};
    const CardSpec spec = InterventionCardDelegate::spec(index);
    const auto rects = InterventionCardDelegate::buttonRects(visualRect(index), spec, font());
    for (size_t i = 0; i < rects.size(); ++i)
        if (spec.buttons[i].id == buttonId)
            return rects[i];
    return {};
}

std::pair<int, QString> CardListView::buttonAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return {-1, {}};
    const CardSpec spec = InterventionCardDelegate::spec(index);
    const auto rects = InterventionCardDelegate::buttonRects(visualRect(index), spec, font());
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(pos))
            return {index.row(), spec.buttons[i].id};
    return {-1, {}};
}

void CardListView::mouseMoveEvent(QMouseEvent* event)
{
    const auto [row, id] = buttonAt(event->position().toPoint());
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    _delegate->setHover(row, id);
    viewport()->update();
    QListView::mouseMoveEvent(event);
}

void CardListView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const auto [row, id] = buttonAt(event->position().toPoint());
    if (row >= 0)
        emit buttonClicked(row, id);
}

void CardListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (index.isValid() && buttonAt(pos).first < 0)
        openFullText(index.row());
}

QDialog* CardListView::openFullText(int row)
{
    const QModelIndex index = _model->index(row, 0);
    if (!index.isValid())
        return nullptr;
    const CardSpec c = InterventionCardDelegate::spec(index);
    const QString text = InterventionCardDelegate::fullText(c);
    if (text.isEmpty())
        return nullptr;
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("cardFullTextDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    const QString title = c.titleSuffix.isEmpty() ? c.title : c.title + QLatin1Char(' ') + c.titleSuffix;
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(520);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(8);
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("cardFullTextTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
    auto* meta = new QLabel(c.meta, dialog);
    meta->setTextFormat(Qt::PlainText);
    meta->setWordWrap(true);
    meta->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(Theme::grey.name()));
    auto* body = new QPlainTextEdit(dialog);
    body->setObjectName(QStringLiteral("cardFullText"));
    body->setReadOnly(true);
    body->setPlainText(text);
    body->setMinimumHeight(180);
    body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the text wraps
    body->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #CBD5E1; border-radius: 6px;"
                                       " padding: 6px; background: white; font-size: 13px; }"));
    auto* close = new QPushButton(QStringLiteral("Tutup"), dialog);
    close->setObjectName(QStringLiteral("cardFullTextClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addWidget(heading);
    layout->addWidget(meta);
    layout->addWidget(body, 1);
    layout->addLayout(buttons);
    dialog->resize(560, 360);
    DialogKeys::setMainButton(dialog, close);
    DialogKeys::capHeight(dialog);
    dialog->open();
    return dialog;
}

void CardListView::leaveEvent(QEvent* event)
{
    _delegate->setHover(-1, {});
    viewport()->update();
    QListView::leaveEvent(event);
}

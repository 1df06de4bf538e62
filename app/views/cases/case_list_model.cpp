/*
 * Supplies and draws the rows of the case list. The model copies only the positions that the view
 * state shows; texts, selection and stale mark are looked up in that state each time they are
 * asked for, so sync() has to follow a change of the state's rows. The delegate paints a row from
 * the model and turns mouse releases into rowClicked and addSessionClicked, leaving the selection
 * to whoever receives them. Painting, clicks and tooltips all place the button through shownRect()
 * and addSessionButtonRect(), which keeps the drawn button and its hit area together.
 */
#include "case_list_model.h"

#include "widgets/row_actions.h"

#include "case_detail_pane.h"
#include "widgets/icons.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int kSide = 16;
constexpr int kAvatar = 40;
constexpr int kButton = 34;

// Icons are drawn from a font; the rows paint the same few many times.
QPixmap cachedIcon(const QString& name, const QColor& color, int size)
{
    // Name, colour and size together make the key, as each changes the picture. color.name()
    // leaves out the alpha value, so colours that differ only in alpha share one entry.
    const QString key = QStringLiteral("caseicon:%1:%2:%3").arg(name, color.name()).arg(size);
    QPixmap pm;
    // QPixmapCache may drop entries when it is full; a miss just draws the icon again.
    if (!QPixmapCache::find(key, &pm)) {
        pm = Icons::pixmap(name, color, size);
        QPixmapCache::insert(key, pm);
    }
    return pm;
}

QPixmap cachedAvatar(const QColor& color)
{
    // The size is not in the key because it is the constant kAvatar; avatars of several sizes
    // would need it there.
    const QString key = QStringLiteral("caseavatar:%1").arg(color.name());
    QPixmap pm;
    if (!QPixmapCache::find(key, &pm)) {
        pm = caseAvatar(color, kAvatar);
        QPixmapCache::insert(key, pm);
    }
    return pm;
}

QFont pixelFont(const QFont& base, int px, QFont::Weight weight = QFont::Normal, bool italic = false)
{
    // Sizes are in pixels because the rows place their lines at fixed pixel offsets, whatever size
    // the view's font has.
    QFont f(base);
    f.setPixelSize(px);
    f.setWeight(weight);
    f.setItalic(italic);
    return f;
}

QColor tint(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// Draws an icon and a text after it; gives the x where the pair ends.
int iconText(QPainter& p, int x, int y, int maxRight, const QString& icon, const QString& text)
{
    // With no room for the 13 px icon nothing is drawn and x comes back unchanged, so a following
    // call with the same maxRight draws nothing either.
    if (x + 14 >= maxRight)
        return x;
    p.drawPixmap(x, y + 1, cachedIcon(icon, Theme::grey, 13));
    x += 17;
    // The check above can pass with less than 17 px left: with x 100 and maxRight 115, 114 < 115
    // lets the icon through, x becomes 117 and the room is -2, which max() turns into 0.
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, maxRight - x));
    p.drawText(QRect(x, y, maxRight - x, 16), Qt::AlignLeft | Qt::AlignVCenter, shown);
    return x + p.fontMetrics().horizontalAdvance(shown) + 16;
}

// The part of a row the list paints and the user clicks. The list's items keep the width they were laid
// out with (wider, when the detail pane has narrowed the list since), while the list paints them no wider
// than its viewport: the horizontal scroll bar is off, so its contents are the viewport.
QRect shownRect(const QStyleOptionViewItem& option)
{
    QRect r = option.rect;
    // An item laid out 800 px wide at x 0 in a viewport of 500 px gives 500. An option without an
    // item view keeps its own rectangle.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        r.setWidth(std::min(r.width(), view->viewport()->width() - r.left()));
    return r;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

CasesListModel::CasesListModel(const RibbonCasesViewState& state, QObject* parent)
    : QAbstractListModel(parent), _state(state)
{
}

bool CasesListModel::sync(quint64 generation)
{
    // Both have to match: a new generation can bring other contents at the same positions, and the
    // visible positions can differ within one generation.
    if (generation == _generation && _rows == _state.visibleRows())
        return false;
    // The reset makes the view drop its current index along with the old rows;
    // RibbonCasesView::render() sets it again for the chosen case.
    beginResetModel();
    _rows = _state.visibleRows();
    _generation = generation;
    endResetModel();
    return true;
}

std::optional<CounselingCaseModel> CasesListModel::caseAt(int row) const
{
    if (row < 0 || size_t(row) >= _rows.size())
        return std::nullopt;
    // Two steps: the list row gives a position, the position gives the case. With _rows {4, 0, 7},
    // row 1 reads the case at position 0.
    return _state.caseAt(_rows[size_t(row)]);
}

bool CasesListModel::isSelected(int row) const
{
    return row >= 0 && size_t(row) < _rows.size() && _state.isSelectedAt(_rows[size_t(row)]);
}

int CasesListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invalid root index has children.
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant CasesListModel::data(const QModelIndex& index, int role) const
{
    // Views ask for many other roles (font, colours, size); those get an empty answer before a
    // case is looked up.
    if (!index.isValid() ||
        (role != Qt::DisplayRole && role != StaleMarkRole && role != Qt::AccessibleTextRole))
        return {};
    const auto c = caseAt(index.row());
    if (!c)
        return {};
    if (role == Qt::DisplayRole)
        return c->studentName + QStringLiteral(" — ") + c->caseTitle;
    // caseAt() has returned a case, so the row is known to lie inside _rows and may index it here.
    const QString mark = role == StaleMarkRole || role == Qt::AccessibleTextRole
                             ? _state.staleMarkAt(_rows[size_t(index.row())])
                             : QString();
    if (role == StaleMarkRole)
        return mark;
    if (role == Qt::AccessibleTextRole)
        return c->studentName + QStringLiteral(" — ") + c->caseTitle +
               (mark.isEmpty() ? QString() : QStringLiteral(" — ") + mark);
    return {};
}

// ---------------------------------------------------------------------------------------------------------

QRect CaseRowDelegate::addSessionButtonRect(const QRect& row)
{
    // QRect::right() is the last pixel inside, hence the + 1. A row 500 px wide at x 0 has right()
    // 499, so the button starts at 450, ends at 483 and leaves 16 px free. In a height of 104 it
    // sits 35 px from the top.
    return {row.right() - kSide - kButton + 1, row.top() + (row.height() - kButton) / 2, kButton, kButton};
}

QSize CaseRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height is the same for every row, which the list's setUniformItemSizes(true) depends on.
    return {std::max(option.rect.width(), 300), kRowHeight};
}

void CaseRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: the delegate has to sit directly on a CasesListModel, and a proxy
    // model in between would break it.
    const auto* model = static_cast<const CasesListModel*>(index.model());
    const auto c = model->caseAt(index.row());
    if (!c)
        return;
    const QRect r = shownRect(option);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const bool selected = model->isSelected(index.row());
    if (selected)
        p->fillRect(r, QColor(0xF3, 0xE8, 0xFF));
    else if (option.state & QStyle::State_MouseOver)
        p->fillRect(r, QColor(0xFA, 0xF5, 0xFF));
    if (selected)
        p->fillRect(QRect(r.left(), r.top(), 3, r.height()), Theme::purple);
    p->setPen(Theme::lightGrey);
    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());

    const QColor categoryColor = toneColor(CaseRules::categoryTone(c->category));
    p->drawPixmap(r.left() + kSide, r.top() + 14, cachedAvatar(categoryColor));

    // "Tambah Sesi Konseling" at the end of the row.
    const QRect button = addSessionButtonRect(r);
    // The mouse-over state holds for the whole row, so the cursor's own position decides whether
    // the button is lit.
    const bool overButton = (option.state & QStyle::State_MouseOver) && option.widget &&
                            button.contains(option.widget->mapFromGlobal(QCursor::pos()));
    p->setPen(Qt::NoPen);
    p->setBrush(overButton ? QColor(0xE9, 0xD5, 0xFF) : QColor(0xF3, 0xE8, 0xFF));
    p->drawRoundedRect(button, 8, 8);
    // The centre of a 34 px button is its pixel 16, so 16 - 9 + 1 puts the 18 px icon at 8 and
    // leaves 8 px on both sides.
    p->drawPixmap(button.center().x() - 9 + 1, button.center().y() - 9 + 1,
                  cachedIcon(QStringLiteral("add_comment"), Theme::purple, 18));

    const int left = r.left() + kSide + kAvatar + 14;
    const int right = button.left() - 14;

    // First line: name, class tag, and the status badge at the right end.
    const CaseRules::Badge badge = CaseRules::statusBadge(c->status);
    const QColor badgeColor = toneColor(badge.tone);
    const QFont badgeFont = pixelFont(option.font, 10, QFont::Bold);
    const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(badge.text) + 16;
    const QRect badgeRect(right - badgeWidth, r.top() + 12, badgeWidth, 20);
    p->setBrush(tint(badgeColor, 30));
    p->drawRoundedRect(badgeRect, 10, 10);
    p->setFont(badgeFont);
    p->setPen(badgeColor);
    p->drawText(badgeRect, Qt::AlignCenter, badge.text);

    const QFont tagFont = pixelFont(option.font, 10, QFont::DemiBold);
    const QFontMetrics tagMetrics(tagFont);
    const QString tagText = tagMetrics.elidedText(c->studentClass, Qt::ElideRight, 80);
    const int tagWidth = tagMetrics.horizontalAdvance(tagText) + 12;
    const QFont nameFont = pixelFont(option.font, 14, QFont::Bold);
    const QFontMetrics nameMetrics(nameFont);
    // Badge and tag are measured first and the name gets what is left. In a row 500 px wide, left
    // is 70 and right 436; a badge of 60 starts at 376, and with a tag of 40 the name has 376 - 10
    // - 40 - 8 - 70 = 248 px.
    const int nameRoom = std::max(0, badgeRect.left() - 10 - tagWidth - 8 - left);
    const QString name = nameMetrics.elidedText(c->studentName, Qt::ElideRight, nameRoom);
    p->setFont(nameFont);
    p->setPen(Theme::text);
    p->drawText(QRect(left, r.top() + 12, nameRoom, 20), Qt::AlignLeft | Qt::AlignVCenter, name);
    const QRect tag(left + nameMetrics.horizontalAdvance(name) + 8, r.top() + 14, tagWidth, 16);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0xF1, 0xF5, 0xF9));
    p->drawRoundedRect(tag, 4, 4);
    p->setFont(tagFont);
    p->setPen(Theme::grey);
    p->drawText(tag, Qt::AlignCenter, tagText);

    // Second and third lines: title, then the description on one line.
    const int width = right - left;
    p->setFont(pixelFont(option.font, 13, QFont::DemiBold));
    p->setPen(Theme::text);
    p->drawText(QRect(left, r.top() + 35, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(c->caseTitle, Qt::ElideRight, width));
    p->setFont(pixelFont(option.font, 12));
    p->setPen(Theme::grey);
    QString description = c->caseDescription;
    description.replace(QLatin1Char('\n'), QLatin1Char(' '));
    p->drawText(QRect(left, r.top() + 55, width, 17), Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(description, Qt::ElideRight, width));

    // Fourth line: date, sessions, counselor; at its end, in red, how long an active case has gone
    // without a session when that is too long.
    const int y = r.top() + 78;
    // The stale mark, if there is one, moves this limit to the left so that the icons and texts
    // stop before it.
    int lineRight = right;
    const QString mark = index.data(CasesListModel::StaleMarkRole).toString();
    if (!mark.isEmpty()) {
        const QFont markFont = pixelFont(option.font, 11, QFont::Bold);
        const int markWidth = QFontMetrics(markFont).horizontalAdvance(mark) + 14;
        const QRect markRect(right - markWidth, y - 1, markWidth, 18);
        p->setPen(Qt::NoPen);
        p->setBrush(tint(Theme::red, 26));
        p->drawRoundedRect(markRect, 9, 9);
        p->setFont(markFont);
        p->setPen(Theme::red);
        p->drawText(markRect, Qt::AlignCenter, mark);
        lineRight = markRect.left() - 8;
    }
    p->setFont(pixelFont(option.font, 11));
    p->setPen(Theme::grey);
    // Each pair starts where the one before ended, so in a narrow row the counselor is the first
    // to be cut or left out.
    int x = iconText(*p, left, y, lineRight, QStringLiteral("calendar_today"), c->caseDate);
    x = iconText(*p, x, y, lineRight, QStringLiteral("record_voice_over"),
                 QString::number(c->sessionsCount) + QStringLiteral(" Sesi Layanan"));
    iconText(*p, x, y, lineRight, QStringLiteral("badge"), c->counselorName);
    p->restore();
    RowActions::paintFocusFrame(p, option, r.adjusted(2, 2, -2, -2), 6);
}

bool CaseRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A double click is press, release, double click, release: the second release must not undo the
        // selection the first one made.
        _afterDoubleClick = true;
        return true;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    // Tested before the double-click flag, so a release on the button always counts. It clears the
    // flag too, which would otherwise swallow the next click on a row.
    if (addSessionButtonRect(shownRect(option)).contains(mouse->position().toPoint())) {
        _afterDoubleClick = false;
        emit addSessionClicked(index.row());
        return true;
    }
    if (_afterDoubleClick) {
        _afterDoubleClick = false;
        return true;
    }
    emit rowClicked(index.row());
    return true;
}

bool CaseRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip && addSessionButtonRect(shownRect(option)).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Tambah Sesi Konseling"), view);
        return true;
    }
    // Takes down the button's tip once the mouse rests on another part of the row.
    QToolTip::hideText();
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

/*
 * Paints the rows of the student list and the schedule list by hand and makes the painted student
 * buttons work like real ones. The view hands each paint call a rectangle and an index; the
 * delegate fetches the row from the list model and places badges, text and icons at fixed pixel
 * offsets, shortening text that does not fit. buttonRect is the one source of button geometry:
 * painting, hover tracking and click handling go through it, so what is drawn and what reacts
 * cannot drift apart. Mouse moves reach eventFilter, which stores the hovered button for the next
 * paint; clicks reach editorEvent, which reports them to the stored callback. Hover needs attach
 * to be called first, clicks need setOnAction.
 */
#include "school_data_delegates.h"

#include "ribbon_school_data_view_state.h"
#include "widgets/icons.h"

#include <QAbstractItemView>
#include <QHash>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The text lines sit at fixed distances from the row's top, so a height cannot shrink alone: the
// second line of a student row is centred at 46 and reaches down to about 55 of 66 pixels.
constexpr int kStudentRowHeight = 66;
constexpr int kScheduleRowHeight = 64;
constexpr int kSide = 16;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 8;

const QColor kRule{0xF1, 0xF5, 0xF9};
const QColor kHover{0xFA, 0xF5, 0xFF};

struct ButtonLook {
    const char* text;
    QColor color;
};

// The table is indexed by the enum's value, so its entries must stay in the order of Action, and a
// new action needs an entry here as well as a higher kActionCount. The texts are read as Latin-1.
const ButtonLook& lookOf(StudentRowDelegate::Action a)
{
    static const ButtonLook looks[StudentRowDelegate::kActionCount] = {
        {"Kasus BK", Theme::purple}, {"+ Poin", Theme::red}, {"Panggil Ortu", Theme::darkAmber}};
    return looks[int(a)];
}

// Replaces the alpha (0 to 255) instead of scaling it, so one base colour gives the pale fill, the
// border and the full-strength text.
QColor tint(const QColor& c, int alpha)
{
    return QColor(c.red(), c.green(), c.blue(), alpha);
}

// Sizes are in pixels because the row layout is too; the family still comes from the base font.
QFont sized(const QFont& base, int pixels, bool bold)
{
    QFont f = base;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A rounded badge with its text; gives the badge's rectangle.
QRect drawBadge(QPainter& p, int x, int centerY, const QString& text, const QColor& color, const QFont& font,
                int maxWidth = 10000)
{
    // The 14 pixels are 7 of padding on either side of the text, so a maxWidth of 140 leaves 126
    // for it. Callers that reserve room in advance add the same 14 and must change with it.
    p.setFont(font);
    const QFontMetrics fm(font);
    const QString shown = fm.elidedText(text, Qt::ElideRight, qMax(0, maxWidth - 14));
    const QRect r(x, centerY - 10, fm.horizontalAdvance(shown) + 14, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(tint(color, 30));
    p.drawRoundedRect(r, 10, 10);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, shown);
    return r;
}

// Runs before the rest of the row, since the hover fill covers the whole rectangle. It leaves its
// pen set on the painter.
void drawRowBackground(QPainter& p, const QStyleOptionViewItem& option)
{
    if (option.state & QStyle::State_MouseOver)
        p.fillRect(option.rect, kHover);
    p.setPen(kRule);
    p.drawLine(option.rect.bottomLeft() + QPoint(kSide, 0), option.rect.bottomRight() - QPoint(kSide, 0));
    if (option.state & QStyle::State_HasFocus) {
        // The current row while the list has the keyboard.
        p.fillRect(QRect(option.rect.left(), option.rect.top(), 3, option.rect.height()), Theme::purple);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

const QPixmap& SchoolDataIcons::pixmap(const QString& name, const QColor& color, int pixelSize)
{
    // The cache keeps an entry for each distinct name, colour (alpha included) and size until the
    // program ends, which suits a small fixed set of icons. The returned reference points into the
    // hash, and a later insertion may move its entries, so draw with it at once rather than hold
    // it across another call.
    static QHash<QString, QPixmap> cache;
    const QString key = name + QLatin1Char('/') + QString::number(color.rgba(), 16) + QLatin1Char('/') +
                        QString::number(pixelSize);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, Icons::pixmap(name, color, pixelSize));
    return *it;
}

StudentRowDelegate::StudentRowDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    // Fixed here rather than taken from the style option, because hit testing has no option at
    // hand and must measure the same button widths as painting.
    _buttonFont = sized(QApplication::font(), 11, true);
}

QSize StudentRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {600, kStudentRowHeight};
}

QString StudentRowDelegate::actionText(Action action)
{
    return QString::fromLatin1(lookOf(action).text);
}

// Walks from the rightmost button to the left until it reaches the wanted one, as each position
// depends on the widths to its right. QRect::right() is the last pixel inside, hence the +1 and
// -1: with a row ending at 799 the last button ends at 783; if it is 90 wide it starts at 694, and
// the next one ends at 685, leaving 8 free pixels.
QRect StudentRowDelegate::buttonRect(const QRect& rowRect, Action action) const
{
    const QFontMetrics fm(_buttonFont);
    int right = rowRect.right() - kSide;
    for (int i = kActionCount - 1; i >= 0; --i) {
        const int width = fm.horizontalAdvance(QString::fromLatin1(lookOf(Action(i)).text)) + 24;
        const QRect r(right - width + 1, rowRect.center().y() - kButtonHeight / 2, width, kButtonHeight);
        if (i == int(action))
            return r;
        right = r.left() - kButtonGap - 1;
    }
    return {};
}

// The buttons do not overlap, so the first hit is the only one; the gaps between them count as no
// button.
std::optional<StudentRowDelegate::Action> StudentRowDelegate::actionAt(const QRect& rowRect, const QPoint& pos) const
{
    for (int i = 0; i < kActionCount; ++i)
        if (buttonRect(rowRect, Action(i)).contains(pos))
            return Action(i);
    return std::nullopt;
}

void StudentRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The view must use the list model directly: with a proxy model in between the cast gives null
    // and the row stays blank.
    const auto* model = qobject_cast<const SchoolStudentListModel*>(index.model());
    const auto row = model ? model->row(index.row()) : std::nullopt;
    if (!row)
        return;
    const QRect rect = option.rect;
    // The helpers below change pen, brush and font without putting them back; save and restore
    // keep that from leaking into the next row. The early return stands before save, so the two
    // stay paired.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    drawRowBackground(*p, option);

    // Face symbol: pink for girls, blue for everyone else.
    const QColor face = row->female() ? Theme::pink : Theme::blue;
    const QRect avatar(rect.left() + kSide, rect.center().y() - 20, 40, 40);
    p->setPen(Qt::NoPen);
    p->setBrush(tint(face, 28));
    p->drawEllipse(avatar);
    p->drawPixmap(avatar.center() - QPoint(11, 11), SchoolDataIcons::pixmap(QStringLiteral("face"), face, 22));

    // Buttons at the right end.
    const QRect first = buttonRect(rect, Action::NewCase);
    for (int i = 0; i < kActionCount; ++i) {
        const ButtonLook& look = lookOf(Action(i));
        // Moving the edges in by half a pixel puts the one-pixel border on pixel centres, which
        // keeps it sharp under antialiasing.
        const QRectF b = QRectF(buttonRect(rect, Action(i))).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool hover = _hoverRow == index.row() && _hoverAction == Action(i);
        p->setPen(QPen(tint(look.color, hover ? 160 : 90), 1));
        p->setBrush(hover ? tint(look.color, 40) : QColor(Qt::white));
        p->drawRoundedRect(b, 6, 6);
        p->setFont(_buttonFont);
        p->setPen(look.color);
        p->drawText(b, Qt::AlignCenter, QString::fromLatin1(look.text));
    }

    // Name, class badge and gender badge on the first line.
    const int textLeft = avatar.right() + 14;
    const int textRight = first.left() - 16;
    const QFont badgeFont = sized(option.font, 11, true);
    const QString genderText = row->female() ? QStringLiteral("Perempuan") : QStringLiteral("Laki-laki");
    const QFontMetrics badgeMetrics(badgeFont);
    const int genderWidth = badgeMetrics.horizontalAdvance(genderText) + 14;
    const int classWidth = qMin(badgeMetrics.horizontalAdvance(row->className) + 14, 140);
    const QFont nameFont = sized(option.font, 14, true);
    const QFontMetrics nameMetrics(nameFont);
    const int lineOne = rect.top() + 22;
    // The badges are measured first and the name takes what is left; the 16 is the 10 pixels
    // before the class badge plus the 6 between the badges. With text from 69 to 500, a class
    // badge of 60 and a gender badge of 80, the name gets 275: the badges then start at 354 and
    // 420, and the second ends at 499.
    const int nameRoom = qMax(40, textRight - textLeft - classWidth - genderWidth - 16);
    const QString name = nameMetrics.elidedText(row->name, Qt::ElideRight, nameRoom);
    p->setFont(nameFont);
    p->setPen(Theme::text);
    const int nameWidth = nameMetrics.horizontalAdvance(name);
    p->drawText(QRect(textLeft, lineOne - 11, nameWidth + 2, 22), Qt::AlignLeft | Qt::AlignVCenter, name);
    const QRect classBadge = drawBadge(*p, textLeft + nameWidth + 10, lineOne, row->className, Theme::purple, badgeFont, 140);
    drawBadge(*p, classBadge.right() + 7, lineOne, genderText, face, badgeFont);

    // Numbers and the parents' phone on the second line.
    const int lineTwo = rect.top() + 46;
    const QFont small = sized(option.font, 12, false);
    const QFontMetrics smallMetrics(small);
    p->setFont(small);
    p->setPen(Theme::grey);
    const QString ids = QStringLiteral("NIS: ") + row->nis + QStringLiteral("  •  NISN: ") + row->nisn;
    const QString idsShown = smallMetrics.elidedText(ids, Qt::ElideRight, textRight - textLeft);
    p->drawText(QRect(textLeft, lineTwo - 9, textRight - textLeft, 18), Qt::AlignLeft | Qt::AlignVCenter, idsShown);
    const int phoneLeft = textLeft + smallMetrics.horizontalAdvance(idsShown) + 16;
    // The phone gives way first: it appears only when the numbers were not shortened and more than
    // 40 pixels remain for icon and text.
    if (!row->phone.isEmpty() && idsShown == ids && phoneLeft + 40 < textRight) {
        p->drawPixmap(phoneLeft, lineTwo - 7, SchoolDataIcons::pixmap(QStringLiteral("phone"), Theme::green, 14));
        const QString phone = smallMetrics.elidedText(QStringLiteral("HP Ortu: ") + row->phone, Qt::ElideRight,
                                                      textRight - phoneLeft - 18);
        p->drawText(QRect(phoneLeft + 18, lineTwo - 9, textRight - phoneLeft - 18, 18), Qt::AlignLeft | Qt::AlignVCenter,
                    phone);
    }
    p->restore();
}

// Mouse events go to the viewport, so the filter sits there, and tracking makes moves arrive with
// no button held. Only one view is followed at a time; a second call replaces the first.
void StudentRowDelegate::attach(QAbstractItemView* view)
{
    _view = view;
    _viewport = view->viewport();
    view->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
}

bool StudentRowDelegate::eventFilter(QObject* watched, QEvent* event)
{
    const bool tracked = event->type() == QEvent::MouseMove || event->type() == QEvent::Leave;
    if (tracked && _viewport && watched == _viewport.data() && _view) {
        // A Leave event, or a move off the buttons, keeps these empty values and so clears the
        // hover.
        int row = -1;
        std::optional<Action> action;
        if (event->type() == QEvent::MouseMove) {
            const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
            const QModelIndex index = _view->indexAt(pos);
            if (index.isValid()) {
                action = actionAt(_view->visualRect(index), pos);
                row = action ? index.row() : -1;
            }
        }
        // Repaints only when the hovered button changes, not on every move. Updating the whole
        // viewport covers both the row that loses the tint and the one that gains it.
        if (row != _hoverRow || action != _hoverAction) {
            _hoverRow = row;
            _hoverAction = action;
            _view->viewport()->setCursor(action ? Qt::PointingHandCursor : Qt::ArrowCursor);
            _view->viewport()->update();
        }
        // The event is only observed; the view still needs it for its own row hover.
        return false;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

bool StudentRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    const auto type = event->type();
    // This test must come before the cast below, which is valid only for mouse events.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto action = actionAt(option.rect, mouse->position().toPoint());
    if (!action || mouse->button() != Qt::LeftButton)
        return false;
    // The action runs on release; a left press or double-click on a button is merely consumed, so
    // the view does not take it as a start of editing. The row passed on is the place in the
    // filtered list.
    if (type == QEvent::MouseButtonRelease && _onAction)
        _onAction(index.row(), *action);
    return true;
}

// ---------------------------------------------------------------------------------------------------------

QSize ScheduleRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {600, kScheduleRowHeight};
}

void ScheduleRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const SchoolScheduleListModel*>(index.model());
    // The pointer leads into the rows held by the view state, so it is used within this call and
    // not kept.
    const SchoolData::ScheduleRow* row = model ? model->row(index.row()) : nullptr;
    if (!row)
        return;
    const QRect rect = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    drawRowBackground(*p, option);

    // Day and hours in a box.
    const QRect box(rect.left() + kSide, rect.center().y() - 23, 104, 46);
    p->setPen(Qt::NoPen);
    p->setBrush(tint(Theme::purple, 20));
    p->drawRoundedRect(box, 8, 8);
    const QFont dayFont = sized(option.font, 13, true);
    p->setFont(dayFont);
    p->setPen(Theme::purple);
    p->drawText(QRect(box.left() + 4, box.top() + 4, box.width() - 8, 20), Qt::AlignCenter,
                QFontMetrics(dayFont).elidedText(row->dayName, Qt::ElideRight, box.width() - 8));
    const QFont timeFont = sized(option.font, 11, false);
    p->setFont(timeFont);
    p->setPen(Theme::grey);
    p->drawText(QRect(box.left() + 4, box.top() + 23, box.width() - 8, 18), Qt::AlignCenter,
                QFontMetrics(timeFont).elidedText(row->time, Qt::ElideRight, box.width() - 8));

    // Type badge at the right end.
    const QFont badgeFont = sized(option.font, 11, true);
    const QString type = row->ceremony ? QStringLiteral("Upacara / Apel") : QStringLiteral("Jam Pelajaran");
    const QColor typeColor = row->ceremony ? Theme::blue : Theme::purple;
    // Same width as drawBadge will compute, needed beforehand to align the badge to the right
    // margin: in a row ending at 799, a badge 100 wide starts at 684 and ends at 783.
    const int typeWidth = QFontMetrics(badgeFont).horizontalAdvance(type) + 14;
    drawBadge(*p, rect.right() - kSide - typeWidth + 1, rect.center().y(), type, typeColor, badgeFont);

    // Subject with its class and notes badges, then the teacher.
    const int textLeft = box.right() + 16;
    const int textRight = rect.right() - kSide - typeWidth - 20;
    const int lineOne = rect.top() + 21;
    const QFont subjectFont = sized(option.font, 14, true);
    const QFontMetrics subjectMetrics(subjectFont);
    const QString classText = QStringLiteral("Kelas ") + row->className;
    const QFontMetrics badgeMetrics(badgeFont);
    const int classWidth = qMin(badgeMetrics.horizontalAdvance(classText) + 14, 140);
    const int room = textRight - textLeft;
    // The 60 pixels held back cover the gaps and a short notes badge: when the subject fills its
    // whole share, notesRoom below still comes to 44, just above its limit of 40.
    const QString subject = subjectMetrics.elidedText(row->subject, Qt::ElideRight, qMax(40, room - classWidth - 60));
    p->setFont(subjectFont);
    p->setPen(row->ceremony ? Theme::blue : Theme::text);
    const int subjectWidth = subjectMetrics.horizontalAdvance(subject);
    p->drawText(QRect(textLeft, lineOne - 11, subjectWidth + 2, 22), Qt::AlignLeft | Qt::AlignVCenter, subject);
    const QRect classBadge = drawBadge(*p, textLeft + subjectWidth + 10, lineOne, classText, Theme::darkAmber, badgeFont, 140);
    const int notesRoom = textRight - classBadge.right() - 7;
    if (!row->notes.isEmpty() && notesRoom > 40)
        drawBadge(*p, classBadge.right() + 7, lineOne, row->notes, Theme::grey, sized(option.font, 11, false), notesRoom);

    const int lineTwo = rect.top() + 45;
    p->drawPixmap(textLeft, lineTwo - 7, SchoolDataIcons::pixmap(QStringLiteral("person"), Theme::grey, 14));
    const QFont small = sized(option.font, 12, false);
    p->setFont(small);
    p->setPen(Theme::grey);
    // The teacher line has no badges beside it and may use the full room, less 18 for the icon and
    // its gap.
    p->drawText(QRect(textLeft + 18, lineTwo - 9, room - 18, 18), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(small).elidedText(QStringLiteral("Guru Pengajar: ") + row->teacher, Qt::ElideRight, room - 18));
    p->restore();
}

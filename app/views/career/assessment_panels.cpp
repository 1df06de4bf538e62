/*
 * Paints and runs the pages of the assessment dialog: questionnaire rows with a live score card,
 * and a form for results typed in by hand. A click on a chip makes AnswerRow emit chosen();
 * QuestionnairePanel stores the value in _answers, hands the answers to the rows and to
 * LiveScorePanel through redraw(), and then announces the new recommendation. Rows do not change
 * their own value, so _answers stays the one source. Size, painting and hit testing of a row share
 * the same geometry helpers, so a click lands on the chip that is drawn there. QuickInputPanel
 * stands apart and keeps its slider values in two members.
 */
#include "assessment_panels.h"

#include "widgets/icons.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

using namespace AssessmentScoring;

// The switch has no default label, so a compiler that checks enum switches can point out a newly
// added TagColor. A value outside the listed ones falls through to grey.
QColor CareerColors::of(TagColor color)
{
    switch (color) {
    case TagColor::Blue: return QColor(0x25, 0x63, 0xEB);
    case TagColor::Teal: return QColor(0x0D, 0x94, 0x88);
    case TagColor::Orange: return QColor(0xEA, 0x58, 0x0C);
    case TagColor::Red: return QColor(0xDC, 0x26, 0x26);
    case TagColor::Purple: return QColor(0x93, 0x33, 0xEA);
    case TagColor::Green: return QColor(0x16, 0xA3, 0x4A);
    case TagColor::BlueGrey: return QColor(0x60, 0x7D, 0x8B);
    }
    return Theme::grey;
}

namespace {

// Pixel measures shared by the code that computes a row's height and the code that paints it. Text
// must be measured at the size it is drawn with, or lines wrap differently from the space reserved
// for them.
constexpr int kPadTop = 9;
constexpr int kPadBottom = 9;
constexpr int kChipHeight = 24;
constexpr int kChipGap = 5;
constexpr int kTextPx = 12;
constexpr int kChipPx = 10;

// Works on its own copy of the font, so the widget's font stays as it is. Bold and italic are set
// in both directions: a bold base font comes out regular unless bold is asked for.
QFont sized(QFont f, int px, bool bold = false, bool italic = false)
{
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QColor faded(const QColor& c, int alpha)
{
    return QColor(c.red(), c.green(), c.blue(), alpha);
}

// Chips are measured in the bold face of the chosen chip, so the chosen answer fits its pill and choosing
// never moves the chips.
QFontMetrics chipMetrics(const QFont& base)
{
    return QFontMetrics(sized(base, kChipPx, true));
}

// The chips flow left to right and wrap when the row is narrow.
QList<QRect> layoutChips(const QFontMetrics& fm, const QStringList& chips, int left, int top, int width)
{
    QList<QRect> out;
    int x = left;
    int y = top;
    for (const auto& c : chips) {
        const int w = fm.horizontalAdvance(c) + 14;
        if (x > left && x + w > left + width) {
            x = left;
            y += kChipHeight + kChipGap;
        }
        out.append(QRect(x, y, w, kChipHeight));
        x += w + kChipGap;
    }
    return out;
}

// The text wrapped into at most `lines` lines of `width`, cut at a word with an ellipsis when longer.
QString elideLines(const QFontMetrics& fm, const QString& text, int width, int lines)
{
    // The wrapped height is measured in a box tall enough not to limit it and compared with the
    // height of the allowed lines, with one pixel to spare for rounding.
    const auto fits = [&](const QString& t) {
        return fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, t).height() <= fm.lineSpacing() * lines + 1;
    };
    if (fits(text))
        return text;
    QString cut = text;
    // "satu dua tiga" is tried as "satu dua…", then "satu…", and then letter by letter as "sat…".
    // A space at position 0 is not used as a cut, since that would drop all the text at once. Each
    // round removes at least one character, so the loop ends.
    while (!cut.isEmpty()) {
        const int space = cut.lastIndexOf(QLatin1Char(' '));
        cut = space > 0 ? cut.left(space) : cut.chopped(1);
        if (fits(cut + QChar(0x2026)))
            return cut + QChar(0x2026);
    }
    // Reached when not even the ellipsis alone fits.
    return QString();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

AnswerRow::AnswerRow(const QString& tag, const QColor& tagColor, bool roundBadge, const QString& text,
                     const QStringList& scale, QWidget* parent)
    : QWidget(parent), _tag(tag), _tagColor(tagColor), _roundBadge(roundBadge), _text(text)
{
    // One label for each answer value in ascending order, so chip i stands for the value i +
    // kMinAnswer. Painting and hit testing both rely on this.
    for (int v = kMinAnswer; v <= kMaxAnswer; ++v)
        _chips.append(chipText(scale, v));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without this flag a layout would not ask heightForWidth(), and rows whose text or chips wrap
    // would get the wrong height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Move events must arrive without a pressed button, otherwise the hover colour and the hand
    // cursor would not follow the mouse.
    setMouseTracking(true);
}

// redraw() calls this on all rows after each answer; the comparison keeps unchanged rows from
// repainting.
void AnswerRow::setValue(int value)
{
    if (value == _value)
        return;
    _value = value;
    update();
}

// The round badge has a fixed width of 20. Otherwise the width is that of the tag in the same 10
// pixel bold font paintEvent() uses, plus 7 pixels on each side.
int AnswerRow::tagWidth() const
{
    if (_roundBadge)
        return 20;
    return QFontMetrics(sized(font(), 10, true)).horizontalAdvance(_tag) + 14;
}

QRect AnswerRow::textRect(int width) const
{
    const int left = 4 + tagWidth() + 8;
    // A row 420 wide with a round badge gives left = 4 + 20 + 8 = 32 and a text width of 420 - 32
    // - 4 = 384. The minimum of 40 keeps the wrapping usable when a layout asks about very small
    // widths.
    const int w = qMax(40, width - left - 4);
    // Layouts ask for the height many times at the same width; wrapping the text is the costly part.
    if (w != _wrapWidth) {
        const QFontMetrics fm(sized(font(), kTextPx));
        _wrapWidth = w;
        _wrapHeight = fm.boundingRect(QRect(0, 0, w, 10000), Qt::TextWordWrap, _text).height();
    }
    // At least 20 high, so that a single line of text still leaves room for the badge beside it.
    return QRect(left, kPadTop, w, qMax(20, _wrapHeight));
}

int AnswerRow::chipTop(int width) const
{
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge, then a
    // gap of 7. For a text 20 high at top 9, bottom() is 28 and the chips start at 36.
    return textRect(width).bottom() + 1 + 7;
}

// Computed for the widget's current width. A value outside the scale gives an empty rectangle,
// which contains no point.
QRect AnswerRow::chipRect(int value) const
{
    const auto rects = layoutChips(chipMetrics(font()), _chips, 4, chipTop(width()), width() - 8);
    const int i = value - kMinAnswer;
    return i >= 0 && i < rects.size() ? rects[i] : QRect();
}

// Must use the same margins as chipRect() and paintEvent(). With chips starting at 36 on one line,
// the last bottom() is 59 and the height is 59 + 1 + 9 = 69. last() needs at least one chip, which
// the constructor's loop over the scale supplies.
int AnswerRow::heightForWidth(int width) const
{
    const auto rects = layoutChips(chipMetrics(font()), _chips, 4, chipTop(width), width - 8);
    return rects.last().bottom() + 1 + kPadBottom;
}

QSize AnswerRow::sizeHint() const
{
    // 420 is only a width to start from; the layout gets the real height through heightForWidth()
    // once the width is known.
    return {420, heightForWidth(420)};
}

void AnswerRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect text = textRect(width());
    // Tag, vertically on the first text line.
    p.setPen(Qt::NoPen);
    if (_roundBadge) {
        const QRect badge(4, kPadTop, 20, 20);
        p.setBrush(_tagColor);
        p.drawEllipse(badge);
        p.setFont(sized(font(), 11, true));
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, _tag);
    } else {
        const QRect pill(4, kPadTop + 1, tagWidth(), 18);
        p.setBrush(faded(_tagColor, 30));
        p.drawRoundedRect(pill, 5, 5);
        p.setFont(sized(font(), 10, true));
        p.setPen(_tagColor);
        p.drawText(pill, Qt::AlignCenter, _tag);
    }
    p.setFont(sized(font(), kTextPx));
    p.setPen(Theme::text);
    p.drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, _text);

    const QFont chipFont = sized(font(), kChipPx);
    const QFont chipBold = sized(font(), kChipPx, true);
    const auto rects = layoutChips(chipMetrics(font()), _chips, 4, chipTop(width()), width() - 8);
    // The mouse position is read at paint time instead of being stored, so hovering needs no
    // state, only a repaint after each move.
    const QPoint mouse = mapFromGlobal(QCursor::pos());
    for (int i = 0; i < rects.size(); ++i) {
        const bool on = i + kMinAnswer == _value;
        const bool hover = !on && underMouse() && rects[i].contains(mouse);
        p.setPen(on ? Qt::NoPen : QPen(QColor(0xE2, 0xE8, 0xF0)));
        p.setBrush(on ? CareerColors::indigo : (hover ? QColor(0xE0, 0xE7, 0xFF) : QColor(0xF1, 0xF5, 0xF9)));
        // Insetting by half a pixel puts the one-pixel outline on pixel centres, which keeps it
        // sharp under antialiasing and inside the chip. The radius of 12 is half of kChipHeight
        // and gives full round ends.
        p.drawRoundedRect(QRectF(rects[i]).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.setFont(on ? chipBold : chipFont);
        p.setPen(on ? Qt::white : QColor(0x33, 0x41, 0x55));
        p.drawText(rects[i], Qt::AlignCenter, _chips[i]);
    }
    // The thin line between items.
    p.setPen(QColor(0xF1, 0xF5, 0xF9));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

void AnswerRow::mouseMoveEvent(QMouseEvent* event)
{
    bool overChip = false;
    for (int v = kMinAnswer; v <= kMaxAnswer; ++v)
        overChip = overChip || chipRect(v).contains(event->position().toPoint());
    setCursor(overChip ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Repaints on each move, because the hover colour is decided in paintEvent().
    update();
}

// The answer is taken on release, and only the release point counts. Releasing between the chips
// or with another button changes nothing. The row keeps its old value until the panel sends the
// new one back through setValue().
void AnswerRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int v = kMinAnswer; v <= kMaxAnswer; ++v) {
        if (chipRect(v).contains(event->position().toPoint())) {
            emit chosen(v);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------

LiveScorePanel::LiveScorePanel(Kind kind, QWidget* parent) : QWidget(parent), _kind(kind)
{
    setObjectName(kind == Kind::Vak ? QStringLiteral("vakLivePanel") : QStringLiteral("riasecLivePanel"));
    _shuffle = new QToolButton(this);
    _shuffle->setObjectName(kind == Kind::Vak ? QStringLiteral("vakShuffle") : QStringLiteral("riasecShuffle"));
    _shuffle->setIcon(Icons::icon(QStringLiteral("shuffle"), CareerColors::indigo, 16));
    _shuffle->setToolTip(QString::fromUtf8(kShuffleTooltip));
    _shuffle->setCursor(Qt::PointingHandCursor);
    _shuffle->setAutoRaise(true);
    _shuffle->setFixedSize(26, 26);
    _shuffle->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 13px; background: #EEF2FF; }"
                                           "QToolButton:hover { background: #E0E7FF; }"));
    setMinimumWidth(220);
    setAnswers(kind == Kind::Vak ? startVakAnswers() : startRiasecAnswers());
}

// Computes the texts and fills once per change and stores them, so paintEvent() only draws. Only
// the member for this panel's kind is filled; the other one keeps its default.
void LiveScorePanel::setAnswers(const Answers& answers)
{
    if (_kind == Kind::Vak)
        _vak = vakPanel(answers);
    else
        _riasec = riasecPanel(answers);
    update();
}

QStringList LiveScorePanel::barTexts() const
{
    QStringList out;
    if (_kind == Kind::Vak)
        for (const auto& b : _vak.bars)
            out << b.valueText;
    else
        for (const auto& b : _riasec.bars)
            out << b.valueText;
    return out;
}

QString LiveScorePanel::dominantText() const
{
    return _kind == Kind::Vak ? _vak.dominant : _riasec.dominant;
}

void LiveScorePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QColor(0xE0, 0xE7, 0xFF));
    p.setBrush(QColor(0xF8, 0xFA, 0xFF));
    p.drawRoundedRect(card, 10, 10);
    const int left = 14;
    const int inner = width() - 28;
    // The button is a child widget and not part of a layout, so it is kept at the right edge here,
    // where the current width is known.
    _shuffle->move(width() - 14 - _shuffle->width(), 9);

    p.setFont(sized(font(), 13, true));
    p.setPen(CareerColors::indigo);
    p.drawText(QRect(left, 10, inner - 30, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(_kind == Kind::Vak ? kVakPanelHeading : kRiasecPanelHeading));

    // Draws one bar from y down: label and value share a line of 16 pixels, and the track starts
    // at y + 19. A VAK track of 8 ends at y + 27 and leaves 11 pixels before the next bar at 38; a
    // RIASEC track of 6 ends at y + 25 and leaves 6 before 31.
    const auto drawBar = [&](const ScoreBar& bar, int y, int trackHeight) {
        const QColor color = CareerColors::of(bar.color);
        p.setFont(sized(font(), 11, true));
        p.setPen(Theme::text);
        p.drawText(QRect(left, y, inner, 16), Qt::AlignLeft | Qt::AlignVCenter, bar.label);
        p.setFont(sized(font(), 11));
        p.setPen(color);
        p.drawText(QRect(left, y, inner, 16), Qt::AlignRight | Qt::AlignVCenter, bar.valueText);
        const QRectF track(left, y + 19, inner, trackHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE2, 0xE8, 0xF0));
        p.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
        const double fill = std::clamp(bar.fill, 0.0, 1.0);
        // The filled part is at least as wide as it is high, so its round ends keep their shape: 1
        // % of a 200 pixel track would be 2 pixels and is drawn as 8 on a VAK bar. A fill of 0
        // draws nothing, so it cannot be mistaken for a small score.
        if (fill > 0) {
            p.setBrush(color);
            p.drawRoundedRect(QRectF(track.left(), track.top(), qMax(double(trackHeight), track.width() * fill), trackHeight),
                              trackHeight / 2.0, trackHeight / 2.0);
        }
    };

    int y = 42;
    if (_kind == Kind::Vak) {
        for (const auto& bar : _vak.bars) {
            drawBar(bar, y, 8);
            y += 38;
        }
        y += 4;
        p.setFont(sized(font(), 11));
        p.setPen(Theme::grey);
        p.drawText(QRect(left, y, inner, 16), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kVakDominantCaption));
        y += 18;
        p.setFont(sized(font(), 14, true));
        p.setPen(CareerColors::indigo);
        p.drawText(QRect(left, y, inner, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, _vak.dominant);
        // The footnote sits at the bottom of the card.
        const QFont note = sized(font(), 10, false, true);
        p.setFont(note);
        p.setPen(Theme::grey);
        const QString footnote = QString::fromUtf8(kVakFootnote);
        // The footnote is measured with its own font so that it can end 10 pixels above the bottom
        // edge. On a low card it starts at y + 44 at the earliest, below the 40 pixels reserved
        // for the dominant text.
        const int h = QFontMetrics(note).boundingRect(QRect(0, 0, inner, 200), Qt::TextWordWrap, footnote).height();
        p.drawText(QRect(left, qMax(y + 44, height() - 10 - h), inner, h), Qt::AlignLeft | Qt::TextWordWrap, footnote);
    } else {
        for (const auto& bar : _riasec.bars) {
            drawBar(bar, y, 6);
            y += 31;
        }
        y += 2;
        p.setFont(sized(font(), 11));
        p.setPen(Theme::grey);
        p.drawText(QRect(left, y, inner, 16), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kRiasecTopCodeCaption));
        y += 20;
        const QFont tagFont = sized(font(), 13, true);
        const int tagW = QFontMetrics(tagFont).horizontalAdvance(_riasec.topCode) + 16;
        const QRect tag(left, y, tagW, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(CareerColors::violet);
        p.drawRoundedRect(tag, 6, 6);
        p.setFont(tagFont);
        p.setPen(Qt::white);
        p.drawText(tag, Qt::AlignCenter, _riasec.topCode);
        // The dominant text beside the tag, at most two lines.
        const QFont domFont = sized(font(), 11, true);
        p.setFont(domFont);
        p.setPen(Theme::text);
        // The box is 32 high and starts 4 above the tag of 24, so two lines of text stay centred
        // on the tag. Its width is what the tag and the gap of 8 leave of the inner width.
        const QRect dom(tag.right() + 8, y - 4, inner - tagW - 8, 32);
        const QFontMetrics fm(domFont);
        const QString shown = elideLines(fm, _riasec.dominant, dom.width(), 2);
        p.drawText(dom, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, shown);
    }
}

// ---------------------------------------------------------------------------------------------------------

QuestionnairePanel::QuestionnairePanel(Kind kind, QWidget* parent)
    : QWidget(parent), _kind(kind), _answers(kind == Kind::Vak ? startVakAnswers() : startRiasecAnswers())
{
    const bool vak = kind == Kind::Vak;
    setObjectName(vak ? QStringLiteral("vakQuestionnaire") : QStringLiteral("riasecQuestionnaire"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(vak ? QStringLiteral("vakItems") : QStringLiteral("riasecItems"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The rows have to wrap to the width of the view, so there is no sideways scrolling.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("itemList"));
    list->setStyleSheet(QStringLiteral("#itemList { background: white; }"));
    auto* items = new QVBoxLayout(list);
    items->setContentsMargins(0, 0, 6, 0);
    items->setSpacing(0);
    const int count = vak ? kVakItemCount : kRiasecItemCount;
    for (int i = 0; i < count; ++i) {
        AnswerRow* r = nullptr;
        if (vak) {
            const VakItem& item = vakItems().at(i);
            r = new AnswerRow(vakModalityName(item.modality), CareerColors::of(vakModalityColor(item.modality)), false,
                              item.text, vakScale(), list);
        } else {
            const RiasecItem& item = riasecItems().at(i);
            const RiasecType& type = riasecTypes().at(item.type);
            r = new AnswerRow(type.code, CareerColors::of(type.color), true, item.text, riasecScale(), list);
        }
        r->setObjectName(QStringLiteral("%1Item%2").arg(vak ? QStringLiteral("vak") : QStringLiteral("riasec")).arg(i + 1));
        // The lambda holds the item's index, which is at once its position in _rows and in
        // _answers; the three must keep the same order.
        connect(r, &AnswerRow::chosen, this, [this, i](int value) { answer(i, value); });
        items->addWidget(r);
        _rows.append(r);
    }
    // The stretch takes up spare height below the last row, so a short list stays at the top.
    items->addStretch(1);
    scroll->setWidget(list);
    row->addWidget(scroll, 6);

    _live = new LiveScorePanel(kind, this);
    connect(_live->shuffleButton(), &QToolButton::clicked, this, &QuestionnairePanel::shuffle);
    row->addWidget(_live, 4);
    // Needs both the rows and _live, so it comes last. It brings the starting answers into the
    // rows, which were created without them.
    redraw();
}

// Fits the given answers to the item count of this questionnaire before storing them. It does not
// emit recommendationChanged(): a caller that wants the recommendation box to follow has to see to
// that, as shuffle() does.
void QuestionnairePanel::setAnswers(const Answers& answers)
{
    _answers = normalizedAnswers(answers, _kind == Kind::Vak ? kVakItemCount : kRiasecItemCount);
    redraw();
}

// Computed from _answers at each call, as recommendation() is, so the saved result and the
// suggested text cannot drift apart.
Json QuestionnairePanel::result() const
{
    return _kind == Kind::Vak ? computeVakResult(_answers) : computeRiasecResult(_answers);
}

QString QuestionnairePanel::recommendation() const
{
    return _kind == Kind::Vak ? vakRecommendation(_answers) : _computeRiasecRec(_answers);
}

void QuestionnairePanel::shuffle()
{
    setAnswers(_kind == Kind::Vak ? randomVakAnswers() : randomRiasecAnswers());
    emit recommendationChanged(recommendation());
}

// An index outside the list is ignored. The signal comes after redraw(), so a listener finds the
// rows and the score card already up to date.
void QuestionnairePanel::answer(int item, int value)
{
    if (item < 0 || item >= _answers.size())
        return;
    _answers[item] = value;
    redraw();
    emit recommendationChanged(recommendation());
}

// The one place that passes _answers on to the widgets; each change has to end here. An item
// without an answer shows kStartAnswer.
void QuestionnairePanel::redraw()
{
    for (int i = 0; i < _rows.size(); ++i)
        _rows[i]->setValue(_answers.value(i, kStartAnswer));
    _live->setAnswers(_answers);
}

// ---------------------------------------------------------------------------------------------------------

QuickInputPanel::QuickInputPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("quickInputPanel"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#quickInputPanel { background: #F8FAFF; border: 1px solid #E0E7FF; border-radius: 10px; }"
                                 "#quickInputPanel QLabel { background: transparent; }"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(18, 14, 18, 14);
    col->setSpacing(8);
    auto* heading = new QLabel(QString::fromUtf8(kQuickHeading), this);
    heading->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 700; color: %1;").arg(CareerColors::indigo.name()));
    col->addWidget(heading);
    auto* caption = new QLabel(QString::fromUtf8(kQuickChoiceCaption), this);
    caption->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: #334155;"));
    col->addWidget(caption);
    _choice = new QComboBox(this);
    _choice->setObjectName(QStringLiteral("quickChoice"));
    _choice->addItems(quickChoices());
    _choice->setMinimumHeight(32);
    col->addWidget(_choice);
    col->addSpacing(6);

    _strengthLabel = new QLabel(this);
    _strengthLabel->setObjectName(QStringLiteral("quickStrengthLabel"));
    // _strength is passed by reference: slider() writes the start value into it and later each
    // accepted move, so the getter needs no look at the widget.
    _strengthSlider = slider(kQuickStartStrength, "quickStrength", _strength, _strengthLabel, &quickStrengthLabel);
    col->addWidget(_strengthLabel);
    col->addWidget(_strengthSlider);
    _interestLabel = new QLabel(this);
    _interestLabel->setObjectName(QStringLiteral("quickInterestLabel"));
    _interestSlider = slider(kQuickStartInterest, "quickInterest", _interest, _interestLabel, &quickInterestLabel);
    col->addWidget(_interestLabel);
    col->addWidget(_interestSlider);
    col->addStretch(1);
}

// The connection keeps references to store and label, so both must live as long as the slider;
// here they are a member and a child of this panel. caption turns a value into the label text.
QSlider* QuickInputPanel::slider(int start, const char* objectName, int& store, QLabel* label, QString (*caption)(int))
{
    auto* s = new QSlider(Qt::Horizontal, this);
    s->setObjectName(QString::fromLatin1(objectName));
    s->setRange(kQuickSliderMin, kQuickSliderMax);
    s->setSingleStep(2);
    s->setPageStep(10);
    // The start value may lie between two steps (85); it is shown as it is until the first move.
    s->setValue(start);
    // The start value is stored and shown before the signal is connected, so it does not pass
    // through snapping.
    store = start;
    label->setText(caption(start));
    label->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: #334155;"));
    // A value off the steps is sent back through setValue(), which emits valueChanged again from
    // inside this handler. Only that inner call stores the value and updates the label. The chain
    // ends because a snapped value is expected to snap to itself; a change to snapQuickSlider()
    // has to keep that.
    connect(s, &QSlider::valueChanged, this, [s, &store, label, caption](int raw) {
        const int value = snapQuickSlider(raw);
        if (value != raw) {
            s->setValue(value); // comes back here with the snapped value
            return;
        }
        store = value;
        label->setText(caption(value));
        // The tooltip appears only while the handle is dragged, not for changes made by keyboard
        // or wheel.
        if (s->isSliderDown())
            QToolTip::showText(QCursor::pos(), quickSliderValueText(value), s);
    });
    return s;
}

// Returns the visible text of the selected entry, which save() stores as the dominant result, so
// changing the wording of quickChoices() also changes what new records contain.
QString QuickInputPanel::choice() const
{
    return _choice->currentText();
}

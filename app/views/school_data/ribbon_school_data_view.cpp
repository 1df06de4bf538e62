/*
 * Shows the school's master data as two stacked pages, a student list with figure cards and
 * filters and a timetable filtered by day, class and search text. Control runs in one circle: the
 * widgets pass the user's input to the view state, its signals call the show functions, and these
 * write the state back into the widgets, with the drop-downs' signals blocked so that nothing
 * returns as input. The rows reach the lists through models that are built on the same state.
 * Store changes are read at once on a visible tab and otherwise marked as stale until it is shown.
 * Both pages have to exist before the state's signals are connected, since the show functions use
 * their widgets.
 */
#include "ribbon_school_data_view.h"

#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "school_data_delegates.h"
#include "views/profile/profile_requests.h"
#include "widgets/icons.h"
#include "widgets/elided_label.h"
#include "widgets/profile_gestures.h"
#include "widgets/row_actions.h"

#include <QButtonGroup>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The right padding of 28 pixels in the drop-downs is tied to ChevronComboBox, which draws its
// arrow in the last 26; with less padding a long class name would run under the arrow.
QString fieldSheet()
{
    return QStringLiteral("QLineEdit { border: 1px solid #CBD5E1; border-radius: 6px; padding: 5px 6px; background: white;"
                          " color: %1; font-size: 13px; selection-background-color: %2; }"
                          "QLineEdit:focus { border: 1px solid %2; }"
                          "QComboBox { border: 1px solid #CBD5E1; border-radius: 6px; padding: 5px 28px 5px 10px;"
                          " background: white; color: %1; font-size: 13px; }"
                          "QComboBox:focus { border: 1px solid %2; }"
                          "QComboBox::drop-down { border: none; width: 26px; }"
                          "QComboBox::down-arrow { image: none; width: 0; height: 0; }"
                          "QComboBox QAbstractItemView { selection-background-color: #F3E8FF; selection-color: %1; }")
        .arg(Theme::text.name(), Theme::purple.name());
}

// A drop-down whose arrow is the program's chevron (the style sheet's own arrow is dropped with its border).
class ChevronComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // The base class paints first so the chevron lands on top of the finished box. The 18-pixel
    // symbol starts 26 pixels from the right edge and is centred in height: in a box 170 wide it
    // covers 144 to 162, past the text, which ends at 142.
    void paintEvent(QPaintEvent* event) override
    {
        QComboBox::paintEvent(event);
        QPainter p(this);
        p.drawPixmap(width() - 26, height() / 2 - 9, SchoolDataIcons::pixmap(QStringLiteral("expand_more"), Theme::grey, 18));
    }
};

QString listSheet()
{
    return QStringLiteral("QListView { background: white; border: none; }"
                          "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
                          "QScrollBar::handle:vertical { background: #CBD5E1; border-radius: 3px; min-height: 32px; }"
                          "QScrollBar::handle:vertical:hover { background: #94A3B8; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }");
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; font-weight: 600;").arg(Theme::grey.name()));
    return label;
}

QListView* makeList(const QString& objectName, QWidget* parent)
{
    auto* list = new QListView(parent);
    list->setObjectName(objectName);
    list->setFrameShape(QFrame::NoFrame);
    // The view then takes the size of one row for all of them instead of asking for each, which
    // keeps long lists quick. A delegate used here must therefore give the same height to every
    // row.
    list->setUniformItemSizes(true);
    // Without tracking, the list receives mouse moves only while a button is held down, so nothing
    // could react to the pointer merely resting on a row.
    list->setMouseTracking(true);
    // A click marks no row as selected. The current row is separate from the selection and still
    // moves, so the keyboard has a row to act on.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setStyleSheet(listSheet());
    return list;
}

QWidget* whitePanel(const QString& objectName, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(objectName);
    panel->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names this one widget, so the border and the rounding do not spread to the
    // widgets inside it. It works only while the object name is the one set above.
    panel->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid %2; border-radius: 10px; }")
                             .arg(objectName, Theme::lightGrey.name()));
    return panel;
}

QFrame* rule(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #F1F5F9;"));
    return line;
}

// "Semua Kelas" and "Kelas <name>" for each class. A class chosen through the ribbon that no row has
// stays listed, so the drop-down shows what the list is filtered by.
void fillClassCombo(QComboBox* combo, const QStringList& classes, const QString& current);

// A class filter keeps its width whatever the class names are: a long name is cut in the closed box
// (its tooltip and the opened list show it whole) instead of widening the box and squeezing the search
// field beside it.
void keepClassFilterWidth(QComboBox* combo)
{
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    combo->setFixedWidth(170);
    // Covers the choices made by the user. fillClassCombo() blocks this signal while it writes and
    // therefore sets the tooltip on its own.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [combo](int) { combo->setToolTip(combo->currentText()); });
}

// Builds the wanted values first and compares them with the item data already there, so the items
// are replaced only when the classes differ. With the classes 7A and 7B and the filter on 9C, the
// values are all classes, 7A, 7B and 9C; once the filter leaves 9C, the next call drops that entry
// again.
void fillClassCombo(QComboBox* combo, const QStringList& classes, const QString& current)
{
    QStringList values{SchoolData::kAll};
    values += classes;
    if (!values.contains(current))
        values.append(current);
    QStringList have;
    for (int i = 0; i < combo->count(); ++i)
        have.append(combo->itemData(i).toString());
    // Clearing, adding and selecting would each be able to emit currentIndexChanged, which the
    // pages pass to the state as a filter the user picked. clear() alone would report index -1,
    // whose item data reads as an empty class name.
    const QSignalBlocker block(combo);
    if (have != values) {
        combo->clear();
        for (const QString& v : values)
            combo->addItem(v == SchoolData::kAll ? QStringLiteral("Semua Kelas") : QStringLiteral("Kelas ") + v, v);
        // The opened list is sized apart from the closed box, which is kept narrow: the widest
        // entry plus 40 pixels, but no more than 480. A widest text of 200 pixels gives 240, one
        // of 600 gives 480.
        int widest = 0;
        for (int i = 0; i < combo->count(); ++i)
            widest = std::max(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
        combo->view()->setMinimumWidth(std::min(widest + 40, 480));
    }
    // The current filter was added to the values when it was missing, so this lookup finds an
    // entry.
    combo->setCurrentIndex(combo->findData(current));
    // The blocked signal cannot update the tooltip, so it is set here.
    combo->setToolTip(combo->currentText());
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

SubViewButton::SubViewButton(const QString& objectName, const QString& icon, const QString& label, QWidget* parent)
    : QAbstractButton(parent), _icon(icon), _label(label)
{
    setObjectName(objectName);
    // The label is painted by hand and never set as the button's text, so assistive tools would
    // have no name for the button without this.
    setAccessibleName(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

// A count with more digits makes the badge wider, so the layout has to ask for the size hint
// again; a repaint alone would draw the new badge past the old width.
void SubViewButton::setBadge(int count)
{
    _badge = QString::number(count);
    updateGeometry();
    update();
}

// Adds up the same pieces that paintEvent() draws, with the same fonts: margin 14, symbol 18 and
// gap 8 make the 40 where the label starts, then come the label, a gap of 10, the badge text with
// 16 of padding and a margin of 14. A label of 150 and a badge text of 20 give 250. A change to an
// offset or font size in one of the two methods has to be made in the other.
QSize SubViewButton::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(true);
    QFont b = f;
    b.setPixelSize(11);
    return {14 + 18 + 8 + QFontMetrics(f).horizontalAdvance(_label) + 10 + QFontMetrics(b).horizontalAdvance(_badge) + 16 + 14,
            38};
}

void SubViewButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The checked look wins over the hover look: a checked button stays purple under the pointer,
    // and only an unchecked one gets the lighter border and fill.
    p.setPen(on ? QPen(Theme::purple) : QPen(_hover ? QColor(0xD8, 0xB4, 0xFE) : Theme::lightGrey));
    p.setBrush(on ? Theme::purple : (_hover ? QColor(0xFA, 0xF5, 0xFF) : QColor(Qt::white)));
    p.drawRoundedRect(r, 8, 8);
    const QColor fg = on ? QColor(Qt::white) : Theme::text;
    p.drawPixmap(QPointF(14, height() / 2.0 - 9), SchoolDataIcons::pixmap(_icon, on ? QColor(Qt::white) : Theme::purple, 18));
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(fg);
    const int textWidth = QFontMetrics(f).horizontalAdvance(_label);
    p.drawText(QRect(40, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, _label);
    QFont b = f;
    b.setPixelSize(11);
    const int badgeWidth = QFontMetrics(b).horizontalAdvance(_badge) + 16;
    // The badge starts 10 pixels after the measured end of the label, so it moves with the label's
    // length. It is 20 high with a corner radius of 10, which gives it round ends; a checked
    // button has a white badge, so it stands out from the purple.
    const QRectF badge(40 + textWidth + 10, height() / 2.0 - 10, badgeWidth, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(Qt::white) : QColor(0xF3, 0xE8, 0xFF));
    p.drawRoundedRect(badge, 10, 10);
    p.setFont(b);
    p.setPen(Theme::purple);
    p.drawText(badge, Qt::AlignCenter, _badge);
}

void SubViewButton::enterEvent(QEnterEvent*)
{
    _hover = true;
    update();
}

void SubViewButton::leaveEvent(QEvent*)
{
    _hover = false;
    update();
}

// ---------------------------------------------------------------------------------------------------------

FigureCard::FigureCard(const QString& objectName, const QString& icon, const QColor& color, const QString& title,
                       QWidget* parent)
    : QWidget(parent), _icon(icon), _color(color), _title(title)
{
    setObjectName(objectName);
    // The height is fixed because paintEvent() puts the title, the figure and the line at fixed
    // distances from the top; the lowest one ends 76 pixels below the card's edge. Only the width
    // may vary.
    setFixedHeight(86);
    setMinimumWidth(200);
}

void FigureCard::setFigure(int figure, const QString& line)
{
    _figure = QString::number(figure);
    _line = line;
    update();
}

void FigureCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    p.setPen(QPen(Theme::lightGrey, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 10, 10);
    // A coloured edge on the left names the card's colour.
    p.setPen(Qt::NoPen);
    p.setBrush(_color);
    // The coloured edge leaves 14 pixels free above and below, clear of the rounded corners: the
    // card is 84 high, so the edge is 56.
    p.drawRoundedRect(QRectF(card.left(), card.top() + 14, 4, card.height() - 28), 2, 2);
    const QRectF tile(card.right() - 52, card.top() + 14, 38, 38);
    // The tile is the card's own colour at an alpha of 28 out of 255, a pale tint behind the
    // symbol drawn in the full colour.
    p.setBrush(QColor(_color.red(), _color.green(), _color.blue(), 28));
    p.drawRoundedRect(tile, 9, 9);
    p.drawPixmap(tile.topLeft() + QPointF(8, 8), SchoolDataIcons::pixmap(_icon, _color, 22));

    const qreal left = card.left() + 18;
    // The title and the figure stop 8 pixels before the symbol tile. On the narrowest card, 200
    // wide, the tile starts at 147.5 and the text at 18.5, which leaves 121 pixels.
    const qreal width = tile.left() - left - 8;
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Theme::grey);
    p.drawText(QRectF(left, card.top() + 10, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(f).elidedText(_title, Qt::ElideRight, int(width)));
    // Only the size changes here, so the figure keeps the bold set for the title. Unlike the two
    // other texts it is not shortened to fit.
    f.setPixelSize(24);
    p.setFont(f);
    p.setPen(_color);
    p.drawText(QRectF(left, card.top() + 28, width, 30), Qt::AlignLeft | Qt::AlignVCenter, _figure);
    f.setPixelSize(11);
    f.setBold(false);
    p.setFont(f);
    p.setPen(Theme::grey);
    // This line may run below the tile, which ends 52 pixels from the card's top while the line
    // starts at 58. Its width is therefore taken from the whole card: 18 pixels are left free
    // before it and 14 after it.
    p.drawText(QRectF(left, card.top() + 58, card.width() - 32, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(f).elidedText(_line, Qt::ElideRight, int(card.width() - 32)));
}

// ---------------------------------------------------------------------------------------------------------

EmptyListNote::EmptyListNote(const QString& objectName, const QString& icon, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(6);
    // Together with the stretch added at the end, this keeps the symbol and its texts in the
    // middle of whatever height the stack gives.
    col->addStretch(1);
    auto* symbol = new QLabel(this);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(Icons::pixmap(icon, QColor(0xCB, 0xD5, 0xE1), 64));
    col->addWidget(symbol);
    _first = new QLabel(this);
    _first->setObjectName(objectName + QStringLiteral("Text"));
    _second = new QLabel(this);
    _second->setObjectName(objectName + QStringLiteral("Hint"));
    for (auto* label : {_first, _second}) {
        // The lines are shown as they are written, so a text with angle brackets in it is not
        // taken for markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        col->addWidget(label);
    }
    _first->setStyleSheet(QStringLiteral("color: #475569; font-size: 14px; font-weight: 600;"));
    _second->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(Theme::grey.name()));
    col->addStretch(1);
}

// Takes up to two lines; value() gives an empty text for a missing one, so a shorter or empty list
// is fine. The second label is hidden when it has nothing to show, so it takes no room and the
// rest stays centred.
void EmptyListNote::setLines(const QStringList& lines)
{
    _first->setText(lines.value(0));
    _second->setText(lines.value(1));
    _second->setVisible(!lines.value(1).isEmpty());
}

// Joins the lines with a line break only when there is a second one, so a single line comes back
// without a trailing break.
QString EmptyListNote::text() const
{
    return _second->text().isEmpty() ? _first->text() : _first->text() + QLatin1Char('\n') + _second->text();
}

// ---------------------------------------------------------------------------------------------------------

RibbonSchoolDataView::RibbonSchoolDataView(ApiService& api, QWidget* parent) : QWidget(parent), _api(api)
{
    setObjectName(QStringLiteral("ribbonSchoolDataView"));
    // A subclass of QWidget does not paint a style sheet background by itself; this attribute
    // makes Qt do it.
    setAttribute(Qt::WA_StyledBackground, true);
    // The page rule is bound to the object name and colours this widget alone, while the field
    // rules are general and reach the line edits and drop-downs on both pages.
    setStyleSheet(QStringLiteral("#ribbonSchoolDataView { background: %1; }").arg(Theme::page.name()) + fieldSheet());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 14);
    layout->setSpacing(12);
    layout->addWidget(buildHeader());
    _pages = new QStackedWidget(this);
    _pages->setObjectName(QStringLiteral("schoolDataPages"));
    // The order matters: showSubView() selects the students by index 0 and the schedules by index
    // 1.
    _pages->addWidget(buildStudentsPage());
    _pages->addWidget(buildSchedulesPage());
    layout->addWidget(_pages, 1);

    // Connected only now, with the header and both pages built, because the show functions write
    // to widgets of all three. The two calls at the end bring up the first display: the page that
    // the state starts with, then the stored data.
    connect(&_state, &RibbonSchoolDataViewState::subViewChanged, this, &RibbonSchoolDataView::showSubView);
    connect(&_state, &RibbonSchoolDataViewState::studentsChanged, this, &RibbonSchoolDataView::showStudents);
    connect(&_state, &RibbonSchoolDataViewState::schedulesChanged, this, &RibbonSchoolDataView::showSchedules);
    connect(&api, &ApiService::changed, this, &RibbonSchoolDataView::onDataChanged);
    showSubView();
    refreshData();
}

QWidget* RibbonSchoolDataView::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("schoolDataHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    _studentsButton = new SubViewButton(QStringLiteral("schoolSubViewStudents"), QStringLiteral("groups"),
                                        QStringLiteral("Data Siswa & Rombel"), header);
    _schedulesButton = new SubViewButton(QStringLiteral("schoolSubViewSchedules"), QStringLiteral("calendar_month"),
                                         QStringLiteral("Jadwal Pelajaran Sekolah"), header);
    // Both buttons are checkable and belong to no exclusive group, so a click on the one already
    // active would uncheck it. Calling showSubView() directly sets the marks right again, whether
    // or not the state reports a change.
    connect(_studentsButton, &QAbstractButton::clicked, this,
            [this] { _state.switchSubView(SchoolDataSubView::students); showSubView(); });
    connect(_schedulesButton, &QAbstractButton::clicked, this,
            [this] { _state.switchSubView(SchoolDataSubView::schedules); showSubView(); });
    row->addWidget(_studentsButton);
    row->addWidget(_schedulesButton);
    row->addStretch(1);
    auto* school = new QLabel(header);
    school->setPixmap(Icons::pixmap(QStringLiteral("school"), Theme::purple, 18));
    row->addWidget(school);
    // A long school name gives way to the buttons on a narrow window.
    _schoolTitle = new ElidedLabel(QString(), header);
    _schoolTitle->setObjectName(QStringLiteral("schoolDataTitle"));
    _schoolTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(Theme::text.name()));
    row->addWidget(_schoolTitle);
    auto* refresh = new QToolButton(header);
    refresh->setObjectName(QStringLiteral("schoolDataRefresh"));
    refresh->setIcon(Icons::icon(QStringLiteral("refresh"), Theme::purple, 18));
    refresh->setIconSize(QSize(18, 18));
    refresh->setToolTip(QStringLiteral("Segarkan Data Master"));
    refresh->setCursor(Qt::PointingHandCursor);
    refresh->setFixedSize(34, 34);
    refresh->setStyleSheet(QStringLiteral("QToolButton { background: white; border: 1px solid %1; border-radius: 8px; }"
                                          "QToolButton:hover { background: #F3E8FF; }")
                               .arg(Theme::lightGrey.name()));
    connect(refresh, &QToolButton::clicked, this, &RibbonSchoolDataView::refreshData);
    row->addWidget(refresh);
    return header;
}

QWidget* RibbonSchoolDataView::buildStudentsPage()
{
    auto* page = new QWidget(_pages); // made in its place: a page moved there is styled again, whole
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);

    auto* cards = new QHBoxLayout();
    cards->setSpacing(12);
    _totalCard = new FigureCard(QStringLiteral("cardTotalStudents"), QStringLiteral("groups"), Theme::purple,
                                QStringLiteral("Total Siswa Aktif"), page);
    _maleCard = new FigureCard(QStringLiteral("cardMaleStudents"), QStringLiteral("male"), Theme::blue,
                               QStringLiteral("Siswa Laki-laki"), page);
    _femaleCard = new FigureCard(QStringLiteral("cardFemaleStudents"), QStringLiteral("female"), Theme::pink,
                                 QStringLiteral("Siswa Perempuan"), page);
    _classCard = new FigureCard(QStringLiteral("cardClasses"), QStringLiteral("meeting_room"), Theme::teal,
                                QStringLiteral("Rombel / Kelas"), page);
    // Equal stretch factors share the width evenly among the cards.
    for (auto* card : {_totalCard, _maleCard, _femaleCard, _classCard})
        cards->addWidget(card, 1);
    col->addLayout(cards);

    auto* panel = whitePanel(QStringLiteral("studentsPanel"), page);
    auto* inner = new QVBoxLayout(panel);
    // One pixel is kept free at the sides so that the list does not cover the panel's border. The
    // filter bar sets its own wider margins.
    inner->setContentsMargins(1, 10, 1, 4);
    inner->setSpacing(8);
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(14, 0, 14, 0);
    bar->setSpacing(8);
    _studentSearch = new QLineEdit(panel);
    _studentSearch->setObjectName(QStringLiteral("studentSearch"));
    _studentSearch->setPlaceholderText(QStringLiteral("Cari berdasarkan nama lengkap, NIS, atau NISN..."));
    _studentSearch->addAction(Icons::icon(QStringLiteral("search"), Theme::grey, 18), QLineEdit::LeadingPosition);
    _studentSearch->setClearButtonEnabled(true);
    _studentSearch->setMinimumWidth(220);
    _studentSearch->setMinimumHeight(34);
    bar->addWidget(_studentSearch, 1);
    bar->addSpacing(6);
    bar->addWidget(caption(QStringLiteral("Kelas:"), panel));
    _studentClass = new ChevronComboBox(panel);
    _studentClass->setObjectName(QStringLiteral("studentClassFilter"));
    keepClassFilterWidth(_studentClass);
    _studentClass->setMinimumHeight(34);
    bar->addWidget(_studentClass);
    bar->addSpacing(6);
    bar->addWidget(caption(QStringLiteral("Gender:"), panel));
    _gender = new ChevronComboBox(panel);
    _gender->setObjectName(QStringLiteral("genderFilter"));
    // The first item added to an empty drop-down becomes current and emits currentIndexChanged.
    // The filter is connected at the end of this method, so that does not reach the state. The
    // item data, not the label, is what the state gets as its filter: "L" for "Laki-laki (L)".
    _gender->addItem(QStringLiteral("Semua"), SchoolData::kAll);
    _gender->addItem(QStringLiteral("Laki-laki (L)"), QStringLiteral("L"));
    _gender->addItem(QStringLiteral("Perempuan (P)"), QStringLiteral("P"));
    _gender->setMinimumWidth(140);
    _gender->setMinimumHeight(34);
    bar->addWidget(_gender);
    bar->addSpacing(10);
    _shownCount = new QLabel(panel);
    _shownCount->setObjectName(QStringLiteral("studentShownCount"));
    _shownCount->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(Theme::grey.name()));
    _shownCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(_shownCount);
    inner->addLayout(bar);
    inner->addWidget(rule(panel));

    _studentStack = new QStackedWidget(panel);
    _studentList = makeList(QStringLiteral("studentList"), _studentStack);
    _studentModel = new SchoolStudentListModel(_state, this);
    _studentDelegate = new StudentRowDelegate(this);
    _studentList->setModel(_studentModel);
    _studentList->setItemDelegate(_studentDelegate);
    _studentDelegate->attach(_studentList);
    // The action travels as a number so that the buttons in the row and the row menu end in the
    // same method, studentAction().
    _studentDelegate->setOnAction([this](int row, StudentRowDelegate::Action a) { studentAction(row, int(a)); });
    // A double click on a row (away from its buttons), Enter or Ctrl+Return opens the student's profile; the
    // row menu offers the row's three buttons and the profile.
    const auto openProfile = [this](const QModelIndex& index) {
        // The row is looked up when the gesture happens, and an index without a student behind it
        // opens nothing.
        if (const auto row = _studentModel->row(index.row()))
            ProfileRequests::openStudent(*row->record);
    };
    RowActions::attach(_studentList,
                       {.actions =
                            [](const QModelIndex&) {
                                QList<RowAction> actions;
                                // The menu identifies its entries by the action's number written
                                // as text, and `run` turns it back: action 1 becomes "1" and then
                                // 1 again. The loop counts from 0, so the actions have to stay
                                // numbered from 0 without gaps for the menu and the double-click
                                // test below to cover them.
                                for (int a = 0; a < StudentRowDelegate::kActionCount; ++a)
                                    actions.append({QString::number(a),
                                                    StudentRowDelegate::actionText(StudentRowDelegate::Action(a))});
                                return actions;
                            },
                        .run = [this](const QModelIndex& index,
                                      const QString& id) { studentAction(index.row(), id.toInt()); },
                        .activate = openProfile,
                        .describe =
                            [this](const QModelIndex& index) {
                                const auto row = _studentModel->row(index.row());
                                return row ? QStringLiteral("%1, %2, NIS %3")
                                                 .arg(row->name, row->className, row->nis)
                                           : QString();
                            }});
    ProfileGestures::attach(
        _studentList, openProfile,
        {.doubleClickAt = [this](const QModelIndex& index, const QPoint& pos) {
            // Compares the point with each button's rectangle in the clicked row and refuses the
            // double click on a hit. Two quick clicks on a button are then left to the button and
            // do not open the profile as well.
            const QRect rowRect = _studentList->visualRect(index);
            for (int a = 0; a < StudentRowDelegate::kActionCount; ++a)
                if (_studentDelegate->buttonRect(rowRect, StudentRowDelegate::Action(a)).contains(pos))
                    return false;
            return true;
        }});
    _studentsEmpty = new EmptyListNote(QStringLiteral("studentsEmpty"), QStringLiteral("person_search"), _studentStack);
    // The list is index 0 and the note index 1, which showStudents() relies on.
    _studentStack->addWidget(_studentList);
    _studentStack->addWidget(_studentsEmpty);
    inner->addWidget(_studentStack, 1);
    col->addWidget(panel, 1);

    connect(_studentSearch, &QLineEdit::textChanged, &_state, &RibbonSchoolDataViewState::setStudentSearch);
    // The drop-down reports a position, but positions shift when the classes change, so the class
    // stored with the item is passed on. Refills do not come through here, because
    // fillClassCombo() blocks the signal.
    connect(_studentClass, &QComboBox::currentIndexChanged, this,
            [this](int i) { _state.setStudentClassFilter(_studentClass->itemData(i).toString()); });
    connect(_gender, &QComboBox::currentIndexChanged, this,
            [this](int i) { _state.setGenderFilter(_gender->itemData(i).toString()); });
    return page;
}

QWidget* RibbonSchoolDataView::buildSchedulesPage()
{
    auto* page = new QWidget(_pages);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto* panel = whitePanel(QStringLiteral("schedulesPanel"), page);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(1, 10, 1, 4);
    inner->setSpacing(8);
    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(14, 0, 14, 0);
    bar->setSpacing(6);
    _dayChips = new QButtonGroup(this);
    // Checking one chip unchecks the one before, so showSchedules() only has to check the chip of
    // the current day.
    _dayChips->setExclusive(true);
    for (int day = 0; day < SchoolData::kDayCount; ++day) {
        auto* chip = new QPushButton(SchoolData::dayLabel(day), panel);
        chip->setObjectName(QStringLiteral("dayChip%1").arg(day));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setMinimumHeight(32);
        chip->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid #CBD5E1;"
                                           " border-radius: 16px; padding: 5px 14px; font-size: 12px; font-weight: 600; }"
                                           "QPushButton:hover { background: #FAF5FF; border-color: #D8B4FE; }"
                                           "QPushButton:checked { background: %2; color: white; border-color: %2; }")
                                .arg(Theme::text.name(), Theme::purple.name()));
        // The day number is the button's id in the group, so idClicked hands the state the day
        // without a lookup. showSchedules() finds the chip by the same number.
        _dayChips->addButton(chip, day);
        bar->addWidget(chip);
    }
    bar->addStretch(1);
    _scheduleSearch = new QLineEdit(panel);
    _scheduleSearch->setObjectName(QStringLiteral("scheduleSearch"));
    _scheduleSearch->setPlaceholderText(QStringLiteral("Cari mapel / guru..."));
    _scheduleSearch->addAction(Icons::icon(QStringLiteral("search"), Theme::grey, 18), QLineEdit::LeadingPosition);
    _scheduleSearch->setClearButtonEnabled(true);
    // Narrower on a small window, so the day chips and the class filter keep their room.
    _scheduleSearch->setMinimumWidth(150);
    _scheduleSearch->setMaximumWidth(250);
    _scheduleSearch->setMinimumHeight(34);
    bar->addSpacing(8);
    bar->addWidget(_scheduleSearch);
    bar->addSpacing(6);
    bar->addWidget(caption(QStringLiteral("Kelas:"), panel));
    _scheduleClass = new ChevronComboBox(panel);
    _scheduleClass->setObjectName(QStringLiteral("scheduleClassFilter"));
    keepClassFilterWidth(_scheduleClass);
    _scheduleClass->setMinimumHeight(34);
    bar->addWidget(_scheduleClass);
    inner->addLayout(bar);
    inner->addWidget(rule(panel));

    _scheduleStack = new QStackedWidget(panel);
    _scheduleList = makeList(QStringLiteral("scheduleList"), _scheduleStack);
    // The model reads from the same view state as the filters above, so the view itself never
    // hands rows to the list.
    _scheduleModel = new SchoolScheduleListModel(_state, this);
    _scheduleList->setModel(_scheduleModel);
    _scheduleList->setItemDelegate(new ScheduleRowDelegate(this));
    _schedulesEmpty = new EmptyListNote(QStringLiteral("schedulesEmpty"), QStringLiteral("event_busy"), _scheduleStack);
    // The same order as on the students page: index 0 is the list, index 1 the note.
    _scheduleStack->addWidget(_scheduleList);
    _scheduleStack->addWidget(_schedulesEmpty);
    inner->addWidget(_scheduleStack, 1);
    col->addWidget(panel, 1);

    // idClicked comes from clicks and not from setChecked(), so showSchedules() can mark a chip
    // without its day being sent back to the state.
    connect(_dayChips, &QButtonGroup::idClicked, &_state, &RibbonSchoolDataViewState::setDayFilter);
    connect(_scheduleSearch, &QLineEdit::textChanged, &_state, &RibbonSchoolDataViewState::setScheduleSearch);
    connect(_scheduleClass, &QComboBox::currentIndexChanged, this,
            [this](int i) { _state.setScheduleClassFilter(_scheduleClass->itemData(i).toString()); });
    return page;
}

// ---------------------------------------------------------------------------------------------------------

void RibbonSchoolDataView::switchSubView(const QString& which)
{
    // A name that does not parse leaves the page as it is. The display follows from the state's
    // signal, not from here.
    if (const auto subView = SchoolData::parseSubView(which))
        _state.switchSubView(*subView);
}

void RibbonSchoolDataView::filterClass(const QString& className)
{
    // Touches no widget: the drop-downs and lists follow when the state reports the change, and
    // fillClassCombo() then also lists a class that no row has.
    _state.filterClass(className);
}

void RibbonSchoolDataView::refreshData()
{
    // Cleared before the read, so a change reported to a hidden tab while the read is running
    // marks it again instead of being lost.
    _stale = false;
    // The school's name is set on each refresh, since it can change along with the stored data.
    _schoolTitle->setText(_api.schoolName() + QStringLiteral(" — Database Master Sekolah"));
    // The store's shared snapshots: the state compares them with what it read last time and reads the rows
    // again only when they changed.
    _state.reload(_api.store().snapshot("students"), _api.store().snapshot("schedules"));
}

void RibbonSchoolDataView::onDataChanged()
{
    // Hidden tabs read again when they are shown, so a change at another desk view costs nothing here.
    if (isVisible())
        refreshData();
    else
        _stale = true;
}

void RibbonSchoolDataView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing the tab again without a change in between reads nothing. The constructor has already
    // read once, so the first showing also reads only if the data changed after that.
    if (_stale)
        refreshData();
}

// Writes both marks and the page from the state each time, so it can be called repeatedly and also
// undoes the toggle that a click made on the active button.
void RibbonSchoolDataView::showSubView()
{
    const bool students = _state.subView() == SchoolDataSubView::students;
    _studentsButton->setChecked(students);
    _schedulesButton->setChecked(!students);
    _pages->setCurrentIndex(students ? 0 : 1);
}

void RibbonSchoolDataView::showStudents()
{
    const int total = _state.studentCount();
    _studentsButton->setBadge(total);
    _totalCard->setFigure(total, _state.totalCardLine());
    _maleCard->setFigure(_state.maleCount(), _state.malePercentLine());
    _femaleCard->setFigure(_state.femaleCount(), _state.femalePercentLine());
    _classCard->setFigure(int(_state.classList().size()), QStringLiteral("Kelas Aktif Sekolah"));
    // The filters are written back from the state as well, so a class chosen from outside this
    // page appears in the drop-down.
    fillClassCombo(_studentClass, _state.classList(), _state.studentClassFilter());
    {
        // The block ends with this scope and covers just the write of the index, which would
        // otherwise return to the state as a new gender choice.
        const QSignalBlocker block(_gender);
        _gender->setCurrentIndex(_gender->findData(_state.genderFilter()));
    }
    // The count is as wide as its longest text (every student shown), so typing in the search field
    // never changes the field's width.
    _shownCount->ensurePolished();
    // The label must be polished first: its 12-pixel font comes from a style sheet, and before
    // that is applied the first measurement would use the default font. Both places in the text
    // take the total, so 250 students are measured as "Menampilkan 250 dari 250 siswa", with 2
    // pixels to spare.
    _shownCount->setMinimumWidth(
        _shownCount->fontMetrics().horizontalAdvance(QStringLiteral("Menampilkan %1 dari %1 siswa").arg(total)) + 2);
    _shownCount->setText(_state.shownCountText());
    const bool empty = _state.shownStudents().empty();
    // The note's texts are fetched only when the note is about to be seen; while rows are shown it
    // keeps its old ones, hidden behind the list.
    if (empty)
        _studentsEmpty->setLines(_state.studentsEmptyText());
    _studentStack->setCurrentIndex(empty ? 1 : 0);
}

void RibbonSchoolDataView::showSchedules()
{
    _schedulesButton->setBadge(_state.scheduleCount());
    // The group returns null for a day that has no chip; the chip checked before then stays
    // checked.
    if (auto* chip = _dayChips->button(_state.dayFilter()))
        chip->setChecked(true);
    fillClassCombo(_scheduleClass, _state.scheduleClassList(), _state.scheduleClassFilter());
    const bool empty = _state.shownSchedules().empty();
    if (empty)
        _schedulesEmpty->setLines(_state.schedulesEmptyText());
    _scheduleStack->setCurrentIndex(empty ? 1 : 0);
}

// Turns a button press or a menu choice on a row into a request to the outside. `listRow` is the
// position in the list as shown, and the student is looked up only now, so a position that no
// longer has a row ends the call quietly. The signals carry just the student's name and class, and
// opening the matching form is left to whoever is connected.
void RibbonSchoolDataView::studentAction(int listRow, int action)
{
    const auto row = _studentModel->row(listRow);
    if (!row)
        return;
    // The number is converted without a range check, so a value outside the cases below matches
    // none of them and nothing is emitted.
    switch (StudentRowDelegate::Action(action)) {
    case StudentRowDelegate::Action::NewCase:
        emit newCaseRequested(row->name, row->className);
        break;
    case StudentRowDelegate::Action::NewViolation:
        emit newViolationRequested(row->name, row->className);
        break;
    case StudentRowDelegate::Action::NewParentCall:
        emit newParentCallRequested(row->name, row->className);
        break;
    }
}

/*
 * Paints and feeds the home dashboard: a banner, five clickable metric cards and two list panels,
 * one for at-risk students and one for recent cases. The constructor builds the widgets and ends
 * with refresh(), which pulls names, figures and rows out of ApiService and its OfflineStore. The
 * rows go into JSON list models, and delegates sharing one base class draw them straight from the
 * stored records. Clicks leave through navigate, with a tab index and an optional argument saying
 * what to open there. refresh() can be called often, because it remembers the store revisions,
 * date and settings it last read from and skips the lists while these are unchanged.
 */
#include "ribbon_home_view.h"

#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "utils/clock.h"
#include "views/cases/ribbon_cases_view_state.h"
#include "views/discipline/early_warning.h"
#include "views/discipline/ribbon_discipline_view_state.h"
#include "widgets/brand.h"
#include "widgets/icons.h"
#include "widgets/json_list_model.h"
#include "widgets/row_actions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <numeric>

namespace {

// Must hold both text lines: the first starts 9 px down, the second 19 px lower and 18 px high, so
// the texts end at 9 + 19 + 18 = 46 of the 54 px.
constexpr int kRowHeight = 54;

// Painting, the row descriptions and the click handler share this lookup with the same fallbacks,
// so a click on an at-risk row passes on exactly the name the row shows, "Siswa" included.
QString textOr(const Json& record, const char* key, const char* fallback)
{
    return json::qs(json::firstText(record, {key}, fallback));
}

// Draws text elided to a width.
void drawElided(QPainter& p, const QRect& r, const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    // The text is measured with the painter's current font, so the font has to be set before the
    // call; otherwise the cut falls in the wrong place.
    p.drawText(r, align, p.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
}

// One row of a home panel: a leading tile, two lines of text, optional trailing content and a chevron.
class HomeRowDelegate : public QStyledItemDelegate {
public:
    // `hover` fills the row under the pointer and `chevron` tints the arrow at the right edge;
    // subclasses choose both to match their panel.
    HomeRowDelegate(QColor hover, QColor chevron, QObject* parent)
        : QStyledItemDelegate(parent), _hover(hover), _chevron(chevron)
    {
    }
    // The height does not depend on the record. makeList turns on uniform item sizes on the
    // strength of that, so a delegate with rows of varying height could not use it unchanged.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, kRowHeight}; }
    // Fixes the layout and the drawing order, and leaves the tile, the trailing content and the
    // two texts to the subclass. The trailing part is painted before the texts because its result
    // decides where they are elided.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cast is unchecked: the view's model must be a JsonListModel itself, not a proxy
        // around one. makeList keeps to this by accepting only a JsonListModel.
        const auto* model = static_cast<const JsonListModel*>(index.model());
        const Json& r = model->record(index.row());
        const QRect rect = option.rect;
        // The view uses one painter for its rows, so the pens, brushes and fonts changed below
        // must not carry over into the next row.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver)
            p->fillRect(rect, _hover);
        p->setPen(QColor(0xF1, 0xF5, 0xF9));
        p->drawLine(rect.bottomLeft() + QPoint(12, 0), rect.bottomRight() - QPoint(12, 0));
        // A 34 px square centred on the row: with the row's top at 0, center().y() is 26 and the
        // tile starts at 9, level with the first text line.
        const QRect tile(rect.left() + 12, rect.center().y() - 17, 34, 34);
        // paintLeading relies on this: the circle and the rounded square are filled without an
        // outline.
        p->setPen(Qt::NoPen);
        paintLeading(*p, tile, r, option.font);
        // The trailing area stops 40 px short of the row's right edge, which keeps the chevron's
        // place free whatever a subclass paints there.
        const int textRight = paintTrailing(*p, QRect(rect.left(), rect.top(), rect.width() - 40, rect.height()), r,
                                            index, option.font);
        // The 24 px are a 12 px gap on either side of the text. In a row 400 px wide starting at 0
        // and without trailing content, the tile ends at 45 and textRight is 359, so the text
        // starts at 57 and is 359 - 45 - 24 = 290 px wide.
        const QRect textRect(tile.right() + 12, rect.top() + 9, textRight - tile.right() - 24, 18);
        QFont f = option.font;
        f.setBold(true);
        f.setPixelSize(13);
        p->setFont(f);
        p->setPen(Theme::text);
        drawElided(*p, textRect, title(r));
        f.setBold(false);
        f.setPixelSize(11);
        p->setFont(f);
        p->setPen(Theme::grey);
        drawElided(*p, textRect.translated(0, 19), subtitle(r));
        p->drawPixmap(rect.right() - 30, rect.center().y() - 9, Icons::pixmap(QStringLiteral("chevron_right"), _chevron, 18));
        p->restore();
        // Drawn after restore(), so the frame starts from the view's own painter state and lies on
        // top of the row's contents.
        RowActions::paintFocusFrame(p, option, rect.adjusted(4, 2, -4, -2), 8);
    }

protected:
    // Called with antialiasing on and no pen. An implementation may leave the pen, brush and font
    // changed, since paint() sets its own before drawing the texts.
    virtual void paintLeading(QPainter& p, const QRect& tile, const Json& record, const QFont& font) const = 0;
    // Paints what stands right of the texts inside `area`; gives the x where the texts must end.
    virtual int paintTrailing(QPainter&, const QRect& area, const Json&, const QModelIndex&, const QFont&) const
    {
        // With nothing painted on the right, the texts may run up to the space kept for the
        // chevron.
        return area.right();
    }
    virtual QString title(const Json& record) const = 0;
    virtual QString subtitle(const Json& record) const = 0;

private:
    QColor _hover;
    QColor _chevron;
};

} // namespace

// The dashboard's latest cases with their red marks, worked out when the records are set.
class RecentCasesModel : public JsonListModel {
public:
    using JsonListModel::JsonListModel;
    // Works out the marks once per record set instead of on each repaint. They are matched to the
    // records by position alone, so both must be replaced together; records set by another route
    // would be shown with the old marks. Anything but an array leaves no marks.
    void setCases(Json records)
    {
        // Read once before the loop, so that the rows are all measured against the same day even
        // around midnight.
        const QDate today = QDate::fromString(Clock::todayIso(), Qt::ISODate);
        const int threshold = CaseRules::readStaleSessionDays();
        // Without this the new marks would be appended behind the old ones and the rows would show
        // marks of earlier records.
        _marks.clear();
        if (records.is_array())
            for (const Json& r : records)
                _marks.push_back(
                    CaseRules::staleMark(CaseRules::sessionGap(CounselingCaseModel::fromJson(r), today), threshold));
        // Comes last for two reasons: the loop above still reads `records`, which is moved from
        // here, and a view that asks for data on the change must already find the new marks.
        setRecords(std::move(records));
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // An invalid index or a row without a mark gives an empty string, which paintTrailing and
        // the row description both take as "no mark". Other roles go to the base class.
        if (role == CaseRules::kStaleMarkRole)
            return index.isValid() && size_t(index.row()) < _marks.size() ? _marks[size_t(index.row())] : QString();
        return JsonListModel::data(index, role);
    }

private:
    // One entry per record in the same order; the row number is the index.
    std::vector<QString> _marks;
};

// Goes through DisciplineRules::totalPoints, so the circle here and the row's description give the
// same whole number as the radar: a stored 54.5 reads "55" in both places.
QString RibbonHomeView::atRiskBadgeText(const Json& row)
{
    return QString::number(DisciplineRules::totalPoints(row));
}

namespace {

// Keeps the base class's empty trailing part, so the name and class get the full width up to the
// chevron.
class AtRiskDelegate : public HomeRowDelegate {
public:
    explicit AtRiskDelegate(QObject* parent) : HomeRowDelegate(QColor(0xFE, 0xF2, 0xF2), Theme::red, parent) {}

protected:
    void paintLeading(QPainter& p, const QRect& tile, const Json& r, const QFont& font) const override
    {
        // Red circle with the points.
        p.setBrush(QColor(0xFE, 0xE2, 0xE2));
        p.drawEllipse(tile);
        QFont f = font;
        f.setBold(true);
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(Theme::red);
        p.drawText(tile, Qt::AlignCenter, RibbonHomeView::atRiskBadgeText(r));
    }
    QString title(const Json& r) const override { return textOr(r, "name", "Siswa"); }
    QString subtitle(const Json& r) const override { return QStringLiteral("Kelas ") + textOr(r, "class_name", "-"); }
};

// Adds a status pill and, when the model supplies one, a stale mark to the right of the texts; it
// therefore needs a model that answers CaseRules::kStaleMarkRole for the mark to appear.
class RecentCaseDelegate : public HomeRowDelegate {
public:
    explicit RecentCaseDelegate(QObject* parent) : HomeRowDelegate(QColor(0xFA, 0xF5, 0xFF), Theme::grey, parent) {}

protected:
    void paintLeading(QPainter& p, const QRect& tile, const Json&, const QFont&) const override
    {
        p.setBrush(QColor(0xF3, 0xE8, 0xFF));
        p.drawRoundedRect(tile, 8, 8);
        // Half of the 18 px icon is taken off the centre to place its top left corner.
        p.drawPixmap(tile.center() - QPoint(9, 9), Icons::pixmap(QStringLiteral("person"), Theme::purple, 18));
    }
    // Lays out from right to left, the pill first and then the mark, and returns the left edge of
    // the last thing drawn, where the title and subtitle have to end.
    int paintTrailing(QPainter& p, const QRect& area, const Json& r, const QModelIndex& index,
                      const QFont& font) const override
    {
        // Status pill: only the exact status "open" is a new case.
        const auto status = r.find("status");
        // The type test must stand before get_ref, which throws when the value is not a string. A
        // missing status, a number or "Open" with a capital all fall through to "Sedang
        // Ditangani".
        const bool isNew = status != r.end() && status->is_string() && status->get_ref<const std::string&>() == "open";
        const QString pill = isNew ? QStringLiteral("Kasus Baru") : QStringLiteral("Sedang Ditangani");
        const QColor color = isNew ? Theme::blue : Theme::purple;
        QFont f = font;
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        // Measured after setFont, with 8 px of padding on each side: a label 60 px wide makes a
        // pill of 76 px.
        const int width = p.fontMetrics().horizontalAdvance(pill) + 16;
        const QRect pillRect(area.right() - width, area.center().y() - 10, width, 20);
        p.setPen(Qt::NoPen);
        // The pill's own colour at an alpha of 28 out of 255 gives a pale background on which the
        // same colour at full strength stays readable.
        p.setBrush(QColor(color.red(), color.green(), color.blue(), 28));
        p.drawRoundedRect(pillRect, 10, 10);
        p.setPen(color);
        p.drawText(pillRect, Qt::AlignCenter, pill);
        // Before the pill, in red: how long an active case has gone without a session when that is too long.
        const QString mark = index.data(CaseRules::kStaleMarkRole).toString();
        if (mark.isEmpty())
            return pillRect.left();
        // The mark is a pixel larger than the pill's label, so the font is set again before the
        // width is measured.
        f.setPixelSize(11);
        p.setFont(f);
        const int markWidth = p.fontMetrics().horizontalAdvance(mark);
        // Continues leftwards with a 10 px gap. With a pill starting at 283 and a mark 80 px wide,
        // the mark starts at 283 - 10 - 80 = 193, and the texts are elided before that point
        // instead of before 283.
        const QRect markRect(pillRect.left() - 10 - markWidth, area.top(), markWidth, area.height());
        p.setPen(Theme::red);
        p.drawText(markRect, Qt::AlignRight | Qt::AlignVCenter, mark);
        return markRect.left();
    }
    QString title(const Json& r) const override { return textOr(r, "case_title", "Kasus Siswa"); }
    QString subtitle(const Json& r) const override
    {
        return textOr(r, "student_name", "") + QStringLiteral(" • Kelas ") + textOr(r, "student_class", "") +
               QStringLiteral(" • ") + textOr(r, "category", "");
    }
};

// The view takes ownership of neither the model nor the delegate, so the caller has to give both a
// parent that lives as long as the list; the home view passes itself.
QListView* makeList(QWidget* parent, const QString& objectName, JsonListModel* model, QStyledItemDelegate* delegate)
{
    auto* list = new QListView(parent);
    list->setObjectName(objectName);
    list->setModel(model);
    list->setItemDelegate(delegate);
    list->setMouseTracking(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    // A click on a row navigates away, so no row is left looking selected.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setStyleSheet(QStringLiteral("QListView { background: white; border: none; }"));
    list->viewport()->setCursor(Qt::PointingHandCursor);
    return list;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

MetricCard::MetricCard(const QString& objectName, const QString& icon, const QString& label, QWidget* parent)
    : QAbstractButton(parent), _icon(icon), _label(label), _color(Theme::purple)
{
    setObjectName(objectName);
    setMinimumHeight(104);
    setCursor(Qt::PointingHandCursor);
    // Asks for a repaint when the pointer enters or leaves, which the border colour depends on.
    setAttribute(Qt::WA_Hover);
    // The card can be reached with Tab but does not take the focus on a click, so the blue focus
    // border follows the keyboard only.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(_label + QStringLiteral(": ") + figureText());
}

// The accessible name contains the figure, for example "Data Siswa: 120", so it has to be rebuilt
// with each new value or a screen reader would keep announcing the old one.
void MetricCard::setFigure(qint64 value, const QColor& color)
{
    _value = value;
    _color = color;
    setAccessibleName(_label + QStringLiteral(": ") + figureText());
    update();
}

// Return without a modifier presses the card through animateClick(), so that the same clicked
// signal fires as for the mouse. Other keys, Space among them, are left to the base class.
void MetricCard::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// Serves the accessible name; paintEvent formats `_value` by itself, so a change of number format
// has to be made in both places.
QString MetricCard::figureText() const
{
    return QString::number(_value);
}

void MetricCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the 2 px focus pen, which is centred on the edge and reaches 1 px
    // outside the card.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -2);
    // Focus wins over hover: a focused card keeps its blue border while the pointer is on it.
    p.setPen(hasFocus() ? QPen(Theme::blue, 2) : QPen(_hover ? _color.lighter(150) : Theme::lightGrey, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 10, 10);
    const QRectF tile(card.left() + 14, card.top() + 14, 38, 38);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(_color.red(), _color.green(), _color.blue(), 30));
    p.drawRoundedRect(tile, 9, 9);
    p.drawPixmap(tile.topLeft() + QPointF(8, 8), Icons::pixmap(_icon, _color, 22));
    p.drawPixmap(QPointF(card.right() - 30, card.top() + 14), Icons::pixmap(QStringLiteral("arrow_forward"), Theme::grey, 16));
    QFont f = font();
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(_color);
    // The figure starts 64 px from the card's left edge (14 + 38 + 12). In a card 200 px wide it
    // may run to 164, just short of the arrow at 170.
    p.drawText(QRectF(tile.right() + 12, card.top() + 10, card.width() - 100, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(_value));
    f.setPixelSize(12);
    f.setBold(false);
    p.setFont(f);
    p.setPen(Theme::grey);
    // Placed from the bottom, so it moves down as the card grows. At the minimum height of 104 the
    // card ends at 102 and the label starts at 66, still below the tile, which ends at 53.
    p.drawText(QRectF(card.left() + 14, card.bottom() - 36, card.width() - 28, 24), Qt::AlignLeft | Qt::AlignVCenter, _label);
}

void MetricCard::enterEvent(QEnterEvent*)
{
    _hover = true;
    update();
}

void MetricCard::leaveEvent(QEvent*)
{
    _hover = false;
    update();
}

// ---------------------------------------------------------------------------------------------------------

RibbonHomeView::RibbonHomeView(ApiService& api, QWidget* parent) : QWidget(parent), _api(api)
{
    setObjectName(QStringLiteral("ribbonHomeView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The content follows the window's size and scrolls only when its minimum size no longer fits.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: %1; }").arg(Theme::page.name()));
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("homeContent"));
    content->setStyleSheet(QStringLiteral("#homeContent { background: %1; }").arg(Theme::page.name()));
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(14);
    // The parts are made inside the content they are laid out in: moved there, each would be styled again.
    layout->addWidget(buildBanner(content));

    auto* cards = new QHBoxLayout();
    cards->setSpacing(12);
    _students = new MetricCard(QStringLiteral("cardStudents"), QStringLiteral("groups"), QStringLiteral("Data Siswa"), content);
    _activeCases = new MetricCard(QStringLiteral("cardActiveCases"), QStringLiteral("folder_open"), QStringLiteral("Kasus Aktif"), content);
    _atRisk = new MetricCard(QStringLiteral("cardAtRisk"), QStringLiteral("gpp_maybe"), QStringLiteral("Siswa At-Risk"), content);
    _referrals = new MetricCard(QStringLiteral("cardReferrals"), QStringLiteral("move_to_inbox"), QStringLiteral("Rujukan Masuk"), content);
    _pending = new MetricCard(QStringLiteral("cardPendingSync"), QStringLiteral("cloud_sync"), QStringLiteral("Pending Sync"), content);
    for (auto* c : {_students, _activeCases, _atRisk, _referrals, _pending})
        cards->addWidget(c, 1);
    layout->addLayout(cards);
    // The second argument of navigate tells the target tab what to show and takes several forms in
    // this view: empty from the cards, a qint64 case id, a student's name, or a map holding a
    // filter.
    connect(_students, &MetricCard::clicked, this, [this] { emit navigate(1, {}); });
    connect(_activeCases, &MetricCard::clicked, this, [this] { emit navigate(2, {}); });
    connect(_atRisk, &MetricCard::clicked, this, [this] { emit navigate(3, {}); });
    connect(_referrals, &MetricCard::clicked, this, [this] { emit navigate(4, {}); });
    // Starts the sync on its own: no notices; the change notifications redraw the figures.
    connect(_pending, &MetricCard::clicked, this, [this] { _api.syncData(); });

    _atRiskModel = new JsonListModel(this);
    _casesModel = new RecentCasesModel(this);
    auto* atRiskList = makeList(content, QStringLiteral("atRiskList"), _atRiskModel, new AtRiskDelegate(this));
    auto* casesList = makeList(content, QStringLiteral("recentCasesList"), _casesModel, new RecentCaseDelegate(this));
    // Held in a variable because the mouse click and the keyboard action below must do the same
    // thing; openCase is shared in the same way.
    const auto openAtRisk = [this](const QModelIndex& index) {
        emit navigate(3, textOr(_atRiskModel->record(index.row()), "name", "Siswa"));
    };
    const auto openCase = [this](const QModelIndex& index) {
        const Json& record = _casesModel->record(index.row());
        // Only an integer id selects a case; a case without one (missing, text) opens the tab only.
        const Json id = record.value("id", Json());
        // An id of 42 goes out as a qint64 of 42, while the text "42" gives nullopt and so an
        // empty QVariant.
        const auto number = id.is_number_integer() ? json::wholeNumber(id) : std::nullopt;
        emit navigate(2, number ? QVariant::fromValue<qint64>(*number) : QVariant());
    };
    connect(atRiskList, &QListView::clicked, this, openAtRisk);
    connect(casesList, &QListView::clicked, this, openCase);
    // Enter opens the row as a click does.
    RowActions::attach(atRiskList, {.activate = openAtRisk, .describe = [this](const QModelIndex& index) {
                                        const Json& r = _atRiskModel->record(index.row());
                                        return QStringLiteral("%1, Kelas %2, %3 poin")
                                            .arg(textOr(r, "name", "Siswa"), textOr(r, "class_name", "-"),
                                                 atRiskBadgeText(r));
                                    }});
    RowActions::attach(casesList, {.activate = openCase, .describe = [this](const QModelIndex& index) {
                                       const Json& r = _casesModel->record(index.row());
                                       // Read through the model's role, as the delegate does, so
                                       // the description mentions a mark exactly when the row
                                       // shows one.
                                       const QString mark = index.data(CaseRules::kStaleMarkRole).toString();
                                       // Blank parts are dropped before joining, so that no stray
                                       // commas are left: title "A", student "B", class "X" with
                                       // an empty category and mark reads "A, B, Kelas X".
                                       return QStringList{textOr(r, "case_title", "Kasus Siswa"),
                                                          textOr(r, "student_name", ""),
                                                          QStringLiteral("Kelas ") + textOr(r, "student_class", ""),
                                                          textOr(r, "category", ""), mark}
                                           .filter(QRegularExpression(QStringLiteral("\\S")))
                                           .join(QStringLiteral(", "));
                                   }});

    auto* plus = new QPushButton(QStringLiteral("+ Poin"), content);
    plus->setObjectName(QStringLiteral("homeAddPoint"));
    plus->setCursor(Qt::PointingHandCursor);
    plus->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; font-weight: 700; background: transparent;"
                                       " padding: 2px 6px; } QPushButton:hover { background: #FEE2E2; border-radius: 4px; }")
                            .arg(Theme::red.name()));
    connect(plus, &QPushButton::clicked, this, &RibbonHomeView::newViolationRequested);

    // How many at-risk students are a few points short of a warning level; opens the radar filtered to them.
    _nearThreshold = new QPushButton(content);
    // Has no caption yet; refresh() sets it from the number of students found.
    _nearThreshold->setObjectName(QStringLiteral("homeNearThreshold"));
    _nearThreshold->setCursor(Qt::PointingHandCursor);
    _nearThreshold->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #FDBA74; border-radius: 10px; color: %1;"
                                                 " background: #FFF7ED; font-size: 11px; font-weight: 700; padding: 2px 9px; }"
                                                 " QPushButton:hover { background: #FFEDD5; }")
                                      .arg(Theme::deepOrange.name()));
    connect(_nearThreshold, &QPushButton::clicked, this,
            [this] { emit navigate(3, QVariantMap{{QStringLiteral("filter"), QStringLiteral("nearThreshold")}}); });
    // buildPanel takes a single action widget for its header, so the two buttons are wrapped in
    // one.
    auto* atRiskActions = new QWidget(content);
    auto* actionRow = new QHBoxLayout(atRiskActions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(6);
    actionRow->addWidget(_nearThreshold);
    actionRow->addWidget(plus);

    auto* atRiskEmpty = new QLabel(QStringLiteral("Tidak ada siswa berstatus pantauan khusus (At-Risk)."), content);
    auto* casesEmpty = new QLabel(QStringLiteral("Belum ada rekam kasus konseling."), content);
    auto* panels = new QHBoxLayout();
    panels->setSpacing(14);
    // The stretch factors 4 and 6 split the width between the panels: of 1000 px, less the 14 px
    // gap, roughly 394 and 592. The call also fills `_atRiskStack`, which refresh() needs.
    panels->addWidget(buildPanel(content, QStringLiteral("atRiskPanel"), QStringLiteral("shield"), Theme::red,
                                 QStringLiteral("Siswa Pantauan Khusus (At-Risk)"), atRiskActions, atRiskList, atRiskEmpty,
                                 _atRiskStack),
                      4);
    panels->addWidget(buildPanel(content, QStringLiteral("recentCasesPanel"), QStringLiteral("history"), Theme::purple,
                                 QStringLiteral("Aktivitas Kasus Konseling Terbaru"), nullptr, casesList, casesEmpty,
                                 _casesStack),
                      6);
    layout->addLayout(panels, 1);
    // Has to stay at the end: it writes to the labels, cards, models and both stacks, which exist
    // only from here on.
    refresh();
}

// Sets up `_title` and `_subtitle` without text; refresh() fills them with the counselor's and the
// school's name.
QWidget* RibbonHomeView::buildBanner(QWidget* parent)
{
    auto* banner = new QWidget(parent);
    banner->setObjectName(QStringLiteral("homeBanner"));
    banner->setAttribute(Qt::WA_StyledBackground, true);
    banner->setStyleSheet(QStringLiteral("#homeBanner { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1,"
                                         " stop:1 %2); border-radius: 12px; } #homeBanner QLabel { color: white; }")
                              .arg(Theme::darkPurple.name(), Theme::purple.name()));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(18, 16, 18, 16);
    row->setSpacing(14);
    auto* tile = new QLabel(banner);
    tile->setFixedSize(60, 60);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.16); border-radius: 12px;"));
    tile->setPixmap(Brand::logoOrShield(40, Qt::white));
    row->addWidget(tile);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    _title = new QLabel(banner);
    // The names come from data, so a "<" or "&" in them is shown as it is instead of being read as
    // rich text.
    _title->setTextFormat(Qt::PlainText);
    _title->setObjectName(QStringLiteral("homeTitle"));
    _title->setStyleSheet(QStringLiteral("font-size: 19px; font-weight: 700;"));
    _subtitle = new QLabel(banner);
    _subtitle->setTextFormat(Qt::PlainText);
    _subtitle->setObjectName(QStringLiteral("homeSubtitle"));
    _subtitle->setStyleSheet(QStringLiteral("font-size: 12px; color: rgba(255,255,255,0.85);"));
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    row->addLayout(texts, 1);
    auto* button = new QPushButton(Icons::icon(QStringLiteral("add"), Theme::purple, 18), QStringLiteral("Catat Kasus Baru"),
                                   banner);
    button->setObjectName(QStringLiteral("homeNewCase"));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: none; border-radius: 8px;"
                                         " padding: 9px 16px; font-weight: 700; } QPushButton:hover { background: #F3E8FF; }")
                              .arg(Theme::purple.name()));
    connect(button, &QPushButton::clicked, this, &RibbonHomeView::newCaseRequested);
    row->addWidget(button);
    return banner;
}

// `stack` is an output: the caller's member is pointed at the new stacked widget so that refresh()
// can switch pages. The list and the empty label are handed over to that stack, whatever parent
// they were made with.
QWidget* RibbonHomeView::buildPanel(QWidget* parent, const QString& objectName, const QString& icon,
                                    const QColor& iconColor, const QString& title, QWidget* action, QListView* list,
                                    QLabel* empty, QStackedWidget*& stack)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(objectName);
    panel->setAttribute(Qt::WA_StyledBackground, true);
    // The id selector keeps the border on the panel itself; a rule without it would draw a border
    // around the child widgets too.
    panel->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid %2; border-radius: 10px; }")
                             .arg(objectName, Theme::lightGrey.name()));
    panel->setMinimumHeight(220);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(1, 12, 1, 8);
    col->setSpacing(6);
    auto* header = new QHBoxLayout();
    header->setContentsMargins(14, 0, 12, 0);
    auto* iconLabel = new QLabel(panel);
    iconLabel->setPixmap(Icons::pixmap(icon, iconColor, 18));
    auto* titleLabel = new QLabel(title, panel);
    titleLabel->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700; color: %1;").arg(Theme::text.name()));
    header->addWidget(iconLabel);
    header->addWidget(titleLabel, 1);
    // The cases panel passes nullptr and gets a header with only the icon and title.
    if (action)
        header->addWidget(action);
    col->addLayout(header);
    auto* rule = new QFrame(panel);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: #F1F5F9;"));
    col->addWidget(rule);
    stack = new QStackedWidget(panel);
    empty->setObjectName(objectName + QStringLiteral("Empty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    empty->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; padding: 24px;").arg(Theme::grey.name()));
    // The order is fixed: refresh() picks page 0 for the list and page 1 for the empty message.
    stack->addWidget(list);
    stack->addWidget(empty);
    col->addWidget(stack, 1);
    return panel;
}

// Works in two steps. The banner texts and the pending count are set on each call, since the
// comparison below does not cover them; the other figures and the lists are rebuilt only when
// something they are read from has changed.
void RibbonHomeView::refresh()
{
    _title->setText(QStringLiteral("Pusat Komando Bimbingan Konseling — ") + _api.counselorName());
    _subtitle->setText(_api.schoolName() + QStringLiteral(" • Database Administrasi Konseling & Kedisiplinan Siswa."));
    const int pending = _api.pendingCount();
    _pending->setFigure(pending, pending == 0 ? Theme::teal : Theme::deepOrange);

    const OfflineStore& store = _api.store();
    const int nearPoints = EarlyWarning::readSettings().nearPoints;
    // Holds what the figures and lists depend on. The date is included because the marks on stale
    // cases change overnight without any change in the store, and the two settings because they
    // move the near-threshold count and the marks. A new source shown on this page has to be added
    // here, or its changes will not appear.
    std::vector<qint64> readFrom = {
        qint64(store.revision("students")),
        qint64(store.revision("cases")),
        qint64(store.revision("at_risk")),
        qint64(store.revision("referrals")),
        qint64(store.revision("appointments")),
        QDate::fromString(Clock::todayIso(), Qt::ISODate).toJulianDay(),
        nearPoints,
        CaseRules::readStaleSessionDays(),
    };
    // If only the at-risk revision goes from 7 to 8, the vectors differ and everything below runs;
    // with equal values the lists and their scroll positions are left alone.
    if (readFrom == _readFrom)
        return;
    _readFrom = std::move(readFrom);

    // Not const, because the recent cases are moved out of it at the end.
    DashboardSummary summary = _api.dashboardFigures();
    // The rows are the stored list itself, shared rather than copied.
    const std::shared_ptr<const Json> atRisk = store.snapshot("at_risk");
    _students->setFigure(store.studentCount(), Theme::purple);
    _activeCases->setFigure(summary.activeCases, Theme::purple);
    _atRisk->setFigure(summary.atRiskStudents, Theme::red);
    _referrals->setFigure(summary.pendingReferrals, Theme::darkAmber);
    const auto near = EarlyWarning::approaching(*atRisk, nearPoints);
    _nearThreshold->setText(EarlyWarning::dashboardLine(qint64(near.size())));
    // empty() is true for an empty array and also for a null value, so both show the message.
    _atRiskStack->setCurrentIndex(atRisk->empty() ? 1 : 0);
    // Must be asked before the last line moves the cases away.
    _casesStack->setCurrentIndex(summary.recentCases.empty() ? 1 : 0);
    // The model takes the shared list plus the positions to show. The panel shows the whole list
    // in stored order, so three students give 0, 1, 2.
    std::vector<size_t> rows(atRisk->size());
    std::iota(rows.begin(), rows.end(), size_t(0));
    _atRiskModel->setRows(atRisk, std::move(rows));
    _casesModel->setCases(std::move(summary.recentCases));
}

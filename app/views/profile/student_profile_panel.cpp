/*
 * Shows one student's profile: a header card with quick actions, and a filterable timeline of the
 * records about the student. showStudent reads a Profile from the index into _profile, render
 * fills the header from it, and applyFilter hands the timeline to ProfileTimelineModel, which
 * keeps only a pointer and the positions that pass the filter. TimelineDelegate paints from that
 * same pointer, so a new _profile must reach the model before any row is read again. Change
 * notifications only mark the index stale; it is rebuilt on the next read, either by a queued
 * refresh or when the panel is shown.
 */
#include "student_profile_panel.h"

#include "widgets/row_actions.h"

#include "student_summary_dialog.h"

#include "services/sync/api_service.h"
#include "services/sync/offline_store.h"
#include "utils/clock.h"
#include "views/discipline/ribbon_discipline_view_state.h"
#include "widgets/icons.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using StudentProfile::Entry;
using StudentProfile::Kind;

namespace {

// Height of every timeline row in pixels. The list is told that all items have one size, so the
// height must not depend on the entry.
constexpr int kRowHeight = 50;
// Lower limit of both date editors. Records dated earlier do not widen the span that showStudent
// works out, since the editors could not show such a date.
const QDate kEarliest(2000, 1, 1);

// The tag colour of a timeline row. The kind decides it, except for points, where the entry itself
// is looked at.
QColor kindColor(const Entry& e)
{
    switch (e.kind) {
    case Kind::Case:
        return Theme::purple;
    case Kind::Session:
        return Theme::teal;
    case Kind::Point:
        // Tested before the sign, so a correction is grey even when its title contains a plus.
        if (e.correction)
            return Theme::grey;
        // The sign is read from the title, not from `points`: "Pelanggaran +10" is red, a title
        // without a plus is green. A change to how point titles are worded changes this colour
        // too.
        return e.title.contains(QLatin1Char('+')) ? Theme::red : Theme::green;
    case Kind::Referral:
        return Theme::amber;
    case Kind::Appointment:
        return Theme::blue;
    case Kind::ParentCall:
        return Theme::deepOrange;
    case Kind::HomeVisit:
        return Theme::green;
    case Kind::Assessment:
        return Theme::pink;
    }
    // Reached only by a value that is none of the enumerators. With no default label above, a
    // compiler can still warn when a new Kind is left out.
    return Theme::grey;
}

// Turns the tone the discipline rules give a warning level into a theme colour; render uses it for
// the points badge.
QColor toneColor(DisciplineRules::Tone tone)
{
    switch (tone) {
    case DisciplineRules::Tone::Purple:
        return Theme::purple;
    case DisciplineRules::Tone::Amber:
        return Theme::amber;
    case DisciplineRules::Tone::DeepOrange:
        return Theme::deepOrange;
    case DisciplineRules::Tone::Red:
        return Theme::red;
    case DisciplineRules::Tone::Blue:
        return Theme::blue;
    case DisciplineRules::Tone::Green:
        return Theme::green;
    }
    return Theme::grey;
}

// Works on its own copy of the colour, so the shared theme colour keeps its alpha. Alpha runs from
// 0 to 255: 30 is about 12 percent opaque.
QColor tint(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// Sizes are in pixels, not points, so the text keeps step with the fixed pixel offsets used in
// paint.
QFont pixelFont(const QFont& base, int px, QFont::Weight weight)
{
    QFont f(base);
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

// "2026-12-05" becomes "5 Des 2026": month 12 reads element 11 of the table. An empty or
// unreadable date gives "Tanpa tanggal", and the table is not touched then, because an invalid
// date has month 0 and would index before its start.
QString shortDate(const QString& iso)
{
    const QDate d = QDate::fromString(iso, QStringLiteral("yyyy-MM-dd"));
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "Mei", "Jun", "Jul", "Agu", "Sep", "Okt", "Nov", "Des"};
    return d.isValid() ? QStringLiteral("%1 %2 %3").arg(d.day()).arg(QLatin1String(months[d.month() - 1])).arg(d.year())
                       : QStringLiteral("Tanpa tanggal");
}

// One timeline row: date at the left, the kind as a coloured tag, the title over the detail, and the
// "cocok nama" mark at the right for a record matched by name.
class TimelineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The width follows the view but is at least 1, so the hint is not empty when the option
    // carries no rectangle yet.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {std::max(option.rect.width(), 1), kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The model passes the entry as an untyped pointer, so the cast must name the same type
        // that data() stored. It points into the panel's profile and must not be kept after
        // painting.
        const auto* e = static_cast<const Entry*>(index.data(ProfileTimelineModel::EntryRole).value<const void*>());
        if (!e)
            return;
        // The view uses one painter for all rows; the matching restore keeps the fonts, pens and
        // brushes set here from leaking into the next row.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        if (option.state & QStyle::State_Selected)
            p->fillRect(r, tint(Theme::purple, 22));
        else if (option.state & QStyle::State_MouseOver)
            p->fillRect(r, Theme::page);
        p->setPen(QPen(Theme::lightGrey, 1));
        // The half pixel puts the one-pixel line on the centre of the last pixel row, so
        // antialiasing does not smear it over two. In a row from 0 to 49 the line lies at 49.5.
        p->drawLine(QPointF(r.left() + 8, r.bottom() + 0.5), QPointF(r.right() - 8, r.bottom() + 0.5));

        const QFont dateFont = pixelFont(option.font, 12, QFont::Medium);
        p->setFont(dateFont);
        p->setPen(Theme::grey);
        // The date column runs from 12 to 108 pixels, which leaves 8 pixels before the tag at 116.
        p->drawText(QRect(r.left() + 12, r.top(), 96, r.height()), Qt::AlignLeft | Qt::AlignVCenter, shortDate(e->date));

        // Kind tag.
        const QColor color = kindColor(*e);
        const QFont tagFont = pixelFont(option.font, 11, QFont::DemiBold);
        const QFontMetrics tagMetrics(tagFont);
        const QString kind = StudentProfile::kindLabel(e->kind);
        // A slot of fixed width. The tag drawn in it may be narrower, but the title is placed
        // after the whole slot, so titles line up whatever the kind.
        const QRect tag(r.left() + 116, r.center().y() - 10, 150, 20);
        p->setPen(Qt::NoPen);
        p->setBrush(tint(color, 30));
        // Text width plus 8 pixels of padding on each side, capped at the slot: a 60 pixel label
        // gives a tag of 76.
        const int tagWidth = std::min(tag.width(), tagMetrics.horizontalAdvance(kind) + 16);
        p->drawRoundedRect(QRect(tag.left(), tag.top(), tagWidth, tag.height()), 4, 4);
        p->setPen(color.darker(115));
        p->setFont(tagFont);
        // Text is cut only when the cap above applied. Otherwise the allowed width, tagWidth - 8,
        // is still 8 pixels more than the label needs.
        p->drawText(QRect(tag.left(), tag.top(), tagWidth, tag.height()), Qt::AlignCenter,
                    tagMetrics.elidedText(kind, Qt::ElideRight, tagWidth - 8));

        // "cocok nama" mark.
        int right = r.right() - 12;
        // The mark is laid out before the title because it moves `right` inwards, and the title
        // and detail get only what is left. It is drawn in the tag font, still set on the painter,
        // which is why tagMetrics measures it.
        if (e->nameMatch) {
            const QString mark = QStringLiteral("cocok nama");
            const int w = tagMetrics.horizontalAdvance(mark) + 14;
            const QRect markRect(right - w, r.center().y() - 10, w, 20);
            p->setPen(QPen(Theme::amber, 1));
            p->setBrush(Qt::NoBrush);
            // An outline is drawn one pixel beyond the right and bottom of its rectangle; the
            // adjustment keeps it within markRect.
            p->drawRoundedRect(markRect.adjusted(0, 0, -1, -1), 4, 4);
            p->setPen(Theme::darkAmber);
            p->drawText(markRect, Qt::AlignCenter, mark);
            right = markRect.left() - 10;
        }

        // The slot ends at 265 pixels from the row's left edge (116 + 150 - 1), so the text starts
        // at 279.
        const int left = tag.right() + 14;
        // On a very narrow view the mark can reach past the text start; the width then stays at 0
        // instead of going negative.
        const int width = std::max(0, right - left);
        const QFont titleFont = pixelFont(option.font, 13, QFont::DemiBold);
        const QFont detailFont = pixelFont(option.font, 12, QFont::Normal);
        const QFontMetrics titleMetrics(titleFont);
        const QFontMetrics detailMetrics(detailFont);
        const bool hasDetail = !e->detail.isEmpty();
        // Title and detail are centred as one block, and a row without detail centres the title
        // alone. With line heights of 16 and 15 the block is 16 + 2 + 15 = 33, so it starts (50 -
        // 33) / 2 = 8 pixels down.
        const int block = titleMetrics.height() + (hasDetail ? 2 + detailMetrics.height() : 0);
        const int top = r.top() + (r.height() - block) / 2;
        p->setFont(titleFont);
        p->setPen(e->corrected ? Theme::grey : Theme::text);
        // A copy, so the suffix is only painted and the entry stays as it is. The suffix is added
        // before the text is shortened, so it can be cut off in a narrow row.
        QString title = e->title;
        if (e->corrected)
            title += QStringLiteral(" (dikoreksi)");
        p->drawText(QRect(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    titleMetrics.elidedText(title, Qt::ElideRight, width));
        if (hasDetail) {
            p->setFont(detailFont);
            p->setPen(Theme::grey);
            p->drawText(QRect(left, top + titleMetrics.height() + 2, width, detailMetrics.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, detailMetrics.elidedText(e->detail, Qt::ElideRight, width));
        }
        p->restore();
    }
};

// Builds a white button whose text, border and icon share one colour. The parent owns it; the
// caller still has to lay it out and connect it. The name becomes the object name.
QPushButton* actionButton(const QString& icon, const QString& text, const QString& name, const QColor& color,
                          QWidget* parent)
{
    auto* b = new QPushButton(Icons::icon(icon, color, 16), text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid #CBD5E1;"
                                    " border-radius: 6px; padding: 5px 10px; font-size: 12px; font-weight: 600; }"
                                    "QPushButton:hover { background: #F8FAFC; border-color: %1; }"
                                    "QPushButton:focus { border: 2px solid %1; }")
                         .arg(color.name()));
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// ProfileTimelineModel

void ProfileTimelineModel::setEntries(const std::vector<Entry>* entries, std::optional<Kind> kind, const QDate& from,
                                      const QDate& to, bool undated)
{
    // The reset encloses the change of both the pointer and the rows, so the view drops its old
    // indexes. The entries are not copied: the vector must outlive its use here, and any change to
    // it needs a new call, because _rows holds positions in it.
    beginResetModel();
    _entries = entries;
    _rows.clear();
    // Dates are compared as text. This works because yyyy-MM-dd sorts like the dates themselves:
    // "2026-02-09" comes before "2026-02-10".
    const QString fromText = from.toString(Qt::ISODate);
    const QString toText = to.toString(Qt::ISODate);
    if (entries)
        for (size_t i = 0; i < entries->size(); ++i) {
            const Entry& e = (*entries)[i];
            if (kind && e.kind != *kind)
                continue;
            // An entry without a date is judged by `undated` alone; it must not reach the
            // comparison, where an empty text sorts before every date. Both ends of the range are
            // included.
            if (e.date.isEmpty() ? !undated : (e.date < fromText || e.date > toText))
                continue;
            // Positions are added in ascending order, so the rows keep the order of the timeline.
            _rows.push_back(int(i));
        }
    endResetModel();
}

// Translates a row of the filtered list into its entry. An invalid index has row -1 and gives
// nullptr, as does a row past the end, so callers can pass any index and test the result. The
// pointer is good until the entries change.
const Entry* ProfileTimelineModel::entryAt(int row) const
{
    if (!_entries || row < 0 || row >= int(_rows.size()))
        return nullptr;
    return &(*_entries)[size_t(_rows[size_t(row)])];
}

// A flat list: only the invisible root has children, so any valid parent reports none.
int ProfileTimelineModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

// EntryRole serves the delegate, which paints from the entry itself. The text roles are not
// painted; they give a screen reader the whole row as one sentence, such as "5 Des 2026, Poin,
// Pelanggaran +10, cocok nama".
QVariant ProfileTimelineModel::data(const QModelIndex& index, int role) const
{
    const Entry* e = entryAt(index.row());
    if (!e)
        return {};
    if (role == EntryRole)
        return QVariant::fromValue(static_cast<const void*>(e));
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        QStringList parts = {shortDate(e->date), StudentProfile::kindLabel(e->kind), e->title};
        if (!e->detail.isEmpty())
            parts << e->detail;
        if (e->nameMatch)
            parts << QStringLiteral("cocok nama");
        return parts.join(QStringLiteral(", "));
    }
    return {};
}

// ---------------------------------------------------------------------------------------------------------
// StudentProfilePanel

StudentProfilePanel::StudentProfilePanel(ApiService& api, QWidget* parent) : QFrame(parent), _api(api)
{
    setObjectName(QStringLiteral("studentProfilePanel"));
    setAttribute(Qt::WA_StyledBackground, true);
    // Lets the panel itself take the keyboard focus by click or Tab, so that Escape reaches
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Profil Siswa"));
    // The selectors refer to the object names set below, so renaming one there silently drops its
    // style. Both cards use "profileCard" to share one rule.
    setStyleSheet(QStringLiteral("#studentProfilePanel { background: %1; }"
                                 "#profileCard { background: white; border: 1px solid %2; border-radius: 10px; }"
                                 "#profileName { font-size: 20px; font-weight: 700; color: %3; }"
                                 "#profileClass { background: #F3E8FF; color: %4; border-radius: 4px; padding: 2px 8px;"
                                 " font-size: 12px; font-weight: 700; }"
                                 "#profileIdentity, #profileParent { color: #334155; font-size: 12px; }"
                                 "#profileLastSeen { color: %5; font-size: 12px; font-weight: 600; }"
                                 "#profileTimeline { border: none; background: white; }"
                                 "#profileEmpty { color: %5; font-size: 13px; padding: 24px; }"
                                 "QComboBox, QDateEdit { border: 1px solid #CBD5E1; border-radius: 5px; padding: 3px 6px;"
                                 " background: white; font-size: 12px; min-height: 20px; }")
                      .arg(Theme::page.name(), Theme::lightGrey.name(), Theme::text.name(), Theme::purple.name(),
                           Theme::grey.name()));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);
    outer->setSpacing(10);

    // Header card.
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("profileCard"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 12, 12, 12);
    cardLayout->setSpacing(8);
    auto* top = new QHBoxLayout();
    top->setSpacing(12);
    _avatar = new QLabel(card);
    _avatar->setFixedSize(52, 52);
    _avatar->setAlignment(Qt::AlignCenter);
    top->addWidget(_avatar, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout();
    lines->setSpacing(3);
    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(8);
    _name = new QLabel(card);
    _name->setObjectName(QStringLiteral("profileName"));
    // Names and classes come from records. Plain text shows them as typed, where the label's
    // automatic detection could take some of them for markup; the other header labels do the same.
    _name->setTextFormat(Qt::PlainText);
    _classTag = new QLabel(card);
    _classTag->setObjectName(QStringLiteral("profileClass"));
    _classTag->setTextFormat(Qt::PlainText);
    nameRow->addWidget(_name);
    nameRow->addWidget(_classTag);
    nameRow->addStretch(1);
    lines->addLayout(nameRow);
    _identity = new QLabel(card);
    _identity->setObjectName(QStringLiteral("profileIdentity"));
    _identity->setTextFormat(Qt::PlainText);
    _parent = new QLabel(card);
    _parent->setObjectName(QStringLiteral("profileParent"));
    _parent->setTextFormat(Qt::PlainText);
    _lastSeen = new QLabel(card);
    _lastSeen->setObjectName(QStringLiteral("profileLastSeen"));
    _lastSeen->setTextFormat(Qt::PlainText);
    lines->addWidget(_identity);
    lines->addWidget(_parent);
    lines->addWidget(_lastSeen);
    top->addLayout(lines, 1);
    _points = new QLabel(card);
    _points->setObjectName(QStringLiteral("profilePoints"));
    _points->setTextFormat(Qt::PlainText);
    top->addWidget(_points, 0, Qt::AlignTop);
    auto* close = new QPushButton(Icons::icon(QStringLiteral("close"), Theme::grey, 18), QString(), card);
    close->setObjectName(QStringLiteral("profileClose"));
    close->setToolTip(QStringLiteral("Tutup Profil Siswa (Esc)"));
    close->setAccessibleName(QStringLiteral("Tutup Profil Siswa"));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setFixedSize(30, 30);
    // The panel does not hide itself; it only asks its owner, and Escape asks in the same way.
    connect(close, &QPushButton::clicked, this, &StudentProfilePanel::closeRequested);
    top->addWidget(close, 0, Qt::AlignTop);
    cardLayout->addLayout(top);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    auto* newCase = actionButton(QStringLiteral("create_new_folder"), QStringLiteral("Kasus Baru"),
                                 QStringLiteral("profileNewCase"), Theme::purple, card);
    auto* point = actionButton(QStringLiteral("gavel"), QStringLiteral("Catat Poin"), QStringLiteral("profileRecordPoint"),
                               Theme::red, card);
    auto* summons = actionButton(QStringLiteral("family_restroom"), QStringLiteral("Panggil Orang Tua"),
                                 QStringLiteral("profileParentCall"), Theme::deepOrange, card);
    auto* visit = actionButton(QStringLiteral("home"), QStringLiteral("Kunjungan Rumah"), QStringLiteral("profileHomeVisit"),
                               Theme::green, card);
    for (QPushButton* b : {newCase, point, summons, visit})
        actions->addWidget(b);
    actions->addStretch(1);
    auto* summary = actionButton(QStringLiteral("print"), QStringLiteral("Cetak Ringkasan Siswa"),
                                 QStringLiteral("profileSummary"), Theme::blue, card);
    actions->addWidget(summary);
    // The dialog opens without blocking and is a child of the panel, so it does not outlive it.
    // The profile is read at the moment of the click.
    connect(summary, &QPushButton::clicked, this, [this] { (new StudentSummaryDialog(_api, _profile, this))->open(); });
    cardLayout->addLayout(actions);
    // The four requests build the student reference when clicked, not when connected, so they name
    // whichever student is shown at that time.
    connect(newCase, &QPushButton::clicked, this, [this] { emit newCaseRequested(studentRef()); });
    connect(point, &QPushButton::clicked, this, [this] { emit recordPointRequested(studentRef()); });
    connect(summons, &QPushButton::clicked, this, [this] { emit newParentCallRequested(studentRef()); });
    connect(visit, &QPushButton::clicked, this, [this] { emit newHomeVisitRequested(studentRef()); });
    outer->addWidget(card);

    // Timeline card.
    auto* history = new QFrame(this);
    history->setObjectName(QStringLiteral("profileCard"));
    auto* historyLayout = new QVBoxLayout(history);
    historyLayout->setContentsMargins(12, 10, 12, 6);
    historyLayout->setSpacing(6);
    auto* filters = new QHBoxLayout();
    filters->setSpacing(8);
    auto* caption = new QLabel(QStringLiteral("Riwayat"), history);
    caption->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: %1;").arg(Theme::text.name()));
    filters->addWidget(caption);
    filters->addSpacing(12);
    auto label = [history](const QString& text) {
        auto* l = new QLabel(text, history);
        l->setStyleSheet(QStringLiteral("font-size: 12px; color: #334155;"));
        return l;
    };
    _kindFilter = new QComboBox(history);
    _kindFilter->setObjectName(QStringLiteral("profileKindFilter"));
    _kindFilter->setAccessibleName(QStringLiteral("Jenis riwayat"));
    _kindFilter->addItem(QStringLiteral("Semua Jenis"));
    // Each item carries its Kind as a number, so this order can change without touching
    // applyFilter. "Semua Jenis" carries none and is recognised by being item 0.
    for (Kind k : {Kind::Case, Kind::Session, Kind::Point, Kind::Referral, Kind::Appointment, Kind::ParentCall,
                   Kind::HomeVisit, Kind::Assessment})
        _kindFilter->addItem(StudentProfile::kindLabel(k), int(k));
    auto* kindLabel = label(QStringLiteral("Jenis:"));
    kindLabel->setBuddy(_kindFilter);
    filters->addWidget(kindLabel);
    filters->addWidget(_kindFilter);
    auto dateEdit = [this, history](const QString& name, const QString& accessible) {
        auto* d = new QDateEdit(history);
        d->setObjectName(name);
        d->setAccessibleName(accessible);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        d->setMinimumDate(kEarliest);
        d->setMinimumWidth(110);
        // applyFilter uses the model, the list, the count and the empty label, which are created
        // further down, so no date may be changed between this connection and the end of the
        // constructor.
        connect(d, &QDateEdit::dateChanged, this, &StudentProfilePanel::applyFilter);
        return d;
    };
    _from = dateEdit(QStringLiteral("profileFrom"), QStringLiteral("Riwayat dari tanggal"));
    _to = dateEdit(QStringLiteral("profileTo"), QStringLiteral("Riwayat sampai tanggal"));
    auto* fromLabel = label(QStringLiteral("Dari:"));
    fromLabel->setBuddy(_from);
    auto* toLabel = label(QStringLiteral("Sampai:"));
    toLabel->setBuddy(_to);
    filters->addWidget(fromLabel);
    filters->addWidget(_from);
    filters->addWidget(toLabel);
    filters->addWidget(_to);
    filters->addStretch(1);
    _count = new QLabel(history);
    _count->setObjectName(QStringLiteral("profileCount"));
    _count->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(Theme::grey.name()));
    filters->addWidget(_count);
    historyLayout->addLayout(filters);
    // Connected only after the items are in: adding the first item moves the current index from -1
    // to 0, and that signal would run applyFilter before _model exists.
    connect(_kindFilter, &QComboBox::currentIndexChanged, this, &StudentProfilePanel::applyFilter);

    _model = new ProfileTimelineModel(this);
    _timeline = new QListView(history);
    _timeline->setObjectName(QStringLiteral("profileTimeline"));
    _timeline->setAccessibleName(QStringLiteral("Riwayat siswa"));
    _timeline->setModel(_model);
    // A view does not take ownership of its delegate, hence the view as parent to have it freed.
    _timeline->setItemDelegate(new TimelineDelegate(_timeline));
    // The view then measures one row instead of all of them; this holds because sizeHint gives the
    // same height for every entry.
    _timeline->setUniformItemSizes(true);
    _timeline->setMouseTracking(true);
    _timeline->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _timeline->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _timeline->setSelectionMode(QAbstractItemView::SingleSelection);
    // Enter or a double click opens the record where it lives.
    const auto open = [this](const QModelIndex& index) {
        if (const Entry* e = _model->entryAt(index.row()))
            emit entryActivated(*e);
    };
    connect(_timeline, &QListView::doubleClicked, this, open);
    RowActions::attach(_timeline, {.activate = open});
    historyLayout->addWidget(_timeline, 1);
    // Shares the place of the list: applyFilter shows one of the two and hides the other.
    _empty = new QLabel(history);
    _empty->setObjectName(QStringLiteral("profileEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    historyLayout->addWidget(_empty, 1);
    outer->addWidget(history, 1);

    // Both the service's change signal and the store's write signal lead to markStale, so one
    // action may announce itself more than once.
    auto stale = [this] { markStale(); };
    connect(&api, &ApiService::changed, this, stale);
    connect(&api.store(), &OfflineStore::writeAttempted, this, stale);
}

void StudentProfilePanel::markStale()
{
    // Set even when hidden: showEvent finds the flag later and refreshes then, so a hidden panel
    // does no work however many changes arrive.
    _stale = true;
    if (!isVisible())
        return;
    // Coalesce the notifications of one change into one rebuild.
    QMetaObject::invokeMethod(this, [this] {
        // Each notification queues its own call, but the first one to run clears _stale through
        // index(), and the rest find nothing to do: three notifications give one rebuild.
        // Visibility is checked again because the panel may have been hidden since; the flag then
        // stays set for showEvent.
        if (_stale && isVisible())
            showStudent(_key);
    }, Qt::QueuedConnection);
}

// Gives the index, rebuilt first if anything changed since the last read. showStudent and
// showStudentAt both come through here; using _index directly could read positions that are out of
// date.
const StudentProfile::Index& StudentProfilePanel::index()
{
    if (_stale) {
        // The index keeps this function and calls it at later reads too, so it captures the store
        // by reference, not a local pointer or a copy of the data.
        _index.rebuild([&store = _api.store()](std::string_view key) { return &store.value(key); });
        _stale = false;
    }
    return _index;
}

void StudentProfilePanel::showStudent(const StudentProfile::StudentKey& key)
{
    // Must be worked out before _key is overwritten. On a refresh the argument is _key itself, so
    // the comparison holds and the filters stay.
    const bool sameStudent = _key.name == key.name && _key.className == key.className && _key.id == key.id;
    _key = key;
    // This replaces the timeline the model points into while its rows still hold positions of the
    // old one. Nothing may read the model until render has reached setEntries.
    _profile = index().profile(key, Clock::now().date());
    // A student freshly opened starts with the whole history; a refresh keeps the filters.
    // The whole span of the dated records, and today.
    const QDate today = Clock::now().date();
    // Starting from today gives a student without dated records a span of one day, and lets a
    // future appointment extend it. With today 2026-03-10 and records on 2025-08-01 and
    // 2026-03-20, the span is 2025-08-01 to 2026-03-20.
    _oldest = _newest = today;
    for (const Entry& e : _profile.timeline)
        if (const QDate d = QDate::fromString(e.date, Qt::ISODate); d.isValid() && d >= kEarliest) {
            _oldest = std::min(_oldest, d);
            _newest = std::max(_newest, d);
        }
    if (!sameStudent) {
        // Without the blockers each of the three setters could run applyFilter on a half-set
        // range. They are released at the end of this block, and render then filters once.
        const QSignalBlocker a(_kindFilter), b(_from), c(_to);
        _kindFilter->setCurrentIndex(0);
        _from->setDate(_oldest);
        _to->setDate(_newest);
    }
    render();
}

// Opens a student by place in the stored list; a position outside it is ignored and the current
// student stays. The position is turned into a key at once, so later refreshes find the same
// student even if the list has shifted.
void StudentProfilePanel::showStudentAt(int position)
{
    const Json& students = index().students();
    if (position < 0 || size_t(position) >= students.size())
        return;
    showStudent(StudentProfile::keyOfStudent(students[size_t(position)]));
}

StudentRef StudentProfilePanel::studentRef() const
{
    const StudentProfile::Header& h = _profile.header;
    StudentRef ref{h.name, h.className, std::nullopt};
    // The id of the stored record comes first. A student known only from records has no stored
    // record, so the id of the key that opened the panel is used; when that is null too, the
    // reference carries only name and class.
    const Json id = h.student.is_object() && h.student.contains("id") ? h.student["id"] : _key.id;
    if (!id.is_null())
        ref.studentId = json::wholeNumber(id);
    return ref;
}

void StudentProfilePanel::render()
{
    const StudentProfile::Header& h = _profile.header;
    // Only this exact label gives the pink avatar; any other value, an empty one included, gives
    // blue.
    const bool female = h.gender == QLatin1String("Perempuan");
    const QColor accent = female ? Theme::pink : Theme::blue;
    _avatar->setPixmap(Icons::pixmap(QStringLiteral("face"), accent, 30));
    // The alpha must be part of the colour name, as the plain name would drop it and paint the
    // full colour. A radius of 26 is half the label's 52 pixels and makes a circle.
    _avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: 26px;").arg(tint(accent, 34).name(QColor::HexArgb)));
    fitName();
    _classTag->setText(h.className);
    // All three values go into one call, which fills the markers in a single pass, so a percent
    // sign and digit inside a value is not replaced by the next one.
    _identity->setText(QStringLiteral("NIS: %1  •  NISN: %2  •  %3").arg(h.nis, h.nisn, h.gender));
    QStringList parent;
    if (!h.parentName.isEmpty())
        parent << QStringLiteral("Orang tua/wali: ") + h.parentName;
    if (!h.parentPhone.isEmpty())
        parent << QStringLiteral("Telepon: ") + h.parentPhone;
    _parent->setText(parent.join(QStringLiteral("  •  ")));
    // Hidden when neither name nor phone is known, so that no blank line is left in the card.
    _parent->setVisible(!parent.isEmpty());
    _lastSeen->setText(StudentProfile::lastSeenText(h.lastSeen, Clock::now().date()));

    // A student with a row in the at-risk list gets a warning level even at 0 points; one without
    // a row gets the neutral badge, which says that no points are recorded.
    if (h.hasTotal) {
        const auto level = DisciplineRules::warningLevel(h.totalPoints);
        const QColor color = toneColor(DisciplineRules::warningTone(level));
        _points->setText(QStringLiteral("%1 Poin\n%2").arg(h.totalPoints).arg(DisciplineRules::warningLabel(level)));
        _points->setStyleSheet(QStringLiteral("background: %1; color: %2; border: 1px solid %2; border-radius: 8px;"
                                              " padding: 6px 12px; font-size: 13px; font-weight: 700;")
                                   .arg(tint(color, 24).name(QColor::HexArgb), color.name()));
    } else {
        _points->setText(QStringLiteral("0 Poin\nTanpa catatan poin"));
        _points->setStyleSheet(QStringLiteral("background: white; color: %1; border: 1px solid #CBD5E1; border-radius: 8px;"
                                              " padding: 6px 12px; font-size: 13px; font-weight: 600;")
                                   .arg(Theme::grey.name()));
    }
    _points->setAlignment(Qt::AlignCenter);
    applyFilter();
}

void StudentProfilePanel::fitName()
{
    // A long name is cut with an ellipsis, so the points and the close button stay on the screen; the
    // tooltip gives it whole. The rest of the header row takes about 420 pixels.
    const QString& name = _profile.header.name;
    // The style sheet sets a larger, bold font. Before the label is polished its metrics would
    // still be those of the default font, and the name would be cut at the wrong place.
    _name->ensurePolished();
    // A panel 1000 pixels wide leaves 580 for the name; at 500 the rest would be 80, so the
    // minimum of 120 applies.
    const int room = std::max(120, width() - 420);
    // Cut from the full name in the profile, not from the label's current text, so the name grows
    // back when the panel is widened.
    _name->setText(_name->fontMetrics().elidedText(name, Qt::ElideRight, room));
    _name->setToolTip(name);
}

void StudentProfilePanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    fitName();
}

void StudentProfilePanel::applyFilter()
{
    std::optional<Kind> kind;
    // Item 0 means all kinds and leaves `kind` unset, as does an empty selection (-1).
    if (_kindFilter->currentIndex() > 0)
        kind = Kind(_kindFilter->currentData().toInt());
    const QDate from = _from->date();
    const QDate to = _to->date();
    // Records without a date cannot be placed in a range: they show while the range spans every record.
    const bool narrowed = from > _oldest || to < _newest;
    // Undated records pass only while the range is not narrowed. With the oldest record on
    // 2025-08-01, From on that day or earlier keeps them; From on 2025-08-02 hides them. The
    // pointer is handed over again on each call, which also brings the model up to date after a
    // new profile.
    _model->setEntries(&_profile.timeline, kind, from, to, !narrowed);
    const int shown = _model->rowCount();
    const int all = int(_profile.timeline.size());
    _count->setText(shown == all ? QStringLiteral("%1 catatan").arg(all)
                                 : QStringLiteral("%1 dari %2 catatan").arg(shown).arg(all));
    _timeline->setVisible(shown > 0);
    _empty->setVisible(shown == 0);
    _empty->setText(all == 0 ? QStringLiteral("Belum ada riwayat untuk siswa ini.")
                             : QStringLiteral("Tidak ada riwayat yang cocok dengan filter."));
    // The reset cleared the current row. Choosing the first one gives the keyboard a starting
    // point, but also means that each filter change or refresh returns to the top.
    if (shown > 0)
        _timeline->setCurrentIndex(_model->index(0));
}

void StudentProfilePanel::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // Changes made while the panel was hidden (a point recorded from its quick action) show at once.
    if (_stale)
        showStudent(_key);
}

void StudentProfilePanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape arrives here when the focused child has not used it. Returning without the base
        // class keeps the event accepted, so it does not travel on to the parent and act there as
        // well.
        emit closeRequested();
        return;
    }
    QFrame::keyPressEvent(event);
}

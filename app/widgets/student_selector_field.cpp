/*
 * Lets a student be found by typing and picked from a drop-down list, then fills the name and
 * class fields and emits the record. A change of the text runs the student index over it, hands
 * the matching positions to the model and decides afresh whether the list is shown. A model row
 * stands for a position in `_students`, the array the index was taken from. The drop-down becomes
 * a child of the window so that it can reach past the field, while the focus stays in the name
 * field, whose event filter steers the list.
 */
#include "widgets/student_selector_field.h"

#include "widgets/icons.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shared by the delegate, the drop-down's height and the page step; a row painted at another
// height would put all three out of step.
constexpr int kRowHeight = 56;
constexpr int kAvatarSize = 36;
constexpr int kSidePadding = 12;
// Border (1) plus inner margin (4) of the drop-down card, on each side.
constexpr int kCardInset = 5;
// Space between the name field and the drop-down.
constexpr int kGap = 4;

// The colour comes in by value, so the shared theme colour keeps its own alpha.
QColor tint(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// Sizes in pixels keep the texts in proportion to the fixed row height, whatever point size the
// base font has.
QFont pixelFont(const QFont& base, int px, int weight)
{
    QFont f(base);
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// Paints one drop-down row: round avatar, name over "NIS: ...", class tag at the right, a thin line below.
class StudentRowDelegate : public QStyledItemDelegate {
public:
    // Both faces are rendered once here, since paint() runs again for each row that has to be
    // redrawn.
    explicit StudentRowDelegate(QObject* parent)
        : QStyledItemDelegate(parent)
        , _femaleFace(Icons::pixmap(QStringLiteral("face"), Theme::pink, 22))
        , _maleFace(Icons::pixmap(QStringLiteral("face"), Theme::blue, 22))
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The height must not depend on the row, because the list is set to uniform item sizes.
        return {std::max(option.rect.width(), 1), kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view uses one painter for many rows, so a way out of this method must pass restore()
        // or the next row inherits the pen, brush and font.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;

        // Tested before the hover, so a highlighted row keeps its colour under the mouse.
        if (option.state & QStyle::State_Selected)
            p->fillRect(r, tint(Theme::purple, 24));
        else if (option.state & QStyle::State_MouseOver)
            p->fillRect(r, Theme::page);

        // Thin separator under every row but the last.
        if (index.row() + 1 < index.model()->rowCount()) {
            p->setPen(QPen(Theme::lightGrey, 1));
            // The half pixel puts the line on the middle of the row's last pixel line, where
            // antialiasing does not smear it over two.
            p->drawLine(QPointF(r.left() + kSidePadding, r.bottom() + 0.5), QPointF(r.right() - kSidePadding, r.bottom() + 0.5));
        }

        const bool female = index.data(StudentMatchModel::FemaleRole).toBool();
        const QColor accent = female ? Theme::pink : Theme::blue;
        // center() rounds down, which the + 1 makes up for: in a row from 0 to 55 it gives 27, so
        // the circle starts at 27 - 18 + 1 = 10 and leaves 10 pixels above and below.
        const QRect avatar(r.left() + kSidePadding, r.center().y() - kAvatarSize / 2 + 1, kAvatarSize, kAvatarSize);
        p->setPen(Qt::NoPen);
        p->setBrush(tint(accent, 34));
        p->drawEllipse(avatar);
        const QPixmap& face = female ? _femaleFace : _maleFace;
        // The size in logical pixels, since on a pixmap with a higher pixel ratio the plain size
        // would be too large and push the face off centre.
        const QSizeF faceSize = face.deviceIndependentSize();
        p->drawPixmap(QPointF(avatar.center().x() + 1 - faceSize.width() / 2, avatar.center().y() + 1 - faceSize.height() / 2),
                      face);

        // Class tag at the right.
        const QFont tagFont = pixelFont(option.font, 11, QFont::DemiBold);
        const QFontMetrics tagMetrics(tagFont);
        // The limit of 96 keeps a long class name from eating the name's space: with the 16 pixels
        // of padding the tag stops at about 112.
        const QString cls = tagMetrics.elidedText(index.data(StudentMatchModel::ClassRole).toString(), Qt::ElideRight, 96);
        const int tagWidth = tagMetrics.horizontalAdvance(cls) + 16;
        const QRect tag(r.right() - kSidePadding - tagWidth + 1, r.center().y() - 10 + 1, tagWidth, 20);
        p->setBrush(tint(Theme::purple, 26));
        p->drawRoundedRect(tag, 4, 4);
        p->setPen(Theme::purple);
        p->setFont(tagFont);
        p->drawText(tag, Qt::AlignCenter, cls);

        // Name over NIS.
        const int textLeft = avatar.right() + 1 + 12;
        // The text gets what lies between the avatar and the tag. In a row 400 wide with a tag of
        // 66, the tag starts at 322 and the text at 60, so 322 - 10 - 60 = 252 remain. A very
        // narrow row gives 0 instead of a negative width.
        const int textWidth = std::max(0, tag.left() - 10 - textLeft);
        const QFont nameFont = pixelFont(option.font, 13, QFont::DemiBold);
        const QFont nisFont = pixelFont(option.font, 11, QFont::Normal);
        const QFontMetrics nameMetrics(nameFont);
        const QFontMetrics nisMetrics(nisFont);
        const int blockHeight = nameMetrics.height() + 2 + nisMetrics.height();
        const int top = r.top() + (r.height() - blockHeight) / 2 + 1;
        p->setFont(nameFont);
        p->setPen(Theme::text);
        p->drawText(QRect(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
        p->setFont(nisFont);
        p->setPen(Theme::grey);
        p->drawText(QRect(textLeft, top + nameMetrics.height() + 2, textWidth, nisMetrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    nisMetrics.elidedText(index.data(StudentMatchModel::NisRole).toString(), Qt::ElideRight, textWidth));
        p->restore();
    }

private:
    QPixmap _femaleFace;
    QPixmap _maleFace;
};

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: %1;").arg(Theme::text.name()));
    return l;
}

} // namespace

// Gives code elsewhere the same row painting while the class stays private to this file. The model
// behind such a list has to answer the roles of StudentMatchModel, and the parent owns the
// delegate.
QStyledItemDelegate* makeStudentRowDelegate(QObject* parent)
{
    return new StudentRowDelegate(parent);
}

// ---------------------------------------------------------------------------------------------------------

StudentMatchModel::StudentMatchModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void StudentMatchModel::setMatches(const Json& students, const std::vector<int>& positions)
{
    if (positions.size() == _rows.size()
        && std::equal(positions.begin(), positions.end(), _rows.begin(),
                      [](int pos, const Row& row) { return pos == row.position; }))
        return;
    // The reset also clears the list's current row, so after new matches Enter chooses nothing
    // until an arrow key highlights a row.
    beginResetModel();
    _rows.clear();
    _rows.reserve(positions.size());
    for (int pos : positions) {
        // A position outside the array is skipped, so there can be fewer rows than positions. The
        // texts are taken out of the JSON here, and painting needs no look-up in it.
        if (pos >= 0 && size_t(pos) < students.size())
            _rows.push_back({pos, StudentMatching::rowText(students[size_t(pos)])});
    }
    endResetModel();
}

int StudentMatchModel::positionAt(int row) const
{
    // With matches at positions 4 and 9, row 1 gives 9 and row 2 gives -1.
    return row >= 0 && size_t(row) < _rows.size() ? _rows[size_t(row)].position : -1;
}

int StudentMatchModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant StudentMatchModel::data(const QModelIndex& index, int role) const
{
    // Refuses an index that is invalid, out of range or from another model, which lets the next
    // line address the row without a check of its own.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = _rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.text.name;
    case Qt::AccessibleTextRole:
        // The delegate paints NIS and class as separate pieces that a screen reader cannot see, so
        // they are joined to the name here.
        return row.text.name + QStringLiteral(", NIS: ") + row.text.nis + QStringLiteral(", ") + row.text.className;
    case NisRole:
        return QString(QStringLiteral("NIS: ") + row.text.nis);
    case ClassRole:
        return row.text.className;
    case FemaleRole:
        return row.text.female;
    case PositionRole:
        return row.position;
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------------------

StudentSelectorField::StudentSelectorField(Json students, QWidget* parent)
    : StudentSelectorField(std::make_shared<const Json>(std::move(students)), parent)
{
}

StudentSelectorField::StudentSelectorField(std::shared_ptr<const Json> students, QWidget* parent)
    : QWidget(parent), _model(new StudentMatchModel(this))
{
    setObjectName(QStringLiteral("studentSelectorField"));
    setStyleSheet(QStringLiteral(
                      "QLineEdit { border: 1px solid #CBD5E1; border-radius: 6px; padding: 6px 6px; background: white;"
                      " color: %1; font-size: 13px; selection-background-color: %2; }"
                      "QLineEdit:focus { border: 1px solid %2; }")
                      .arg(Theme::text.name(), Theme::purple.name()));

    // Name part: caption line, then the search field.
    auto* namePart = new QWidget(this);
    auto* nameColumn = new QVBoxLayout(namePart);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(6);
    auto* captionRow = new QHBoxLayout;
    captionRow->setSpacing(8);
    captionRow->addWidget(caption(QStringLiteral("Pilih / Cari Siswa:"), namePart));
    captionRow->addStretch(1);
    _countLabel = new QLabel(namePart);
    _countLabel->setObjectName(QStringLiteral("studentCountLabel"));
    _countLabel->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 600; color: %1;").arg(Theme::teal.name()));
    captionRow->addWidget(_countLabel);
    nameColumn->addLayout(captionRow);

    _nameEdit = new QLineEdit(namePart);
    _nameEdit->setObjectName(QStringLiteral("studentNameEdit"));
    _nameEdit->setPlaceholderText(QStringLiteral("Ketik nama siswa atau NIS..."));
    _nameEdit->setMinimumHeight(36);
    _nameEdit->addAction(Icons::icon(QStringLiteral("person_search"), Theme::purple, 18), QLineEdit::LeadingPosition);
    _clearAction = _nameEdit->addAction(Icons::icon(QStringLiteral("close"), Theme::grey, 16), QLineEdit::TrailingPosition);
    _clearAction->setObjectName(QStringLiteral("studentClearAction"));
    _clearAction->setToolTip(QStringLiteral("Hapus"));
    _clearAction->setVisible(false);
    nameColumn->addWidget(_nameEdit);

    // Class part: caption, then the free class field.
    auto* classPart = new QWidget(this);
    classPart->setFixedWidth(kClassFieldWidth);
    auto* classColumn = new QVBoxLayout(classPart);
    classColumn->setContentsMargins(0, 0, 0, 0);
    classColumn->setSpacing(6);
    classColumn->addWidget(caption(QStringLiteral("Kelas:"), classPart));
    _classEdit = new QLineEdit(classPart);
    _classEdit->setObjectName(QStringLiteral("studentClassEdit"));
    _classEdit->setPlaceholderText(QStringLiteral("Kelas"));
    _classEdit->setFixedWidth(kClassFieldWidth);
    _classEdit->setMinimumHeight(36);
    classColumn->addWidget(_classEdit);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(namePart, 3);
    // Bottom alignment keeps the two edit fields on one line even if the caption rows differ in
    // height.
    row->addWidget(classPart, 0, Qt::AlignBottom);

    buildDropDown();

    _nameEdit->installEventFilter(this);
    // textChanged also follows a setText() from code, such as the one in choose(), so `_dismissed`
    // must not be lifted here.
    connect(_nameEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        _clearAction->setVisible(!text.isEmpty());
        refreshMatches();
    });
    // Comes from the user's editing alone: typing on after a choice or Escape opens the list
    // again.
    connect(_nameEdit, &QLineEdit::textEdited, this, [this] {
        _dismissed = false;
        updateDropDown();
    });
    connect(_clearAction, &QAction::triggered, this, &StudentSelectorField::clearFields);

    // Comes last because it fills the count label and, through refreshMatches(), uses the name
    // field, the model and the drop-down.
    setStudents(std::move(students));
}

StudentSelectorField::~StudentSelectorField()
{
    // The name field is destroyed later, with the other children, and events it sends then must
    // not reach the filter of a half-destroyed object.
    _nameEdit->removeEventFilter(this);
    // Once shown, the drop-down belongs to the window and would outlive this field. If it is
    // already gone the pointer is null and the delete does nothing.
    delete _dropDown.data();
}

void StudentSelectorField::buildDropDown()
{
    _dropDown = new QFrame(this);
    _dropDown->setObjectName(QStringLiteral("studentDropDown"));
    _dropDown->setFocusPolicy(Qt::NoFocus);
    _dropDown->setStyleSheet(QStringLiteral("#studentDropDown { background: white; border: 1px solid %1; border-radius: 8px; }"
                                            "QListView { background: transparent; border: none; }"
                                            "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 0 2px 0; }"
                                            "QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 28px;"
                                            " margin: 0 1px 0 1px; }"
                                            "QScrollBar::handle:vertical:hover { background: %3; }"
                                            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                                            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                                 .arg(Theme::lightGrey.darker(108).name(), Theme::lightGrey.darker(118).name(),
                                      Theme::grey.lighter(140).name()));
    auto* shadow = new QGraphicsDropShadowEffect(_dropDown);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(15, 23, 42, 60));
    _dropDown->setGraphicsEffect(shadow);

    auto* layout = new QVBoxLayout(_dropDown);
    layout->setContentsMargins(kCardInset - 1, kCardInset - 1, kCardInset - 1, kCardInset - 1);
    _list = new QListView(_dropDown);
    _list->setObjectName(QStringLiteral("studentDropDownList"));
    _list->setModel(_model);
    _list->setItemDelegate(new StudentRowDelegate(_list));
    _list->setUniformItemSizes(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With scrolling per pixel the bar counts pixels, so one step is 28 of them, half a row.
    _list->verticalScrollBar()->setSingleStep(kRowHeight / 2);
    // Tracking and hover let rows react to a mouse with no button pressed, which the delegate's
    // hover colour depends on.
    _list->setMouseTracking(true);
    _list->viewport()->setAttribute(Qt::WA_Hover);
    // Clicks on the list must not take the focus from the name field, or the list would close.
    _list->setFocusPolicy(Qt::NoFocus);
    _list->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(_list);
    _dropDown->hide();

    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
}

void StudentSelectorField::setStudents(Json students)
{
    setStudents(std::make_shared<const Json>(std::move(students)));
}

void StudentSelectorField::setStudents(std::shared_ptr<const Json> students)
{
    // Null or anything but an array becomes an empty array, so the other methods can use
    // `_students` without testing it.
    _students =
        students && students->is_array() ? std::move(students) : std::make_shared<const Json>(Json::array());
    // Must follow the new array and precede refreshMatches(): positions from the former index
    // would point at the wrong records.
    _index = StudentIndex::of(_students);
    const int count = _index->size();
    _countLabel->setText(count > 0 ? QString::number(count) + QStringLiteral(" Siswa Aktif Tersedia") : QString());
    _countLabel->setVisible(count > 0);
    refreshMatches();
}

bool StudentSelectorField::isDropDownShown() const
{
    return _dropDown && _dropDown->isVisible();
}

void StudentSelectorField::refreshMatches()
{
    _model->setMatches(*_students, _index->match(_nameEdit->text()));
    // Runs after the model is filled, since the number of rows decides both whether the list shows
    // and how tall it is.
    updateDropDown();
}

void StudentSelectorField::updateDropDown()
{
    if (!_dropDown)
        return;
    // Having focus and matches is not enough: after Escape or a choice `_dismissed` keeps the list
    // closed until the user types, presses Up or Down, clears the field or comes back to it.
    const bool wanted = !_dismissed && isVisible() && _nameEdit->hasFocus() && _model->rowCount() > 0;
    if (!wanted) {
        hideDropDown();
        return;
    }
    QWidget* top = window();
    // The window is looked up at each showing, because the field may have been built before it was
    // put into one, or moved to another since. setParent() hides the widget, so show() has to come
    // after it.
    if (_dropDown->parentWidget() != top) {
        _dropDown->setParent(top);
        watchAncestors();
    }
    placeDropDown();
    _dropDown->show();
    // Without this, widgets added to the window later could cover the list.
    _dropDown->raise();
}

void StudentSelectorField::placeDropDown()
{
    // The geometry below is in window coordinates and would be wrong while the drop-down still has
    // another parent.
    if (!_dropDown || _dropDown->parentWidget() != window())
        return;
    QWidget* top = window();
    // Three rows want 3 * 56 + 2 * 5 = 178 pixels, unless the maximum is lower.
    const int wanted = std::min(_model->rowCount() * kRowHeight + 2 * kCardInset, kDropDownMaxHeight);
    const QPoint below = _nameEdit->mapTo(top, QPoint(0, _nameEdit->height() + kGap));
    const int aboveBottom = _nameEdit->mapTo(top, QPoint(0, -kGap)).y();
    const int spaceBelow = top->height() - below.y() - kGap;
    const int spaceAbove = aboveBottom - kGap;
    int y = below.y();
    int height = wanted;
    // Below the field unless it does not fit there and there is more room above.
    if (wanted > spaceBelow && spaceAbove > spaceBelow) {
        // In a window 600 tall with a field 36 high at 500, 56 pixels are free below and 492
        // above. A list of 178 therefore goes above, from 318 to 496, which leaves the gap of 4 to
        // the field.
        height = std::min(wanted, spaceAbove);
        y = aboveBottom - height;
    } else if (wanted > spaceBelow) {
        // The list is cut to the room below and scrolls, but keeps the height of one row, 66
        // pixels with the insets, where even less is free.
        height = std::max(spaceBelow, std::min(wanted, kRowHeight + 2 * kCardInset));
    }
    // Shifts the list left where it would pass the window's right edge. The inner max keeps the
    // upper bound from falling below 0 in a window narrower than the list, as std::clamp needs
    // ordered bounds.
    const int x = std::clamp(below.x(), 0, std::max(0, top->width() - kDropDownWidth));
    _dropDown->setGeometry(x, y, kDropDownWidth, height);
}

void StudentSelectorField::hideDropDown()
{
    if (_dropDown && _dropDown->isVisible())
        _dropDown->hide();
}

void StudentSelectorField::watchAncestors()
{
    // Moving or resizing any ancestor up to the window moves the field under the drop-down.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        // Installing a filter that is already there does not double it, so repeated calls over the
        // same ancestors do no harm.
        w->installEventFilter(this);
        if (w->isWindow())
            break;
    }
}

bool StudentSelectorField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _nameEdit) {
        switch (event->type()) {
        case QEvent::FocusIn:
            _dismissed = false;
            updateDropDown();
            break;
        case QEvent::FocusOut:
            hideDropDown();
            break;
        case QEvent::KeyPress:
            // A key the list has used ends here; others go on to the name field, and from there
            // possibly to the dialog.
            if (handleKey(static_cast<QKeyEvent*>(event)->key()))
                return true;
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (isDropDownShown())
                placeDropDown();
            break;
        default:
            break;
        }
        return false;
    }
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && isDropDownShown())
        placeDropDown();
    return QWidget::eventFilter(watched, event);
}

bool StudentSelectorField::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (!isDropDownShown()) {
            // Up or Down on a closed list opens it and moves the highlight in the same stroke. If
            // it cannot open, for want of matches, the key is left to the field.
            _dismissed = false;
            updateDropDown();
            if (!isDropDownShown())
                return false;
        }
        moveHighlight(key == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        if (!isDropDownShown())
            return false;
        // A page is the number of whole rows in view, 280 / 56 = 5 for instance, and at least one
        // when the view is lower than a row.
        moveHighlight((key == Qt::Key_PageDown ? 1 : -1) * std::max(1, _list->viewport()->height() / kRowHeight));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no row highlighted Enter is passed on, so it keeps its usual effect in the
        // surrounding window.
        if (isDropDownShown() && _list->currentIndex().isValid()) {
            choose(_list->currentIndex().row());
            return true;
        }
        return false;
    case Qt::Key_Escape:
        // The first Escape closes the list and is used up; the next one finds it closed and is
        // passed on.
        if (isDropDownShown()) {
            _dismissed = true;
            hideDropDown();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void StudentSelectorField::moveHighlight(int step)
{
    const int rows = _model->rowCount();
    // With no rows the clamp below would get the bounds 0 and -1.
    if (rows == 0)
        return;
    const QModelIndex current = _list->currentIndex();
    int row;
    // From no highlight, a step down starts at the first row and a step up at the last. Otherwise
    // the move stops at the ends without wrapping: of 3 rows, row 1 plus 5 gives row 2.
    if (!current.isValid())
        row = step > 0 ? 0 : rows - 1;
    else
        row = std::clamp(current.row() + step, 0, rows - 1);
    const QModelIndex next = _model->index(row);
    _list->setCurrentIndex(next);
    _list->scrollTo(next);
}

void StudentSelectorField::choose(int row)
{
    const int position = _model->positionAt(row);
    if (position < 0)
        return;
    // A copy: a receiver may hand the picker a new student list.
    const Json record = (*_students)[size_t(position)];
    // Has to be set before setText(), whose textChanged runs updateDropDown() while the name field
    // still has the focus and would open the list again.
    _dismissed = true;
    hideDropDown();
    // This refills the model for the new text, so `row` may stand for another student from here
    // on; only the copied record is still good.
    _nameEdit->setText(StudentMatching::chosenName(record));
    _classEdit->setText(StudentMatching::chosenClass(record));
    // Emitted last, so a receiver finds both fields already filled.
    emit studentSelected(record);
}

void StudentSelectorField::clearFields()
{
    _dismissed = false;
    _nameEdit->clear();
    _classEdit->clear();
    // Clearing a field that is already empty emits no textChanged, so the list is brought up to
    // date here as well.
    updateDropDown();
}

void StudentSelectorField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The name field may already hold the focus when the widget appears, and then no later FocusIn
    // would open the list.
    updateDropDown();
}

void StudentSelectorField::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // As a child of the window the drop-down does not vanish with this field, for example when a
    // tab page changes.
    hideDropDown();
}

void StudentSelectorField::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Covers the field's own moves; those of its ancestors arrive through eventFilter().
    if (isDropDownShown())
        placeDropDown();
}

void StudentSelectorField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A hidden list can wait, as updateDropDown() places it before showing it.
    if (isDropDownShown())
        placeDropDown();
}

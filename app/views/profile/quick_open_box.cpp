/*
 * Builds the student search box and runs it from opening to choice. popUp() takes hold of the
 * student list, indexes it and calls refresh(), which every change of the search text repeats:
 * matches go from the index into the model, and place() fits the box to them. The search field
 * keeps the focus throughout, so eventFilter() steers the list from the field's key presses. A
 * choice is reported as a position together with the list it belongs to, because closing drops the
 * box's own hold on that list.
 */
#include "quick_open_box.h"

#include "widgets/icons.h"
#include "widgets/student_selector_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
// place() works out the list's height from this instead of asking the delegate, so the two must
// agree or rows are cut off.
constexpr int kRowHeight = 56; // the picker's row height
constexpr int kMaxRowsShown = 7;
} // namespace

QuickOpenBox::QuickOpenBox(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("quickOpenBox"));
    setAttribute(Qt::WA_StyledBackground, true);
    // The selectors go by object name and must stay in step with the names set below.
    setStyleSheet(QStringLiteral("#quickOpenBox { background: white; border: 1px solid #CBD5E1; border-radius: 10px; }"
                                 "#quickOpenTitle { font-size: 13px; font-weight: 700; color: %1; }"
                                 "#quickOpenSearch { border: 1px solid #CBD5E1; border-radius: 6px; padding: 6px 8px;"
                                 " font-size: 13px; }"
                                 "#quickOpenSearch:focus { border: 1px solid %1; }"
                                 "#quickOpenList { border: none; background: white; }"
                                 "#quickOpenEmpty { color: %2; font-size: 12px; padding: 6px 2px; }")
                      .arg(Theme::purple.name(), Theme::grey.name()));
    // Without this the box would appear together with its parent; popUp() is what shows it.
    hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    auto* titleRow = new QHBoxLayout();
    auto* icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(QStringLiteral("person_search"), Theme::purple, 18));
    auto* title = new QLabel(QStringLiteral("Cari Siswa"), this);
    title->setObjectName(QStringLiteral("quickOpenTitle"));
    auto* hint = new QLabel(QStringLiteral("Enter membuka profil • Esc menutup"), this);
    hint->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(Theme::grey.name()));
    titleRow->addWidget(icon);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(hint);
    layout->addLayout(titleRow);

    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("quickOpenSearch"));
    _search->setPlaceholderText(QStringLiteral("Ketik nama siswa atau NIS..."));
    _search->setClearButtonEnabled(true);
    _search->setAccessibleName(QStringLiteral("Cari Siswa"));
    // Lets eventFilter() see the keys before the line edit acts on them.
    _search->installEventFilter(this);
    layout->addWidget(_search);

    _model = new StudentMatchModel(this);
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("quickOpenList"));
    _list->setModel(_model);
    _list->setItemDelegate(makeStudentRowDelegate(_list));
    // A click on a row or on the box would give the focus to the window behind (and close the box): the
    // box and its list pass it to the search field, where the typing goes on.
    _list->setFocusPolicy(Qt::ClickFocus);
    _list->setFocusProxy(_search);
    _list->setMouseTracking(true);
    _list->setUniformItemSizes(true);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->verticalScrollBar()->setSingleStep(kRowHeight / 2);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setAccessibleName(QStringLiteral("Siswa yang cocok"));
    layout->addWidget(_list);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });

    _empty = new QLabel(QStringLiteral("Tidak ada siswa yang cocok."), this);
    _empty->setObjectName(QStringLiteral("quickOpenEmpty"));
    layout->addWidget(_empty);
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(_search);

    connect(_search, &QLineEdit::textChanged, this, &QuickOpenBox::refresh);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // `now` is null when the whole application loses the focus; the box stays open then.
        if (isVisible() && now && !isAncestorOf(now))
            close();
    });
}

// A null list is replaced by an empty array, so _students is set for as long as the box is open.
void QuickOpenBox::popUp(std::shared_ptr<const Json> students, const QRect& area)
{
    // Made again on every opening: a sync may have replaced the students since.
    _students = students ? std::move(students) : std::make_shared<const Json>(Json::array());
    // The index answers with positions in this very list, so the two are always replaced together.
    _index = StudentIndex(*_students);
    _area = area;
    // Clearing would otherwise run refresh() through textChanged, but only if there was text.
    // Blocked, it leaves exactly one refresh, the call below.
    _search->blockSignals(true);
    _search->clear();
    _search->blockSignals(false);
    refresh();
    show();
    raise();
    _search->setFocus(Qt::ShortcutFocusReason);
}

void QuickOpenBox::close()
{
    if (!isVisible())
        return;
    hide();
    // Lets go of the list; the model is emptied with it so that no row refers to it any longer.
    _students.reset();
    _model->setMatches(Json::array(), {});
}

void QuickOpenBox::refresh()
{
    // Nothing is held while the box is closed, so there is nothing to match.
    if (!_students)
        return;
    _model->setMatches(*_students, _index.match(_search->text()));
    // Makes the first match current, so Enter works without an arrow key.
    if (_model->rowCount() > 0)
        _list->setCurrentIndex(_model->index(0));
    _list->setVisible(_model->rowCount() > 0);
    _empty->setVisible(_model->rowCount() == 0);
    // An empty index means there are no students at all, which deserves another message than a
    // search without a match.
    _empty->setText(_index.size() == 0 ? QStringLiteral("Belum ada data siswa di database lokal.")
                                       : QStringLiteral("Tidak ada siswa yang cocok."));
    // Comes after the visibility changes, because hidden widgets do not count in the layout's size
    // hint.
    place();
}

void QuickOpenBox::place()
{
    const int rows = std::min(_model->rowCount(), kMaxRowsShown);
    // Three matches give 3 * 56 + 2 = 170 pixels; twenty are capped at seven rows, 394 pixels, and
    // the list scrolls.
    _list->setFixedHeight(std::max(rows, 1) * kRowHeight + 2);
    // An area 1000 wide gives the full 460, placed 270 from its left edge; one 300 wide gives 276
    // with 12 on each side. The width never falls below 200.
    const int width = std::min(kWidth, std::max(200, _area.width() - 24));
    resize(width, sizeHint().height());
    move(_area.left() + (_area.width() - width) / 2, _area.top() + 24);
}

void QuickOpenBox::choose(int row)
{
    // The position and the list must be taken before close(), which empties the model and resets
    // _students. A row without a student closes the box and sends no signal.
    const int position = _model->positionAt(row);
    const std::shared_ptr<const Json> students = _students;
    close();
    if (position >= 0)
        emit studentChosen(position, students);
}

bool QuickOpenBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _search && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int rows = _model->rowCount();
        const int current = _list->currentIndex().isValid() ? _list->currentIndex().row() : -1;
        switch (key->key()) {
        case Qt::Key_Escape:
            close();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (current >= 0)
                choose(current);
            // Enter is swallowed even when no row is current.
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_PageDown:
        case Qt::Key_PageUp: {
            // With no rows the upper bound below would be -1, and std::clamp needs bounds in
            // order.
            if (rows == 0)
                return true;
            // A page moves six rows, so one of the seven shown stays in sight.
            const int step = key->key() == Qt::Key_Down ? 1 : key->key() == Qt::Key_Up ? -1
                             : key->key() == Qt::Key_PageDown ? kMaxRowsShown - 1 : -(kMaxRowsShown - 1);
            // Movement stops at the ends: with ten rows, a page down from row 7 aims at 13 and
            // lands on 9.
            const int next = std::clamp(current + step, 0, rows - 1);
            _list->setCurrentIndex(_model->index(next));
            _list->scrollTo(_model->index(next));
            return true;
        }
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

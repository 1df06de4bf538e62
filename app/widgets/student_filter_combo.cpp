#include "widgets/student_filter_combo.h"

#include <QAbstractListModel>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>

#include <algorithm>

// The offered rows of the box's model: a handful of row numbers, the texts read from the box's model when a
// row is painted.
class OfferedRowsModel : public QAbstractListModel {
public:
    explicit OfferedRowsModel(QComboBox* box) : QAbstractListModel(box), _box(box) {}

    void setRows(std::vector<int> rows)
    {
        if (rows == _rows)
            return;
        beginResetModel();
        _rows = std::move(rows);
        endResetModel();
    }

    int boxRow(int row) const
    {
        if (row < 0 || size_t(row) >= _rows.size())
            return -1;
        const int target = _rows[size_t(row)];
        return target >= 0 && target < _box->count() ? target : -1;
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int target = boxRow(index.row());
        if (target < 0 || !_box->model())
            return {};
        return _box->model()->index(target, _box->modelColumn(), _box->rootModelIndex()).data(role);
    }

private:
    QComboBox* _box;
    std::vector<int> _rows;
};

StudentFilterCombo::StudentFilterCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The box's own completer would complete inline by scanning every row at each keystroke; the offered
    // rows come from the matcher instead.
    lineEdit()->setCompleter(nullptr);
    lineEdit()->installEventFilter(this);

    _offered = new OfferedRowsModel(this);
    _completer = new QCompleter(this);
    _completer->setModel(_offered);
    _completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    _completer->setWrapAround(false);
    _completer->setMaxVisibleItems(10);
    _completer->setWidget(this);
    auto* list = qobject_cast<QListView*>(_completer->popup());
    if (list) {
        list->setObjectName(QStringLiteral("studentFilterList"));
        list->setUniformItemSizes(true);
    }
    // Installed after the completer's own filter, so this one sees the popup's keys first.
    _completer->popup()->installEventFilter(this);

    connect(_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) {
                QModelIndex offered = index;
                if (offered.model() != _offered) {
                    if (auto* proxy = qobject_cast<const QAbstractProxyModel*>(offered.model()))
                        offered = proxy->mapToSource(offered);
                }
                chooseOffered(offered.model() == _offered ? offered.row() : -1);
            });
    connect(lineEdit(), &QLineEdit::textEdited, this, &StudentFilterCombo::offer);
}

QAbstractItemView* StudentFilterCombo::offeredList() const
{
    return _completer->popup();
}

int StudentFilterCombo::offeredRow(int row) const
{
    return _offered->boxRow(row);
}

int StudentFilterCombo::offeredCount() const
{
    return _offered->rowCount();
}

QString StudentFilterCombo::chosenLabel() const
{
    return currentIndex() >= 0 ? itemText(currentIndex()) : QString();
}

bool StudentFilterCombo::isFiltering() const
{
    return lineEdit()->text() != chosenLabel();
}

void StudentFilterCombo::offer(const QString& text)
{
    _offered->setRows(text.isEmpty() || !_matcher ? std::vector<int>() : _matcher(text));
    if (_offered->rowCount() == 0) {
        hideOffered();
        return;
    }
    _completer->complete(rect());
    QAbstractItemModel* shown = _completer->completionModel();
    _completer->popup()->setCurrentIndex(shown->index(0, 0));
}

void StudentFilterCombo::hideOffered()
{
    if (_completer->popup()->isVisible())
        _completer->popup()->hide();
}

void StudentFilterCombo::chooseOffered(int row)
{
    const int target = offeredRow(row);
    hideOffered();
    if (target >= 0 && target != currentIndex())
        setCurrentIndex(target);
    restoreLabel();
    if (target >= 0)
        emit activated(target);
}

void StudentFilterCombo::restoreLabel()
{
    hideOffered();
    const QString label = chosenLabel();
    if (lineEdit()->text() != label)
        lineEdit()->setText(label);
}

bool StudentFilterCombo::offeredKey(QKeyEvent* event)
{
    QAbstractItemView* list = _completer->popup();
    if (!list->isVisible())
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QModelIndex current = list->currentIndex();
        if (auto* proxy = qobject_cast<QAbstractProxyModel*>(_completer->completionModel()))
            current = proxy->mapToSource(current);
        if (current.isValid() && current.model() == _offered)
            chooseOffered(current.row());
        else
            restoreLabel();
        return true;
    }
    case Qt::Key_Escape:
        restoreLabel();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int rows = list->model()->rowCount();
        const int page = std::max(1, _completer->maxVisibleItems() - 1);
        int step = page;
        if (event->key() == Qt::Key_Up)
            step = -1;
        else if (event->key() == Qt::Key_Down)
            step = 1;
        else if (event->key() == Qt::Key_PageUp)
            step = -page;
        const QModelIndex current = list->currentIndex();
        const int row =
            current.isValid() ? std::clamp(current.row() + step, 0, rows - 1) : (step > 0 ? 0 : rows - 1);
        list->setCurrentIndex(list->model()->index(row, 0));
        return true;
    }
    default:
        return false;
    }
}

void StudentFilterCombo::keyPressEvent(QKeyEvent* event)
{
    if (offeredKey(event)) {
        event->accept();
        return;
    }
    const bool filtering = isFiltering();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        if (filtering) {
            // Nothing offered was chosen: the choice stays, and so does the window (no save, no close).
            restoreLabel();
            event->accept();
        } else {
            // Never the editable box's look-up by text, which would pick the first of two equal labels.
            event->ignore();
        }
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (filtering) {
            // The offered list again (closed by a click elsewhere), never a step in the whole list.
            offer(lineEdit()->text());
            event->accept();
            return;
        }
        break;
    case Qt::Key_Space:
        if (!filtering && event->modifiers() == Qt::NoModifier) {
            showPopup();
            return;
        }
        break;
    default:
        // The first letter typed over the chosen label starts a new search instead of extending the label.
        if (!filtering && !event->text().isEmpty() && event->text().at(0).isPrint() &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            lineEdit()->clear();
        break;
    }
    QComboBox::keyPressEvent(event);
}

void StudentFilterCombo::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::PopupFocusReason)
        restoreLabel();
    QComboBox::focusOutEvent(event);
}

bool StudentFilterCombo::openOnClick(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || isFiltering() || !isEnabled())
        return false;
    // As on a drop-down that cannot be typed into; a typed text takes clicks to place the caret.
    setFocus(Qt::MouseFocusReason);
    showPopup();
    return true;
}

void StudentFilterCombo::mousePressEvent(QMouseEvent* event)
{
    if (!openOnClick(event))
        QComboBox::mousePressEvent(event);
}

bool StudentFilterCombo::focusNextPrevChild(bool next)
{
    // Tab leaves the box: while a list is open the focus-out waits for it, so the label comes back here.
    restoreLabel();
    return QComboBox::focusNextPrevChild(next);
}

bool StudentFilterCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _completer->popup() && event->type() == QEvent::KeyPress) {
        // The open list holds the keyboard: its keys come here first.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Leaving the box: the chosen student's label again, and the focus moves on as Tab moves it.
            restoreLabel();
            QApplication::sendEvent(this, event);
            return true;
        }
        return offeredKey(key);
    }
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress &&
        openOnClick(static_cast<QMouseEvent*>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

#pragma once

#include <QStyledItemDelegate>

#include <QPointer>

#include <functional>
#include <optional>

class QAbstractItemView;

namespace SchoolDataIcons {
// Icons::pixmap draws its glyph anew on every call; the rows and cards of this tab paint the same few
// icons on every repaint, so they are kept.
const QPixmap& pixmap(const QString& name, const QColor& color, int pixelSize);
} // namespace SchoolDataIcons

// Painted rows of the school-data tab. The three buttons of a student row are hit areas of the delegate,
// not widgets, so a list of thousands of students costs what its visible rows cost.
class StudentRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Action { NewCase, NewViolation, NewParentCall };
    static constexpr int kActionCount = 3;

    explicit StudentRowDelegate(QObject* parent = nullptr);

    // Called with the list row and the button pressed on it.
    void setOnAction(std::function<void(int row, Action action)> onAction) { _onAction = std::move(onAction); }
    // Follows the mouse over the view's rows for the hover tint and cursor of the buttons.
    void attach(QAbstractItemView* view);
    // The text painted on a button.
    static QString actionText(Action action);
    // Where a button of a row stands, in viewport coordinates.
    QRect buttonRect(const QRect& rowRect, Action action) const;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    std::optional<Action> actionAt(const QRect& rowRect, const QPoint& pos) const;

    QFont _buttonFont;
    std::function<void(int, Action)> _onAction;
    QPointer<QAbstractItemView> _view;
    // Compared with the watched object before the view is touched: while the view is being destroyed its
    // viewport still sends events, and the view is no longer a QAbstractItemView then.
    QPointer<QWidget> _viewport;
    // The button under the mouse, for its hover tint.
    int _hoverRow = -1;
    std::optional<Action> _hoverAction;
};

class ScheduleRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

#pragma once

#include "ribbon_discipline_view_state.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>

#include <array>

namespace DisciplineLook {
QColor color(DisciplineRules::Tone tone);
} // namespace DisciplineLook

// The radar's cards: the visible at-risk rows of the view state.
class RadarListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit RadarListModel(const RibbonDisciplineViewState& state, QObject* parent = nullptr);

    // Takes the state's rows: a reset when the rows shown change, otherwise only a repaint of the cards.
    void reload();
    const RibbonDisciplineViewState::RadarRow* row(int index) const;
    // Whether the cards name the level they approach (the "Menjelang SP" filter is on).
    bool showsApproach() const { return _showsApproach; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const RibbonDisciplineViewState& _state;
    std::vector<RibbonDisciplineViewState::RadarRow> _rows; // a snapshot, swapped inside the reset
    bool _showsApproach = false;
};

// Paints one radar card; its five buttons are hit areas (see buttonRects).
class RadarCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Button { AddPoint = 0, AddReward, ParentCall, NewCase, Profile, ButtonCount };
    static constexpr int kRowHeight = 86;

    explicit RadarCardDelegate(QObject* parent = nullptr);

    // The card inside an item's rectangle, and its buttons inside the card.
    static QRect cardRect(const QRect& itemRect);
    std::array<QRect, ButtonCount> buttonRects(const QRect& itemRect) const;
    // The button under a point of the item, or -1.
    int buttonAt(const QRect& itemRect, const QPoint& pos) const;
    static QString buttonText(int button);
    // The small marks after a card's total line: the level approached (when shown) and a surge.
    static QStringList markTexts(const RibbonDisciplineViewState::RadarRow& row, bool showApproach);

    // The button drawn as hovered (row, button), set by the view; true when it changed.
    bool setHover(int row, int button);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    QFont _buttonFont;
    std::array<int, ButtonCount> _buttonWidths{};
    int _hoverRow = -1;
    int _hoverButton = -1;
};

// The catalog's rows: the rules that pass the category filter.
class RuleListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit RuleListModel(const RibbonDisciplineViewState& state, QObject* parent = nullptr);
    void reload();
    const DisciplineRules::Rule* rule(int index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const RibbonDisciplineViewState& _state;
    std::vector<DisciplineRules::Rule> _rules;
};

class RuleRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 74;
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

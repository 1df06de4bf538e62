#pragma once

#include "ribbon_cases_view_state.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

// The rows of the case list: the state's visible cases.
class CasesListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The red mark of a row's case ("21 hari tanpa sesi"), empty when it has none.
    static constexpr int StaleMarkRole = CaseRules::kStaleMarkRole;

    explicit CasesListModel(const RibbonCasesViewState& state, QObject* parent = nullptr);

    // Takes over the state's rows; false (and no reset) when they are the rows already shown.
    bool sync(quint64 generation);
    // The case of a list row as stored; none outside the list or once the case is gone from the store.
    std::optional<CounselingCaseModel> caseAt(int row) const;
    bool isSelected(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const RibbonCasesViewState& _state;
    std::vector<int> _rows;
    quint64 _generation = ~quint64(0);
};

// Paints one case row; the "Tambah Sesi Konseling" button at its end is a hit area of the row.
class CaseRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 104;
    using QStyledItemDelegate::QStyledItemDelegate;

    static QRect addSessionButtonRect(const QRect& row);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void rowClicked(int row);
    void addSessionClicked(int row);

private:
    bool _afterDoubleClick = false;
};

// The "Kasus & Sesi" tab: the case list with search and filters, the detail pane of the chosen case, and

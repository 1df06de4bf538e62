#pragma once

#include "ribbon_career_view_state.h"

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>
#include <QWidget>

// Shared look of the career tab.
namespace CareerStyle {
inline constexpr int kRowHeight = 72;
inline const QColor slate{0x33, 0x41, 0x55};
inline const QColor amber{0xD9, 0x77, 0x06};
QFont sized(QFont f, int px, bool bold = false);
QColor faded(const QColor& c, int alpha);
QColor toneColor(CareerRules::TagTone tone);
} // namespace CareerStyle

// One saved assessment in the VAK or RIASEC list: avatar, name and class line at the left; the result tag
// and the recommendation (two lines at most) at the right.
class AssessmentRowDelegate : public QStyledItemDelegate {
public:
    AssessmentRowDelegate(bool vak, QObject* parent);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The row's texts on one line (name, class line, result), as a screen reader reads it.
    static QString describe(const QModelIndex& index, bool vak);

private:
    bool _vak;
};

// A card of the tab: a badge (an icon or a letter) in the accent colour, a title, a description and, for
// figures, a large text at the right.
class InfoCard : public QWidget {
    Q_OBJECT
public:
    InfoCard(const QString& objectName, const QColor& accent, const QString& badge, bool badgeIsIcon, const QString& title,
             const QString& description, QWidget* parent);
    void setFigure(const QString& figure);
    const QString& figure() const { return _figure; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _accent;
    QString _badge;
    bool _badgeIsIcon;
    QString _title;
    QString _description;
    QString _figure;
};


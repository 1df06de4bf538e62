#pragma once

#include "ribbon_interventions_view_state.h"

#include <QColor>
#include <QDialog>
#include <QListView>
#include <QStringList>
#include <QStyledItemDelegate>

#include <vector>

// A button painted on a card; `id` is what a click reports.
struct CardButton {
    QString id;
    QString label;
    QString icon;
    QColor color;
    bool filled = true;
};

// Everything a card of the interventions view shows, built from one typed record.
struct CardSpec {
    QString icon;
    QColor iconColor;
    bool roundAvatar = false;
    QString title;
    QString titleSuffix; // "(" + class + ")"
    QString tag;         // small tag after the title (topic of an appointment)
    QString pillText;
    QColor pillColor;
    QString meta; // grey line under the title
    QString body; // reason, message or findings, up to two lines
    bool bodyItalic = false;
    QString reply; // counselor reply line, only when not empty
    std::vector<CardButton> buttons;
    // Labels of every button a card of this list can have: the texts end at the same place on all cards.
    QStringList reservedLabels;
};

QColor toneColor(StatusTone tone);

// Paints the cards of one of the four lists; the buttons are hit areas of the card.
class InterventionCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit InterventionCardDelegate(QObject* parent = nullptr);

    static CardSpec spec(const QModelIndex& index);
    // Where the buttons of a card sit inside the row rectangle.
    static std::vector<QRect> buttonRects(const QRect& rowRect, const CardSpec& spec, const QFont& base);
    // Where the body (two lines at most) and the reply line (empty without a reply) sit in the row.
    struct TextRects {
        QRect body;
        QRect reply;
    };
    static TextRects textRects(const QRect& rowRect, const CardSpec& spec, const QFont& base);
    // The body and the reply of a card as a whole, for its tooltip and the full-text dialog.
    static QString fullText(const CardSpec& spec);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The button under the mouse (row and id), drawn highlighted.
    void setHover(int row, const QString& buttonId);

private:
    int _hoverRow = -1;
    QString _hoverButton;
};

// The list of cards: forwards clicks on painted buttons as buttonClicked(row, id).
class CardListView : public QListView {
    Q_OBJECT
public:
    explicit CardListView(InterventionListModel* model, QWidget* parent = nullptr);

    InterventionListModel* cardModel() const { return _model; }
    // The rectangle (viewport coordinates) of a card's button; empty when the card has no such button.
    QRect buttonRect(int row, const QString& buttonId) const;
    // Shows the whole body and reply of a card in a read-only dialog (a double click on the card does
    // this); nullptr when the card has no text.
    QDialog* openFullText(int row);

signals:
    void buttonClicked(int row, const QString& buttonId);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Row and button id under a viewport point; row -1 when none.
    std::pair<int, QString> buttonAt(const QPoint& pos) const;

    InterventionListModel* _model;
    InterventionCardDelegate* _delegate;
};

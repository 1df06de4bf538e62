#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

// The transient notice at the bottom of the window: a text on a coloured bar for a given time, optionally
// with a small spinner, or with an action button that keeps the bar open until it is closed.
class NoticeBar : public QFrame {
    Q_OBJECT
public:
    enum class Kind { Success, Failure, Neutral, Warning };

    explicit NoticeBar(QWidget* parent = nullptr);

    void showNotice(const QString& text, Kind kind, int durationMs, bool spinner = false);
    // A notice with an action button (e.g. "Buka Folder"): it stays until closed.
    void showWithAction(const QString& text, Kind kind, const QString& actionText, std::function<void()> action);
    void dismiss();

    QString text() const;
    Kind kind() const { return _kind; }
    int durationMs() const { return _durationMs; }
    static QColor colorOf(Kind kind);
    // A notice shown as a line inside a dialog (where the window's bar would sit behind it): the label
    // gets the kind's colours and the text, and is shown.
    static void showInLine(QLabel* line, const QString& text, Kind kind);
    // The window's bar: a direct child of the nearest ancestor of `from` that has one; nullptr when none has.
    static NoticeBar* nearest(const QWidget* from);

    // Keeps the bar at the bottom of its parent, above `bottomMargin` pixels.
    void setBottomMargin(int margin);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    void spinnerStep();

    QLabel* _icon;
    QLabel* _text;
    QPushButton* _action;
    QPushButton* _close;
    QTimer* _hide;
    QTimer* _spin;
    Kind _kind = Kind::Neutral;
    int _durationMs = 0;
    int _spinAngle = 0;
    bool _spinner = false;
    int _bottomMargin = 0;
    std::function<void()> _onAction;
};

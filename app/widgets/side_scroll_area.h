#pragma once

#include <QScrollArea>

// A one-line strip (a tab row, a toolbar) that scrolls sideways when the window is narrower than the strip:
// as tall as its content, plus the scroll bar while the scroll bar is shown.
class SideScrollArea : public QScrollArea {
public:
    explicit SideScrollArea(QWidget* content, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitHeight();
};

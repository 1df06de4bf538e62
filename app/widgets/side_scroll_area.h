#pragma once

#include <QScrollArea>

// A one-line strip (a tab row, a toolbar) that scrolls sideways when the window is narrower than the strip:
// as tall as its content, plus the scroll bar while the scroll bar is shown.
class SideScrollArea : public QScrollArea {
public:
    // An empty strip; give it its content with setContent(). Make the content as a child of viewport():
    // then it is not moved when set, which would style it again, every widget in it.
    explicit SideScrollArea(QWidget* parent);
    void setContent(QWidget* content);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitHeight();
};

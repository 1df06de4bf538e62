// The yardstick for the program's start: a Qt window of the program's size with one line of text, which
// writes "painted" to standard error at its first paint and then waits to be closed.
#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {
class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        if (!_painted) {
            _painted = true;
            std::fputs("painted\n", stderr);
            std::fflush(stderr);
        }
    }

private:
    bool _painted = false;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window window;
    window.setGeometry(10, 10, 1280, 720);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Halo, dunia"), &window));
    window.show();
    return app.exec();
}

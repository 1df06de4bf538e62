#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QTextItem>
#include <QTransform>
#include <QWidget>

#include <memory>
#include <vector>

// A paint device that keeps every text drawn on it with the font it is drawn in and where, so a test can
// measure what a widget shows: whether a number fits its circle, whether a chip's label fits its pill.
// Everything else (shapes, pixmaps) is dropped.
class TextRecorder : public QPaintDevice {
public:
    struct Item {
        QString text;
        QFont font;
        QPointF baseline; // start of the base line, in the device's coordinates
        qreal width() const { return QFontMetricsF(font).horizontalAdvance(text); }
        qreal left() const { return baseline.x(); }
        qreal right() const { return baseline.x() + width(); }
    };

    explicit TextRecorder(QSize size) : _size(size), _engine(std::make_unique<Engine>()) {}
    ~TextRecorder() override = default;

    QPaintEngine* paintEngine() const override { return _engine.get(); }
    const std::vector<Item>& items() const { return _engine->items; }

    // What a widget paints, as texts, in the widget's coordinates.
    static std::vector<Item> textsOf(QWidget* widget)
    {
        // QWidget::render paints through an intermediate pixmap unless the painter scales; at twice the
        // size it paints straight onto this device, and the positions are halved back.
        TextRecorder recorder(widget->size() * 2);
        QPainter painter(&recorder);
        painter.scale(2, 2);
        widget->render(&painter);
        painter.end();
        std::vector<Item> items = recorder.items();
        for (auto& item : items)
            item.baseline /= 2;
        return items;
    }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return _size.width();
        case PdmHeight:
            return _size.height();
        case PdmWidthMM:
            return _size.width() * 254 / 960;
        case PdmHeightMM:
            return _size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    struct Engine : QPaintEngine {
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        std::vector<Item> items;
        QTransform transform;

        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                transform = state.transform();
        }
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            items.push_back({item.text(), item.font(), transform.map(p)});
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        Type type() const override { return QPaintEngine::User; }
    };

    QSize _size;
    std::unique_ptr<Engine> _engine;
};

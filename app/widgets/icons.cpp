/*
 * Turns icon names into glyphs of one icon font and draws them as pixmaps and icons. The font and
 * the name table are each set up once, on first use; pixmap() then combines font() and glyph() and
 * centres the result on a transparent square.
 */
#include "icons.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>

// Resources of a static library are registered by hand; outside any namespace, as the macro needs.
static void initAssets()
{
    Q_INIT_RESOURCE(app_assets);
}

namespace Icons {

namespace {

struct Codepoint {
    const char* name;
    char32_t code;
};

const Codepoint kCodepoints[] = {
#include "icon_codepoints.inc"
};

QString family()
{
    static const QString f = [] {
        // The resource has to be registered before the font can be read from it.
        initAssets();
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return f;
}

} // namespace

QFont font(int pixelSize)
{
    QFont f(family());
    f.setPixelSize(pixelSize);
    // A glyph the font lacks is not borrowed from another font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QString glyph(const QString& name)
{
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> t;
        for (const auto& c : kCodepoints)
            t.insert(QString::fromLatin1(c.name), c.code);
        return t;
    }();
    const auto it = table.constFind(name);
    if (it == table.constEnd())
        return {};
    const char32_t code = *it;
    return QString::fromUcs4(&code, 1);
}

QPixmap pixmap(const QString& name, const QColor& color, int pixelSize, qreal dpr)
{
    // 18 px at a ratio of 2 gives a bitmap of 36 by 36, while the painter below still works in 18
    // px units.
    QPixmap pm(QSize(pixelSize, pixelSize) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(color);
    p.setFont(font(pixelSize));
    p.drawText(QRectF(0, 0, pixelSize, pixelSize), Qt::AlignCenter, glyph(name));
    return pm;
}

QIcon icon(const QString& name, const QColor& color, int pixelSize)
{
    QIcon i;
    i.addPixmap(pixmap(name, color, pixelSize));
    return i;
}

} // namespace Icons

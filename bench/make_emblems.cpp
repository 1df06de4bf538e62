// Draws the three emblems the documents and the program use and writes them as PNG files:
//   make_emblems OUTPUT_FOLDER
// logo_kabupaten.png (regency crest), logo_sekolah.png (school seal), logo_counselor.png (program mark).
// The PNGs are kept in app/assets/images; run this again only to change the drawings.
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>

namespace {

// Paints three emblems in memory and saves each as a PNG at half its drawn size. Every drawing
// function starts from a transparent square canvas and scales its painter, so shapes are placed in
// a 256-unit square whatever kSize is. They share the palette below, the star outline and the bold
// font. The order in main matters: platform choice, application object, font family, then drawing,
// because the lettering reads the family from g_family.
const QColor kPurple(0x6B, 0x21, 0xA8);
const QColor kDeepPurple(0x4C, 0x1D, 0x95);
const QColor kTeal(0x0D, 0x94, 0x88);
const QColor kAmber(0xF5, 0x9E, 0x0B);
constexpr int kSize = 512;

// Written once by main before the first emblem is drawn; boldFont reads it on each call, so
// lettering drawn earlier would ask for a font with no family name.
QString g_family;

QFont boldFont(qreal pixelSize)
{
    QFont f(g_family);
    f.setBold(true);
    // The size counts in painter units and loses any fraction. Under the emblems' scale of 2, a
    // size of 17 comes out 34 image pixels high.
    f.setPixelSize(int(pixelSize));
    return f;
}

// Closed five-pointed outline made of ten corners, 36 degrees apart, alternating between the two
// radii. It starts at -90 degrees, which is straight up because y grows downwards: with centre
// (128, 66) and radii 27 and 11, corner 0 is (128, 39) and corner 5, an inner one, is (128, 77).
QPainterPath star(QPointF centre, qreal outer, qreal inner)
{
    QPainterPath p;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 == 0 ? outer : inner;
        const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF pt(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            p.moveTo(pt);
        else
            p.lineTo(pt);
    }
    p.closeSubpath();
    return p;
}

QImage canvas()
{
    QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the area around an emblem
    // would show garbage.
    img.fill(Qt::transparent);
    return img;
}

void begin(QPainter& p)
{
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

// A heraldic shield: star over teal hills and water, a ribbon with the regency's name.
QImage regencyCrest()
{
    QImage img = canvas();
    QPainter p(&img);
    begin(p);
    p.scale(kSize / 256.0, kSize / 256.0);

    QPainterPath shield;
    shield.moveTo(34, 18);
    shield.quadTo(128, 34, 222, 18);
    shield.lineTo(222, 118);
    shield.cubicTo(222, 178, 170, 214, 128, 236);
    shield.cubicTo(86, 214, 34, 178, 34, 118);
    shield.closeSubpath();
    p.setPen(QPen(kTeal, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kPurple);
    p.drawPath(shield);
    p.setPen(QPen(QColor(255, 255, 255, 200), 2.5));
    p.setBrush(Qt::NoBrush);
    // The last transform applies first: move the shield's middle to the origin, shrink, move back.
    // (128, 126) stays put and the corner (34, 18) lands on (43.4, 28.8), which gives a thin line
    // inside the border.
    p.drawPath(QTransform().translate(128, 126).scale(0.9, 0.9).translate(-128, -126).map(shield));

    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    p.drawPath(star(QPointF(128, 66), 27, 11));

    p.save();
    // The lower corners of the hills and the ends of the waves reach past the curved sides, and
    // the clip cuts them off. The restore further down must come before the ribbon, which is wider
    // than the shield and would be cut as well.
    p.setClipPath(shield);
    QPainterPath hills;
    hills.moveTo(40, 168);
    hills.lineTo(92, 108);
    hills.lineTo(118, 136);
    hills.lineTo(152, 98);
    hills.lineTo(216, 168);
    hills.closeSubpath();
    p.setBrush(kTeal);
    p.drawPath(hills);
    p.setBrush(Qt::white);
    QPainterPath snow;
    snow.moveTo(152, 98);
    snow.lineTo(165, 112);
    snow.lineTo(152, 108);
    snow.lineTo(141, 110);
    snow.closeSubpath();
    p.drawPath(snow);
    p.setPen(QPen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 2; ++k) {
        QPainterPath wave;
        const qreal y = 180 + k * 15;
        wave.moveTo(50, y);
        // Six arcs, each 26 wide, run from x 50 to 206 with the control point in turn 7 above and
        // 7 below the line. A quadratic curve reaches half of that, so the wave swings 3.5 each
        // way.
        for (int i = 0; i < 6; ++i)
            wave.quadTo(50 + i * 26 + 13, y + (i % 2 ? 7 : -7), 50 + (i + 1) * 26, y);
        p.drawPath(wave);
    }
    p.restore();

    // Ribbon with folded ends.
    QPainterPath ribbon;
    ribbon.moveTo(18, 206);
    ribbon.quadTo(128, 226, 238, 206);
    ribbon.lineTo(238, 236);
    ribbon.quadTo(128, 256, 18, 236);
    ribbon.closeSubpath();
    QPainterPath leftEnd, rightEnd;
    leftEnd.moveTo(18, 210);
    leftEnd.lineTo(2, 214);
    leftEnd.lineTo(10, 226);
    leftEnd.lineTo(2, 240);
    leftEnd.lineTo(18, 236);
    // Mirrors x to 256 - x, so 18 becomes 238 and 2 becomes 254. Both ends are painted before the
    // ribbon, whose outline then covers the side they leave open.
    rightEnd = QTransform().translate(256, 0).scale(-1, 1).map(leftEnd);
    p.setPen(QPen(kDeepPurple, 2));
    p.setBrush(kAmber.darker(115));
    p.drawPath(leftEnd);
    p.drawPath(rightEnd);
    p.setBrush(kAmber);
    p.drawPath(ribbon);
    p.setPen(kDeepPurple);
    p.setFont(boldFont(17));
    p.drawText(QRectF(18, 212, 220, 28), Qt::AlignCenter, QStringLiteral("KARUSEMBA"));
    return img;
}

// Upright letters along the top (`top` true, clockwise) or the bottom (left to right) of a circle, centred
// on the vertical axis and spread over `spanDeg` degrees.
void drawArcText(QPainter& p, const QString& text, QPointF centre, qreal radius, bool top, qreal spanDeg)
{
    // Measures with the font already set on the painter, so callers must set it before calling.
    const QFontMetricsF fm(p.font());
    qreal total = 0;
    for (QChar c : text)
        total += fm.horizontalAdvance(c);
    // The advances share out the whole span, so the text fills spanDeg at any font size; the
    // radius only moves the letters in or out.
    const qreal degPerPx = spanDeg / total;
    // Positive rotation is clockwise. Along the top the angle grows from -spanDeg/2; at the bottom
    // a positive angle lies to the left, so it starts at +spanDeg/2 and falls to keep the text
    // readable from left to right.
    const qreal sign = top ? 1 : -1;
    qreal angle = -sign * spanDeg / 2;
    for (QChar c : text) {
        const qreal w = fm.horizontalAdvance(c);
        // Angle of the letter's middle. With a span of 128 at the top, a first letter taking a
        // tenth of the width covers 12.8 degrees and is centred at -64 + 6.4 = -57.6.
        const qreal mid = angle + sign * w * degPerPx / 2;
        p.save();
        p.translate(centre);
        p.rotate(mid);
        p.translate(0, top ? -radius : radius);
        // Half the width to the left and half a capital's height down puts the middle of a capital
        // on the circle, since drawText takes the baseline's left end.
        p.drawText(QPointF(-w / 2, fm.capHeight() / 2), QString(c));
        p.restore();
        angle += sign * w * degPerPx;
    }
}

// A round seal: teal ring with the school's name, purple field with an open book under a star.
QImage schoolSeal()
{
    QImage img = canvas();
    QPainter p(&img);
    begin(p);
    p.scale(kSize / 256.0, kSize / 256.0);
    const QPointF c(128, 128);

    p.setPen(Qt::NoPen);
    p.setBrush(kTeal);
    p.drawEllipse(c, 124, 124);
    p.setBrush(Qt::white);
    p.drawEllipse(c, 92, 92);
    p.setBrush(kPurple);
    p.drawEllipse(c, 87, 87);

    p.setPen(Qt::white);
    p.setFont(boldFont(19));
    drawArcText(p, QStringLiteral("SMP NEGERI 3"), c, 108, true, 128);
    drawArcText(p, QStringLiteral("SORENDA"), c, 108, false, 76);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The dots sit level with the centre, in the gaps between the texts: the upper one ends 64
    // degrees from the top, the lower one 38 degrees from the bottom.
    p.drawEllipse(QPointF(128 - 112, 128), 4, 4);
    p.drawEllipse(QPointF(128 + 112, 128), 4, 4);

    p.setBrush(kAmber);
    p.drawPath(star(QPointF(128, 76), 20, 8));

    // Open book.
    p.setPen(QPen(kDeepPurple, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    QPainterPath left, right;
    left.moveTo(128, 116);
    left.cubicTo(110, 104, 88, 104, 70, 110);
    left.lineTo(70, 160);
    left.cubicTo(88, 154, 110, 154, 128, 166);
    left.closeSubpath();
    right = QTransform().translate(256, 0).scale(-1, 1).map(left);
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(QPen(kTeal, 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        const qreal y = 122 + i * 11;
        p.drawLine(QPointF(80, y), QPointF(118, y + 3));
        p.drawLine(QPointF(176, y), QPointF(138, y + 3));
    }

    p.setPen(Qt::white);
    p.setFont(boldFont(22));
    p.drawText(QRectF(60, 168, 136, 30), Qt::AlignCenter, QStringLiteral("BK"));
    return img;
}

// The program's mark: a rounded square from purple to teal with a speech bubble holding a heart.
QImage counselorMark()
{
    QImage img = canvas();
    QPainter p(&img);
    begin(p);
    p.scale(kSize / 256.0, kSize / 256.0);
    QLinearGradient g(0, 0, 256, 256);
    g.setColorAt(0, kPurple);
    g.setColorAt(1, kTeal);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 52, 52);

    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(44, 52, 168, 120), 40, 40);
    QPainterPath tail;
    tail.moveTo(84, 160);
    tail.lineTo(70, 206);
    tail.lineTo(120, 168);
    tail.closeSubpath();
    p.setBrush(Qt::white);
    // Uniting makes one outline. Adding the tail to the bubble's own path would leave a hole where
    // they overlap, as the default odd-even rule does not fill doubly covered areas.
    p.drawPath(bubble.united(tail));

    QPainterPath heart;
    // Runs from the tip up the left side to the notch at (128, 94) and back down the right. The
    // right half's x values are 256 minus the left's (84 and 172, 112 and 144), so change both
    // together.
    heart.moveTo(128, 150);
    heart.cubicTo(84, 120, 88, 78, 112, 78);
    heart.cubicTo(122, 78, 128, 86, 128, 94);
    heart.cubicTo(128, 86, 134, 78, 144, 78);
    heart.cubicTo(168, 78, 172, 120, 128, 150);
    p.setBrush(kPurple);
    p.drawPath(heart);
    p.setBrush(kAmber);
    p.drawPath(star(QPointF(190, 62), 16, 6.5));
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede the application object, which picks its platform plugin when constructed. A
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_emblems OUTPUT_FOLDER\n");
        return 2;
    }
    // A font that cannot be loaded gives id -1 and an empty family list; the name below then
    // leaves the choice to the installed fonts.
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(TARVO_FONT_DIR "/LiberationSans-Bold.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    g_family = families.isEmpty() ? QStringLiteral("Liberation Sans") : families.first();

    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // Filling this array draws all three emblems, so the font family has to be set above it.
    const struct {
        const char* name;
        QImage image;
    } emblems[] = {{"logo_kabupaten.png", regencyCrest()}, {"logo_sekolah.png", schoolSeal()},
                   {"logo_counselor.png", counselorMark()}};
    for (const auto& e : emblems) {
        // Stored at half the drawing size: sharp at 300 dpi in the 58 pt letterhead boxes.
        const QImage small = e.image.scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QString path = out + QLatin1Char('/') + QLatin1String(e.name);
        // The first failed save ends the run with 1, leaving the files already written; 2 is kept
        // for a missing argument.
        if (!small.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}

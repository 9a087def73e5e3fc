// Draws the program's pictures (":/Image/...") from ui/images/images.txt at build time: theme icons
// rendered from the icon theme's SVGs, and the window face, bands and frame pieces painted here.
// Usage: marlo_imagegen <manifest> <icon theme folder> <output folder>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QPolygonF>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

// A new QImage has undefined pixels, so the fill is needed before anything translucent is painted.
// A zero or negative size gives a null image, which main reports as a failure.
QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// On failure it returns false and leaves out untouched. The drawing is stretched over the whole
// square, so an SVG that is not square loses its proportions.
bool drawIcon(const QString &svgPath, int size, const QString &colour, QImage *out)
{
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid())
        return false;
    QImage image = transparentImage(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    // An empty colour keeps the icon's own colours; main passes one when the manifest line has no
    // fifth field.
    if (!colour.isEmpty()) {
        // Symbolic icons are one-colour shapes: keep their coverage, take the wanted colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn multiplies the new colour by the alpha already there: an edge pixel with half
        // coverage ends up as the wanted colour at half alpha, and empty pixels stay empty.
        painter.fillRect(image.rect(), QColor(colour));
    }
    // Qt makes a deep copy of an image that is still being painted on; ending the painter first
    // lets the assignment share the pixels.
    painter.end();
    *out = image;
    return true;
}

// The main window's face: a soft vertical gradient inside a rounded rectangle whose corners stay
// transparent, so that the window's mask taken from it gives the rounded shape.
QImage drawWindow(int width, int height, int radius)
{
    QImage image = transparentImage(width, height);
    QPainter painter(&image);
    // Without antialiasing a corner pixel is either painted or fully transparent, so a mask taken
    // from the alpha has no half-covered pixels to decide about.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient fill(0, 0, 0, height);
    fill.setColorAt(0.0, QColor("#f6f8fb"));
    fill.setColorAt(1.0, QColor("#e8edf3"));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, width, height), radius, radius);
    painter.fillPath(shape, fill);
    painter.setPen(QColor("#9aa7b5"));
    painter.drawPath(shape);
    return image;
}

QImage drawBand(int width, int height, const QString &top, const QString &bottom, const QString &edge)
{
    // The pixels start undefined and only the gradient sets them all, so both band colours have to
    // be opaque.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, 0, height);
    fill.setColorAt(0.0, QColor(top));
    fill.setColorAt(1.0, QColor(bottom));
    painter.fillRect(image.rect(), fill);
    painter.setPen(QColor(edge));
    painter.drawLine(0, height - 1, width - 1, height - 1);
    // A faint highlight along the top edge gives the band some depth.
    painter.setPen(QColor(255, 255, 255, 60));
    // Drawn last, so that the highlight lies over the gradient: white at alpha 60 of 255, a little
    // under a quarter.
    painter.drawLine(0, 0, width - 1, 0);
    return image;
}

// One corner of the frame: the arc of the rounded edge, drawn antialiased on transparency.
QImage drawCorner(int radius, const QString &which)
{
    const int size = radius;
    QImage image = transparentImage(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the ends of the name count: a leading "l" means left, otherwise right; a trailing "up"
    // or "u" means upper, otherwise lower.
    const bool left = which.startsWith(QLatin1Char('l'));
    const bool up = which.endsWith(QLatin1String("up")) || which.endsWith(QLatin1Char('u'));
    // The centre sits on the image corner that faces the inside of the frame. For "lu" with radius
    // 8 it is (8, 8), so the visible quarter bends around the upper left.
    const QPointF centre(left ? size : 0, up ? size : 0);
    painter.setPen(QPen(QColor(0, 0, 0, 0x66), 1.0));
    // A full circle is drawn and the image edges cut it down to a quarter. Taking 0.5 off the
    // radius keeps the whole one-pixel line inside the image.
    painter.drawEllipse(centre, size - 0.5, size - 0.5);
    return image;
}

// The picture shown where the phone's screenshot goes before one has arrived.
QImage drawPhone(int width, int height)
{
    QImage image = transparentImage(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body(4, 4, width - 8, height - 8);
    QLinearGradient shell(0, 0, width, 0);
    shell.setColorAt(0.0, QColor("#3b4450"));
    shell.setColorAt(1.0, QColor("#20262e"));
    painter.setPen(QPen(QColor("#15191f"), 2));
    painter.setBrush(shell);
    painter.drawRoundedRect(body, 24, 24);
    // The screen leaves a strip of 44 above it and 56 below (100 - 44). A picture of 200 by 400
    // has a body of 192 by 392 and a screen of 168 by 292.
    const QRectF screen(body.left() + 12, body.top() + 44, body.width() - 24, body.height() - 100);
    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0.0, QColor("#5aa7e6"));
    glass.setColorAt(1.0, QColor("#1f5f99"));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glass);
    painter.drawRect(screen);
    painter.setBrush(QColor("#10141a"));
    painter.drawRoundedRect(QRectF(width / 2.0 - 22, body.top() + 20, 44, 6), 3, 3);
    painter.setPen(QPen(QColor("#566170"), 2));
    painter.setBrush(Qt::NoBrush);
    // 28 above the body's lower edge is the middle of the 56-pixel strip under the screen.
    painter.drawEllipse(QPointF(width / 2.0, body.bottom() - 28), 14, 14);
    return image;
}


QImage drawButton(int width, int height, const QString &top, const QString &bottom, const QString &edge, int radius)
{
    QImage image = transparentImage(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, height);
    fill.setColorAt(0.0, QColor(top));
    fill.setColorAt(1.0, QColor(bottom));
    // "none" in the manifest's edge field leaves out the outline; other text is taken as a colour.
    painter.setPen(edge == QLatin1String("none") ? QPen(Qt::NoPen) : QPen(QColor(edge), 1));
    painter.setBrush(fill);
    // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps its straight
    // sides sharp under antialiasing.
    painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), radius, radius);
    // A soft sheen over the upper half.
    painter.setPen(Qt::NoPen);
    // The sheen is translucent white, so it must come after the fill. On a button 30 high it
    // covers 1.5 to 15.5.
    painter.setBrush(QColor(255, 255, 255, 36));
    painter.drawRoundedRect(QRectF(1.5, 1.5, width - 3, height / 2.0 - 1), radius, radius);
    return image;
}

// A round badge with one letter or number in it.
QImage drawDisc(int size, const QString &fill, const QString &text)
{
    QImage image = transparentImage(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QLinearGradient shade(0, 0, 0, size);
    // The one manifest colour gives both ends of the shading: 15% lighter at the top, somewhat
    // darker at the bottom.
    shade.setColorAt(0.0, QColor(fill).lighter(115));
    shade.setColorAt(1.0, QColor(fill).darker(110));
    painter.setBrush(shade);
    painter.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    // Manifest fields are separated by white space and cannot be empty, so "-" stands for a disc
    // without text.
    if (text != QLatin1String("-")) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        // The size is set in pixels, so the letter keeps its share of the disc whatever the
        // screen's resolution: 22 for a disc of 40.
        font.setPixelSize(int(size * 0.55));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
    }
    return image;
}

// A pill for count badges: wide when the count needs two digits.
QImage drawPill(int width, int height, const QString &fill)
{
    QImage image = transparentImage(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 220), 1.5));
    painter.setBrush(QColor(fill));
    // Half the inner height as radius makes both ends semicircles: for height 18 the inner height
    // is 16 and the radius 8. The inset of 1 leaves room for the outer half of the 1.5 pen.
    const qreal r = (height - 2) / 2.0;
    painter.drawRoundedRect(QRectF(1, 1, width - 2, height - 2), r, r);
    return image;
}

// A theme icon on a rounded tile of a gradient, for the big icons of the connection cards.
bool drawTile(int size, const QString &svgPath, const QString &top, const QString &bottom, const QString &iconColour,
              QImage *out)
{
    QImage icon;
    // The icon is drawn first, at 52% of the tile (52 for 100), so an unreadable SVG ends the work
    // before the tile is painted.
    if (!drawIcon(svgPath, int(size * 0.52), iconColour, &icon))
        return false;
    QImage image = transparentImage(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0.0, QColor(top));
    fill.setColorAt(1.0, QColor(bottom));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 28));
    // The shadow is a circle as large as the tile's, 1 to the right and 4 lower. It has to come
    // first, so that the tile covers all but its lower rim.
    painter.drawEllipse(QRectF(4, 7, size - 8, size - 8));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(3, 3, size - 8, size - 8));
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.drawEllipse(QRectF(size * 0.16, size * 0.08, size * 0.6, size * 0.36));
    painter.drawImage(QPointF((size - 5 - icon.width()) / 2.0, (size - 5 - icon.height()) / 2.0), icon);
    *out = image;
    return true;
}

// One of the nine pieces of the dialog frame: a soft shadow that fades outwards around a white
// body. piece: tl t tr l r bl b br, or all for the whole frame; size: the frame's thickness.
QImage drawFramePiece(const QString &piece, int size)
{
    // The straight edges are cut one pixel long, as they look the same along their whole length
    // and can be repeated or stretched; corners are size by size.
    const int w = (piece == QLatin1String("t") || piece == QLatin1String("b")) ? 1 : size;
    const int h = (piece == QLatin1String("l") || piece == QLatin1String("r")) ? 1 : size;
    // Paint a whole 3x3 frame and cut the piece out of it.
    const int full = size * 2 + 4;
    // The whole frame is two corners plus four middle pixels wide: 28 for size 12. Each shadow
    // layer's inset and radius add up to size, so the corner arcs end where the four middle
    // columns begin.
    QImage whole = transparentImage(full, full);
    {
        // The enclosing block ends the painter before the image is returned or cut.
        QPainter painter(&whole);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The last 5 pixels of the thickness belong to the white body. With a size of 5 or less
        // the loop does not run and there is no shadow.
        const int shadow = size - 5;
        // The layers shrink by one pixel a side and pile up, so the shadow darkens towards the
        // body. For size 12 there are 7 layers, with alpha rising from 2 to 9. The extra 1 in y
        // drops the shadow slightly.
        for (int i = 0; i < shadow; ++i) {
            const int alpha = int(26.0 * (i + 1) / shadow);
            painter.setBrush(QColor(10, 40, 70, alpha / 3 + 1));
            const qreal inset = i;
            painter.drawRoundedRect(QRectF(inset, inset + 1, full - 2 * inset, full - 2 * inset), size - i, size - i);
        }
        painter.setBrush(QColor("#ffffff"));
        painter.setPen(QPen(QColor("#b8c4cf"), 1));
        painter.drawRoundedRect(QRectF(shadow + 0.5, shadow + 0.5, full - 2 * shadow - 1, full - 2 * shadow - 1), 5, 5);
    }
    if (piece == QLatin1String("all"))
        return whole;
    int x = 0, y = 0;
    // Picks out tr and br; with the check for "r" below, the three right-hand pieces start at the
    // same column.
    if (piece.endsWith(QLatin1Char('r')) && piece != QLatin1String("r"))
        x = full - size;
    if (piece == QLatin1String("r"))
        x = full - size;
    if (piece == QLatin1String("t") || piece == QLatin1String("b"))
        x = full / 2;
    // Covers b, bl and br. A piece that matches no condition for an axis keeps 0 there, which is
    // how tl gets its place.
    if (piece.startsWith(QLatin1Char('b')))
        y = full - size;
    if (piece == QLatin1String("l") || piece == QLatin1String("r"))
        y = full / 2;
    // For size 12: br is cut at (16, 16) as 12 by 12, t at (14, 0) as 1 by 12, and r at (16, 14)
    // as 12 by 1.
    return whole.copy(x, y, w, h);
}

// The QR code of a text, drawn by qrencode and scaled to size without smoothing.
bool drawQr(int size, const QString &text, QImage *out)
{
    QProcess qrencode;
    // Asks for a PNG on standard output with one pixel a module and a margin of two modules, so
    // that the scaling can be done here. The text is an argument of its own and passes through no
    // shell, so spaces need no quoting.
    qrencode.start(QStringLiteral("qrencode"),
                   {QStringLiteral("-t"), QStringLiteral("PNG"), QStringLiteral("-s"), QStringLiteral("1"),
                    QStringLiteral("-m"), QStringLiteral("2"), QStringLiteral("-o"), QStringLiteral("-"), text});
    // This also covers qrencode not being installed: the wait then returns false, as it does after
    // 30 seconds.
    if (!qrencode.waitForFinished(30000) || qrencode.exitStatus() != QProcess::NormalExit || qrencode.exitCode() != 0)
        return false;
    QImage code;
    if (!code.loadFromData(qrencode.readAllStandardOutput(), "PNG"))
        return false;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Whole-number scaling keeps the modules equally large, and the rest becomes white border. A
    // code 25 wide in a size of 210 gets scale 8 and an offset of 5. The size must be at least the
    // code's width, or the scale is 0.
    const int scale = size / code.width();
    const int offset = (size - scale * code.width()) / 2;
    painter.drawImage(QRect(offset, offset, scale * code.width(), scale * code.height()), code);
    *out = image;
    return true;
}

// The value of a key in the program's configuration file (lines "KEY = VALUE").
QString configValue(const QString &path, const QString &key)
{
    QFile file(path);
    // An unreadable file gives the same empty result as a missing key; main counts both as a
    // failure.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        // Only the first "=" separates, so "KEY = a=b" gives "a=b". A line that begins with "=" is
        // skipped, and the first line with the key wins.
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

// The phone's body with its screen left clear, for the default screen picture to show through.
QImage drawHousing(int width, int height)
{
    QImage image = transparentImage(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body(3, 3, width - 6, height - 6);
    QLinearGradient shell(0, 0, width, 0);
    shell.setColorAt(0.0, QColor("#4a5562"));
    shell.setColorAt(0.5, QColor("#2d343d"));
    shell.setColorAt(1.0, QColor("#1d2228"));
    painter.setPen(QPen(QColor("#12161b"), 2));
    painter.setBrush(shell);
    painter.drawRoundedRect(body, 26, 26);
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body.adjusted(3, 3, -3, -3), 23, 23);
    // The screen leaves 46 above it and 58 below (104 - 46).
    const QRectF screen(body.left() + 11, body.top() + 46, body.width() - 22, body.height() - 104);
    // Clear mode sets the pixels to transparent; painting a transparent colour in the normal mode
    // would leave the shell as it was.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(screen, Qt::transparent);
    // Back to normal mode, or the shapes that follow would cut holes as well.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#0d1014"));
    painter.drawRoundedRect(QRectF(width / 2.0 - 24, body.top() + 22, 48, 6), 3, 3);
    painter.drawEllipse(QPointF(width / 2.0 - 40, body.top() + 25), 4, 4);
    painter.setPen(QPen(QColor("#5d6877"), 2));
    painter.setBrush(Qt::NoBrush);
    // The button is 26 high and starts 42 above the lower edge, which leaves 16 free on both sides
    // of it in the 58-pixel strip.
    painter.drawRoundedRect(QRectF(width / 2.0 - 16, body.bottom() - 42, 32, 26), 8, 8);
    return image;
}

// The default screen inside the housing: a calm gradient with a soft light.
QImage drawScreen(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient glass(0, 0, width, height);
    glass.setColorAt(0.0, QColor("#63b6ee"));
    glass.setColorAt(0.55, QColor("#2f7fc4"));
    glass.setColorAt(1.0, QColor("#1b4f86"));
    painter.fillRect(image.rect(), glass);
    // The light fades to nothing at 90% of the width from its centre, so no edge shows where it
    // ends.
    QRadialGradient light(width * 0.3, height * 0.25, width * 0.9);
    light.setColorAt(0.0, QColor(255, 255, 255, 70));
    light.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillRect(image.rect(), light);
    painter.setPen(QPen(QColor(255, 255, 255, 50), 1.5));
    // Three circles with radii of 0.3, 0.48 and 0.66 of the width share a centre near the lower
    // right, so the image's edge cuts them off.
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QPointF(width * 0.8, height * 0.85), width * (0.3 + 0.18 * i), width * (0.3 + 0.18 * i));
    return image;
}

// A ring with a bright arc, turned by the screens while something is under way.
QImage drawRing(int size, const QString &colour)
{
    QImage image = transparentImage(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = size / 9.0;
    // The inset is a full pen width while the stroke reaches out only half of one, so the ring is
    // not clipped. For size 36 the pen is 4 and the stroke lies between 2 and 34.
    const QRectF r(pen, pen, size - 2 * pen, size - 2 * pen);
    QColor faint(colour);
    faint.setAlpha(50);
    painter.setPen(QPen(faint, pen, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(r);
    // The gradient starts at twelve o'clock and runs counter-clockwise, from the full colour to
    // clear at 0.7 of a turn, which is 252 degrees.
    QConicalGradient arc(r.center(), 90);
    arc.setColorAt(0.0, QColor(colour));
    QColor clear(colour);
    clear.setAlpha(0);
    arc.setColorAt(0.7, clear);
    painter.setPen(QPen(QBrush(arc), pen, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree. The arc starts where the gradient does and spans 250
    // degrees, so it ends almost where the colour has faded out.
    painter.drawArc(r, 90 * 16, 250 * 16);
    return image;
}

// An animated GIF of a ring whose bright arc turns once over the frames. Qt reads GIF but does not
// write it, so the frames are put into a small GIF89a file here: a 16-entry palette (entry 0
// transparent, the others the colour shaded towards white by coverage) and LZW-coded pixels.
class GifBits
{
public:
    // Packs codes from the lowest bit up, as GIF expects. Codes 16 and 17 at 5 bits make 560: byte
    // 0x30 goes out and 2 bits stay, holding 2. A code must fit in its width, or its upper bits
    // would run into the next one.
    void put(int code, int width)
    {
        m_acc |= quint32(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_bytes.append(char(m_acc & 0xff));
            m_acc >>= 8;
            m_count -= 8;
        }
    }
    // Writes the bits left over as a last byte, with zeros above them.
    QByteArray finish()
    {
        if (m_count > 0)
            m_bytes.append(char(m_acc & 0xff));
        m_acc = 0;
        m_count = 0;
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    // Holds the bits not yet written, lowest first. Fewer than 8 remain between calls, so with
    // codes of up to 12 bits there is ample room.
    quint32 m_acc = 0;
    int m_count = 0;
};

// Codes the longest run of pixels already in the table and adds that run plus one pixel as a new
// entry. Pixels must not be empty, and each value must be below 1 << minCodeSize. With 4, clear is
// 16, stop is 17 and new entries start at 18, in 5 bits. Four pixels of value 1 give the codes 16,
// 1, 18, 1, 17.
QByteArray gifLzw(const QByteArray &pixels, int minCodeSize)
{
    const int clear = 1 << minCodeSize;
    const int stop = clear + 1;
    GifBits bits;
    QHash<quint32, int> table;
    int next = stop + 1;
    int width = minCodeSize + 1;
    bits.put(clear, width);
    int prefix = uchar(pixels.at(0));
    for (int i = 1; i < pixels.size(); ++i) {
        const int k = uchar(pixels.at(i));
        // A prefix code and the next pixel, which takes the low 8 bits, identify a run uniquely.
        const quint32 key = (quint32(prefix) << 8) | quint32(k);
        const auto found = table.constFind(key);
        if (found != table.constEnd()) {
            prefix = found.value();
            continue;
        }
        bits.put(prefix, width);
        if (next < 4096) {
            // The decoder adds its entries one code later than this side. The width therefore
            // grows only when the entry about to be added no longer fits: adding code 32 switches
            // from 5 to 6 bits for the next code.
            if (next == (1 << width))
                ++width;
            table.insert(key, next++);
        } else {
            // GIF codes end at 12 bits, so after entry 4095 the table starts afresh. The clear
            // code still goes out in the old width, and the width is reset only after it.
            bits.put(clear, width);
            table.clear();
            next = stop + 1;
            width = minCodeSize + 1;
        }
        // The pixel that broke the run has not been written yet, so it starts the next one.
        prefix = k;
    }
    bits.put(prefix, width);
    // The decoder also adds an entry after the last run's code and may widen then, so the stop
    // code has to follow the same step.
    if (next < 4096 && next == (1 << width))
        ++width;
    bits.put(stop, width);
    return bits.finish();
}

// Low byte first, as GIF stores its numbers: 300 becomes 0x2c, 0x01. Only values up to 65535
// survive.
void putLe16(QByteArray *out, int value)
{
    out->append(char(value & 0xff));
    out->append(char((value >> 8) & 0xff));
}

bool writeSpinnerGif(const QString &target, int size, const QString &colour, int frames)
{
    // Text that is not a number reads as 0 and ends here; gifLzw needs at least one pixel, and the
    // rotation divides by frames.
    if (size <= 0 || frames <= 0)
        return false;
    const QColor base(colour);
    QByteArray gif("GIF89a");
    putLe16(&gif, size);
    putLe16(&gif, size);
    gif.append(char(0xb3));   // global table of 16 entries, 4 bits of colour resolution
    gif.append(char(0));
    gif.append(char(0));
    // Entry 15 is the full colour and lower ones are closer to white: a channel of 0 in the colour
    // becomes 170 in entry 5. GIF pixels cannot be half transparent, so the soft edges are blended
    // for a light background.
    for (int i = 0; i < 16; ++i) {
        const qreal t = i == 0 ? 0.0 : i / 15.0;
        gif.append(char(qRound(255 + (base.red() - 255) * t)));
        gif.append(char(qRound(255 + (base.green() - 255) * t)));
        gif.append(char(qRound(255 + (base.blue() - 255) * t)));
    }
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end.
    gif.append("\x21\xff\x0b" "NETSCAPE2.0" "\x03\x01\x00\x00\x00", 19);   // loop for ever
    const QImage ring = drawRing(size, colour);
    for (int f = 0; f < frames; ++f) {
        QImage frame = transparentImage(size, size);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(size / 2.0, size / 2.0);
        // Between the two shifts this turns the ring about its centre. With 12 frames the steps
        // are 30 degrees and the last frame stands at 330, so the loop returns to frame 0 without
        // showing a position twice.
        painter.rotate(360.0 * f / frames);
        painter.translate(-size / 2.0, -size / 2.0);
        painter.drawImage(0, 0, ring);
        painter.end();
        const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
        QByteArray pixels;
        pixels.reserve(size * size);
        for (int y = 0; y < size; ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < size; ++x) {
                const int alpha = qAlpha(line[x]);
                // Only the alpha matters, as the ring has one colour. Below 24 a pixel is
                // transparent; above that, alpha 24 gives entry 1, 128 gives 8 and 255 gives 15.
                pixels.append(char(alpha < 24 ? 0 : qBound(1, (alpha * 15 + 127) / 255, 15)));
            }
        }
        // Clearing each frame is needed because the frames have transparent pixels, through which
        // the previous arc would still show.
        gif.append("\x21\xf9\x04\x09", 4);   // restore to background, entry 0 transparent
        putLe16(&gif, 8);                     // 80 ms a frame
        gif.append(char(0));
        gif.append(char(0));
        gif.append(char(0x2c));
        putLe16(&gif, 0);
        putLe16(&gif, 0);
        putLe16(&gif, size);
        putLe16(&gif, size);
        gif.append(char(0));
        // The code size written here must be the one passed to gifLzw, since the decoder derives
        // the clear code and the first width from it.
        gif.append(char(4));
        const QByteArray coded = gifLzw(pixels, 4);
        // A block's length is a single byte, so the data is cut into pieces of at most 255: 600
        // bytes become 255, 255 and 90.
        for (int at = 0; at < coded.size(); at += 255) {
            const QByteArray block = coded.mid(at, 255);
            gif.append(char(block.size()));
            gif.append(block);
        }
        // A block of length zero ends the frame's pixel data.
        gif.append(char(0));
    }
    gif.append(char(0x3b));
    QFile file(target);
    return file.open(QIODevice::WriteOnly) && file.write(gif) == gif.size();
}

// Diagonal stripes for the endless progress stripe.
QImage drawStripes(int width, int height, const QString &colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(colour));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 70));
    // Each band leans right by the full height, so the first starts that far to the left to fill
    // the upper left corner. Bands are 5 wide and repeat every 10, so the picture tiles sideways
    // without a seam if its width is a multiple of 10.
    for (int x = -height; x < width + height; x += 10) {
        QPolygonF band;
        band << QPointF(x, height) << QPointF(x + 5, height) << QPointF(x + 5 + height, 0) << QPointF(x + height, 0);
        painter.drawPolygon(band);
    }
    return image;
}

// A small downward chevron.
QImage drawChevron(int width, int height, const QString &colour)
{
    QImage image = transparentImage(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(colour));
    QPolygonF arrow;
    arrow << QPointF(0, 0) << QPointF(width, 0) << QPointF(width / 2.0, height);
    painter.drawPolygon(arrow);
    return image;
}

// How to switch USB debugging on: four phone screens in a row, each with the step's screen.
QImage drawGuide(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, height);
    bg.setColorAt(0.0, QColor("#f7fafc"));
    bg.setColorAt(1.0, QColor("#e9f0f6"));
    painter.fillRect(image.rect(), bg);
    const int phones = 4;
    // The phones have a fixed size and only the slots follow the width: 800 gives slots of 200 and
    // phones at x = 25, 225, 425 and 625. Below a width of 600 the phones would overlap, and they
    // need a height of at least 360.
    const qreal slot = width / qreal(phones);
    const qreal pw = 150, ph = 290;
    for (int i = 0; i < phones; ++i) {
        const qreal x = slot * i + (slot - pw) / 2;
        const qreal y = 70;
        painter.setPen(QPen(QColor("#2d343d"), 2));
        painter.setBrush(QColor("#39424d"));
        painter.drawRoundedRect(QRectF(x, y, pw, ph), 18, 18);
        const QRectF screen(x + 9, y + 30, pw - 18, ph - 66);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor("#fbfcfd"));
        painter.drawRect(screen);
        painter.setBrush(QColor("#2b86d1"));
        painter.drawRect(QRectF(screen.left(), screen.top(), screen.width(), 22));
        for (int row = 0; row < 6; ++row) {
            const QRectF line(screen.left() + 10, screen.top() + 34 + row * 30, screen.width() - 20, 18);
            // The highlighted row is the sixth, fifth, fourth and second on the four phones in
            // turn.
            const bool hot = row == (i == 0 ? 5 : i == 1 ? 4 : i == 2 ? 3 : 1);
            painter.setBrush(hot ? QColor("#d8ecfa") : QColor("#eef2f5"));
            painter.drawRoundedRect(line, 3, 3);
            if (hot) {
                painter.setBrush(QColor("#f08a24"));
                painter.drawEllipse(QPointF(line.right() - 12, line.center().y()), 5, 5);
                // The last phone shows a switch that is on, with its knob to the right, painted
                // over the orange dot.
                if (i == 3) {
                    painter.setBrush(QColor("#5fba3c"));
                    painter.drawRoundedRect(QRectF(line.right() - 34, line.top() + 3, 26, 12), 6, 6);
                    painter.setBrush(Qt::white);
                    painter.drawEllipse(QPointF(line.right() - 14, line.center().y()), 5, 5);
                }
            }
        }
        painter.setPen(QPen(QColor("#5d6877"), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(x + pw / 2, y + ph - 18), 9, 9);
        // The step's number above the phone.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor("#2b86d1"));
        painter.drawEllipse(QPointF(slot * i + slot / 2, 34), 17, 17);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(18);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(slot * i + slot / 2 - 17, 17, 34, 34), Qt::AlignCenter, QString::number(i + 1));
        // The arrows lie across the slot borders, so there is none after the last phone.
        if (i + 1 < phones) {
            painter.setPen(QPen(QColor("#9fb3c5"), 3, Qt::SolidLine, Qt::RoundCap));
            const qreal ax = slot * (i + 1);
            painter.drawLine(QPointF(ax - 12, y + ph / 2), QPointF(ax + 10, y + ph / 2));
            painter.drawLine(QPointF(ax + 10, y + ph / 2), QPointF(ax + 2, y + ph / 2 - 8));
            painter.drawLine(QPointF(ax + 10, y + ph / 2), QPointF(ax + 2, y + ph / 2 + 8));
        }
    }
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must be set before the application object is created, as that is when Qt picks its platform;
    // the offscreen one lets a build run without a display. The application is needed for drawing
    // text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: marlo_imagegen <manifest> <icon theme folder> <output folder>\n");
        return 2;
    }
    const QString manifestPath = QString::fromLocal8Bit(argv[1]);
    const QDir themeDir(QString::fromLocal8Bit(argv[2]));
    const QDir outDir(QString::fromLocal8Bit(argv[3]));

    QFile manifest(manifestPath);
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    // A bad line is counted and the loop goes on, so one run reports the other failures too and
    // still makes the remaining pictures.
    int failures = 0;
    QTextStream in(&manifest);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The line was trimmed before, so the split leaves no empty fields at its ends. No field
        // can contain a space, not even a disc's text.
        const QStringList f = line.split(QRegExp(QStringLiteral("\\s+")));
        if (f.size() < 2) {
            ++failures;
            continue;
        }
        const QString &path = f[0];
        const QString &kind = f[1];
        QImage image;
        bool ok = true;
        // The colour is optional here, hence "at least four" fields; the other kinds need an exact
        // number.
        if (kind == QLatin1String("icon") && f.size() >= 4) {
            ok = drawIcon(themeDir.filePath(f[2]), f[3].toInt(), f.value(4), &image);
        } else if (kind == QLatin1String("window") && f.size() == 5) {
            image = drawWindow(f[2].toInt(), f[3].toInt(), f[4].toInt());
        } else if (kind == QLatin1String("band") && f.size() == 7) {
            image = drawBand(f[2].toInt(), f[3].toInt(), f[4], f[5], f[6]);
        } else if (kind == QLatin1String("corner") && f.size() == 4) {
            image = drawCorner(f[2].toInt(), f[3]);
        } else if (kind == QLatin1String("phone") && f.size() == 4) {
            image = drawPhone(f[2].toInt(), f[3].toInt());
        } else if (kind == QLatin1String("button") && f.size() == 8) {
            image = drawButton(f[2].toInt(), f[3].toInt(), f[4], f[5], f[6], f[7].toInt());
        } else if (kind == QLatin1String("disc") && f.size() == 5) {
            image = drawDisc(f[2].toInt(), f[3], f[4]);
        } else if (kind == QLatin1String("pill") && f.size() == 5) {
            image = drawPill(f[2].toInt(), f[3].toInt(), f[4]);
        } else if (kind == QLatin1String("tile") && f.size() == 7) {
            ok = drawTile(f[2].toInt(), themeDir.filePath(f[3]), f[4], f[5], f[6], &image);
        } else if (kind == QLatin1String("frame") && f.size() == 4) {
            image = drawFramePiece(f[2], f[3].toInt());
        } else if (kind == QLatin1String("qr") && f.size() == 5) {
            // qr <size> <configuration file relative to the manifest's folder> <key>
            const QString cfg = QFileInfo(manifestPath).dir().filePath(f[3]);
            const QString text = configValue(cfg, f[4]);
            // A missing key or unreadable configuration stops here, before qrencode is started
            // with an empty text.
            ok = !text.isEmpty() && drawQr(f[2].toInt(), text, &image);
        } else if (kind == QLatin1String("housing") && f.size() == 4) {
            image = drawHousing(f[2].toInt(), f[3].toInt());
        } else if (kind == QLatin1String("screen") && f.size() == 4) {
            image = drawScreen(f[2].toInt(), f[3].toInt());
        } else if (kind == QLatin1String("ring") && f.size() == 4) {
            image = drawRing(f[2].toInt(), f[3]);
        } else if (kind == QLatin1String("stripes") && f.size() == 5) {
            image = drawStripes(f[2].toInt(), f[3].toInt(), f[4]);
        } else if (kind == QLatin1String("chevron") && f.size() == 5) {
            image = drawChevron(f[2].toInt(), f[3].toInt(), f[4]);
        } else if (kind == QLatin1String("guide") && f.size() == 4) {
            image = drawGuide(f[2].toInt(), f[3].toInt());
        } else if (kind == QLatin1String("spinner") && f.size() == 5) {
            // spinner <size> <colour> <frames>: written as an animated GIF
            const QString target = outDir.filePath(path);
            QDir().mkpath(QFileInfo(target).path());
            if (!writeSpinnerGif(target, f[2].toInt(), f[3], f[4].toInt())) {
                std::fprintf(stderr, "marlo_imagegen: cannot make %s\n", qPrintable(line));
                ++failures;
            }
            // The spinner has written its own file, so it must skip the PNG saving below.
            continue;
        } else {
            // Reached by an unknown kind and also by a known kind with the wrong number of fields.
            ok = false;
        }
        const QString target = outDir.filePath(path);
        QDir().mkpath(QFileInfo(target).path());
        // The null check catches images made with a width or height of 0, for example from a field
        // that is not a number.
        if (!ok || image.isNull() || !image.save(target, "PNG")) {
            std::fprintf(stderr, "marlo_imagegen: cannot make %s\n", qPrintable(line));
            ++failures;
        }
    }
    // A nonzero exit code lets the calling build step notice that a picture is missing.
    return failures == 0 ? 0 : 1;
}

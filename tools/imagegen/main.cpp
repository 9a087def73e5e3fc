// Draws the program's pictures (":/Image/...") from ui/images/images.txt at build time: theme icons
// rendered from the icon theme's SVGs, and the window face, bands and frame pieces painted here.
// Usage: marlo_imagegen <manifest> <icon theme folder> <output folder>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

bool drawIcon(const QString &svgPath, int size, const QString &colour, QImage *out)
{
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid())
        return false;
    QImage image = transparentImage(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    if (!colour.isEmpty()) {
        // Symbolic icons are one-colour shapes: keep their coverage, take the wanted colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), QColor(colour));
    }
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
    const bool left = which.startsWith(QLatin1Char('l'));
    const bool up = which.endsWith(QLatin1String("up")) || which.endsWith(QLatin1Char('u'));
    const QPointF centre(left ? size : 0, up ? size : 0);
    painter.setPen(QPen(QColor(0, 0, 0, 0x66), 1.0));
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
    painter.drawEllipse(QPointF(width / 2.0, body.bottom() - 28), 14, 14);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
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
    int failures = 0;
    QTextStream in(&manifest);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QRegExp(QStringLiteral("\\s+")));
        if (f.size() < 2) {
            ++failures;
            continue;
        }
        const QString &path = f[0];
        const QString &kind = f[1];
        QImage image;
        bool ok = true;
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
        } else {
            ok = false;
        }
        const QString target = outDir.filePath(path);
        QDir().mkpath(QFileInfo(target).path());
        if (!ok || image.isNull() || !image.save(target, "PNG")) {
            std::fprintf(stderr, "marlo_imagegen: cannot make %s\n", qPrintable(line));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

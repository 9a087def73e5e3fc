/*
 * Carries QML calls to the main window and the window's notices back as signals, and saves or
 * copies phone screenshots. The constructor attaches to the screen notices, and each one leaves as
 * one of two signals, chosen by its kind. Both picture slots load the picture, scale it by the
 * stored size mode and draw the housing around it if that is switched on, then write it to a file
 * or the clipboard. Size mode, housing switch and last folder belong to the object, so they must
 * be set before the save they are meant for.
 */
#include "app/datainterface.h"

#include "app/marlo.h"
#include "app/mentions.h"
#include "app/screennotices.h"
#include "core/appenv.h"
#include "core/constants.h"
#include "core/phonestate.h"
#include "platform/desktopopen.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

namespace {

// The static is built on first use and shared by every DataInterface. The reference lets
// setSaveNameChooser replace it in place.
DataInterface::SaveNameChooser &saveNameChooser()
{
    static DataInterface::SaveNameChooser chooser;
    return chooser;
}

QString screenshotFolderInEffect()
{
    // Looked up on each call, so it follows a changed setting. m_lastScreenshotFolder is a copy
    // taken at construction and changes only with a save.
    return settingFolder(settingValues().screenshotDir, sysInfoPaths().screenshotDir);
}

// The panel hands over a file URL, a bare path, or (after a failed capture) the default picture's
// "qrc:/" URL, which QImage reads as the resource ":/".
QImage loadPicture(QString path)
{
    // Dropping three characters turns "qrc:/a.png" into ":/a.png". A path that cannot be read
    // gives a null image, which the callers test for after scaling.
    if (path.startsWith(QLatin1String("qrc:/")))
        path.remove(0, 3);
    else
        path.remove(QStringLiteral("file://"));
    return QImage(path);
}

} // namespace

DataInterface::DataInterface(QObject *parent)
    : QObject(parent)
    , m_lastScreenshotFolder(screenshotFolderInEffect())
{
    creatConnection();
}

void DataInterface::creatConnection()
{
    // Through the window's screen notices: a page made after the first frame hears them all too.
    MARLO::instance()->screenNotices()->attach(
        this, [this](ScreenNotices::Kind kind, bool error, int code, const QStringList &data) {
            // Whatever is not a Notice goes out as response data, so a further kind would need its
            // own branch here.
            if (kind == ScreenNotices::Notice)
                slotMarloNotifyUI(error, code, data);
            else
                slotMarloResponseDataReady(error, code, data);
        });
}

void DataInterface::slotRequestData(int code, QStringList args)
{
    MARLO::instance()->requestData(code, args);
}

void DataInterface::slotResponseNotifyUI(bool error, int code, QStringList args)
{
    MARLO::instance()->responseNotifyUI(error, code, args);
}

QImage DataInterface::scaledForFile(const QImage &picture, int mode)
{
    switch (mode) {
    case 1:
        return picture;
    case 2:
        return picture.scaled(picture.width() / 2, picture.height() / 2, Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation);
    // Integer division drops the remainder: 1080x1921 becomes 270x480.
    case 3:
        return picture.scaled(picture.width() / 4, picture.height() / 4, Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation);
    // Any other mode yields a null image, and slotSaveScreen stops on it before a dialog opens.
    default:
        return QImage();
    }
}

QImage DataInterface::scaledForClipboard(const QImage &picture, int mode)
{
    switch (mode) {
    case 1:
        return picture;
    // Copies use fixed sizes instead of fractions, so the result has these dimensions whatever the
    // proportions of the picture.
    case 2:
        return picture.scaled(320, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    case 3:
        return picture.scaled(240, 320, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    default:
        return QImage();
    }
}

QImage DataInterface::composeWithHousing(const QImage &screen)
{
    // A dark rounded shell with a bezel around the screen, an earpiece above and a button below.
    const int side = qMax(12, screen.width() / 14);
    // For a 1080x1920 screen, side is 77 and top 240, which makes the housing 1234x2400. The lower
    // limits of 12 and 40 keep a visible frame around small pictures.
    const int top = qMax(40, screen.height() / 8);
    QImage housing(screen.width() + 2 * side, screen.height() + 2 * top, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels. The fill also keeps the corners outside the
    // rounded shell transparent.
    housing.fill(Qt::transparent);
    QPainter painter(&housing);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shell(0, 0, housing.width(), 0);
    shell.setColorAt(0.0, QColor("#3b4450"));
    shell.setColorAt(1.0, QColor("#20262e"));
    painter.setPen(QPen(QColor("#15191f"), 2));
    painter.setBrush(shell);
    const qreal radius = side * 2.0;
    // The rectangle is inset by one pixel so that the two-pixel pen, centred on its edge, stays
    // inside the image.
    painter.drawRoundedRect(QRectF(1, 1, housing.width() - 2, housing.height() - 2), radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#10141a"));
    painter.drawRoundedRect(QRectF(housing.width() / 2.0 - side * 2, top / 2.0 - 3, side * 4, 6), 3, 3);
    painter.setPen(QPen(QColor("#566170"), 2));
    painter.setBrush(Qt::NoBrush);
    const qreal button = top / 4.0;
    painter.drawEllipse(QPointF(housing.width() / 2.0, housing.height() - top / 2.0), button, button);
    // Drawn at its own size, at the offset that leaves side and top free around it.
    painter.drawImage(side, top, screen);
    return housing;
}

void DataInterface::setSaveNameChooser(const SaveNameChooser &chooser)
{
    saveNameChooser() = chooser;
}

QString DataInterface::screenshotFileName(const QString &chosen)
{
    // Without a suffix QImage cannot tell the format; one it cannot write would fail the same way.
    const QByteArray suffix = QFileInfo(chosen).suffix().toLower().toLatin1();
    // The suffix is compared in lower case but the name is returned untouched: "a.PNG" stays
    // "a.PNG", while a bare "a" becomes "a.png".
    if (!suffix.isEmpty() && QImageWriter::supportedImageFormats().contains(suffix))
        return chosen;
    return chosen + QStringLiteral(".png");
}

void DataInterface::slotSaveScreen(QString path)
{
    QImage picture = scaledForFile(loadPicture(path), m_screenShotSizeMode);
    // A null picture means an unreadable path or a mode that ends the save. The device is needed
    // because its model goes into the proposed name.
    if (picture.isNull() || !hasCurrentDevice())
        return;
    const QString proposed = m_lastScreenshotFolder + QLatin1Char('/') + txtScreenshotPrefix
                             + currentDeviceInfo().info.model + QLatin1Char('_')
                             + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))
                             + QStringLiteral(".png");
    const QString filter = tr("Images (*.png)");
    const QString chosen = saveNameChooser()
                               ? saveNameChooser()(txtSaveScreenshot, proposed, filter)
                               : QFileDialog::getSaveFileName(MARLO::instance(), txtSaveScreenshot, proposed, filter);
    if (chosen.isEmpty())
        return;
    const QString name = screenshotFileName(chosen);
    // Taken before the file is written, so the folder is remembered even if the save fails. The
    // next proposal starts there.
    m_lastScreenshotFolder = name.left(name.lastIndexOf(QLatin1Char('/')));
    // Added after scaling, so the frame is measured from the scaled picture and comes on top of
    // the chosen size.
    if (m_housingSave)
        picture = composeWithHousing(picture);
    if (!picture.save(name)) {
        if (MentionsManager *mentions = MARLO::instance()->mentionsManager())
            mentions->showTexts(txtSaveScreenshot, txtScreenshotNotSaved);
    }
}

void DataInterface::slotSaveToClipboard(QString path)
{
    QImage picture = scaledForClipboard(loadPicture(path), m_screenShotSizeMode);
    if (picture.isNull())
        return;
    if (m_housingSave)
        picture = composeWithHousing(picture);
    QApplication::clipboard()->setImage(picture, QClipboard::Clipboard);
}

void DataInterface::slotSetScreenShotDefaultPath()
{
    MARLO::instance()->slotOpenSetting(QStringLiteral("pathSetting"));
}

void DataInterface::slotSetScreenShotSize(int mode)
{
    // Not checked here: an unknown mode shows up later, as the null image from the scaling
    // functions.
    m_screenShotSizeMode = mode;
}

void DataInterface::slotOpenFileScreenShot(int which)
{
    QString folder;
    // The last save's folder and the folder from the settings differ once the user has saved
    // somewhere else.
    if (which == 1)
        folder = m_lastScreenshotFolder;
    else if (which == 2)
        folder = screenshotFolderInEffect();
    openLocalPath(folder);
}

void DataInterface::slotIsHousingSave(bool on)
{
    m_housingSave = on;
}

void DataInterface::slotChangeCursor(int shape)
{
    static const Qt::CursorShape shapes[] = {Qt::ArrowCursor, Qt::PointingHandCursor, Qt::SplitHCursor};
    // The limit matches the three entries of shapes, so a longer table needs it raised as well.
    if (shape < 0 || shape > 2)
        return;
    MARLO::instance()->setCursor(shapes[shape]);
}

void DataInterface::slotMarloResponseDataReady(bool error, int code, QStringList data)
{
    emit signalResponseDataReady(error, code, data);
}

void DataInterface::slotMarloNotifyUI(bool error, int code, QStringList data)
{
    emit signalNotifyUI(error, code, data);
}

void DataInterface::slotdownloadOpenFile()
{
    openLocalPath(sysInfoPaths().downloadDir);
}

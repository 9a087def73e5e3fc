/*
 * Draws the installer window at fixed positions, reads a package's details from the output of aapt
 * and leaves the installation to a worker thread. A path comes from the command line or from a
 * drop on the icon; both lead to loadApk, which runs aapt, fills the labels and permission rows
 * and has the icon unpacked in another thread. The install button copies the package to the
 * working folder and starts an InstallThread, whose signals return to slots here. The state in
 * apkPath, installing and damaged decides whether the button does anything, and a final result
 * clears installing again.
 */
#include "apktool/widget.h"

#include "apktool/elidedlabel.h"
#include "apktool/getapkinfothread.h"
#include "apktool/installthread.h"
#include "apktool/labpermission.h"
#include "core/toolprocess.h"
#include "widgets/ibutton.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVariantAnimation>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function has to stay at file scope.
// It must run before the first ":/Image" picture is loaded, or the pictures could come out empty.
static void initApkToolResources()
{
    Q_INIT_RESOURCE(marlo_apktool_images);
}

namespace {

const char fontFamily[] = "微软雅黑";
const char startHint[] = "试试拖动apk到青梧图标上面";
const char damagedText[] = "apk包可能损坏，建议重新下载";
constexpr int windowWidth = 489;
constexpr int windowHeight = 259;
constexpr int permissionsHeight = 100;

QFont textFont(int points, int weight = -1)
{
    return QFont(QString::fromUtf8(fontFamily), points, weight);
}

QString backgroundImage(const QString &picture)
{
    // A style sheet repeats a background image by default, so a narrow edge picture fills its
    // whole label, also after placeForPermissions has made that label longer.
    return QStringLiteral("background-image: url(%1)").arg(picture);
}

QPixmap scaledPicture(const QString &path, int size)
{
    // The aspect ratio is ignored on purpose of size: the result is size by size pixels even when
    // the picture is not square.
    return QPixmap(path).scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Android's API levels and the release each first came with.
const char *const androidReleases[] = {
    "1.5", "1.6", "2.0", "2.0.1", "2.1", "2.2", "2.3", "2.3.3", "3.0", "3.1", "3.2", "4.0.1", "4.0.3",   // 3 .. 15
    "4.1", "4.2", "4.3", "4.4", "4.4W", "5.0", "5.1", "6.0", "7.0", "7.1", "8.0", "8.1", "9", "10",     // 16 .. 29
    "11", "12", "12L", "13", "14",                                                                        // 30 .. 34
};
// Index 0 of the table is level 3 and each further entry is one level higher, so the table may
// have no gaps. A new level goes at the end, and one left out in the middle would shift the names
// of those after it.
constexpr int firstNamedLevel = 3;

} // namespace

Widget::Widget(QWidget *parent)
    : Widget(QString(), parent)
{
}

// The order of the steps matters. The resources come first because pictures are loaded from them;
// titleText, locationItems and defaultIcon are set before buildLayout, which puts them into the
// widgets; the button connections follow it because the buttons do not exist earlier. An empty
// toolsRoot means the folder of the program itself.
Widget::Widget(const QString &toolsRoot, QWidget *parent)
    : QWidget(parent)
    , workDir(QDir::tempPath() + QStringLiteral("/vlApkTool-XXXXXX"))
{
    initApkToolResources();
    appDir = QDir::fromNativeSeparators(toolsRoot.isEmpty() ? QCoreApplication::applicationDirPath() : toolsRoot);
    // The size test keeps a root of "/" whole. A folder such as "/opt/tool//" becomes "/opt/tool",
    // and toolPath then adds its own slash.
    while (appDir.size() > 1 && appDir.endsWith(QLatin1Char('/')))
        appDir.chop(1);
    titleText = QStringLiteral("青梧手机助手安装器");
    locationItems << QStringLiteral("智能安装") << QStringLiteral("手机内存") << QStringLiteral("SD卡");
    installOption = QStringLiteral("-r");

    // The working folder is private to the user: the package copy and the unpacked icons.
    QFile::setPermissions(workDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The loading animation turns the drawn ring.
    loadingRing = QPixmap(QStringLiteral(":/Image/loading.png"));
    // One turn takes 1000 ms and repeats until stop() is called, since a loop count of -1 has no
    // end.
    loadingAnimation = new QVariantAnimation(this);
    loadingAnimation->setStartValue(0.0);
    loadingAnimation->setEndValue(360.0);
    loadingAnimation->setDuration(1000);
    loadingAnimation->setLoopCount(-1);
    connect(loadingAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &angle) {
        // The frame starts transparent, the origin moves to its centre at 7.5, the axes turn, and
        // the ring is drawn from -7.5, so it spins about its own middle. The painter is ended
        // before the label gets the pixmap, because a pixmap should not be copied while it is
        // being painted on.
        QPixmap frame(15, 15);
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(7.5, 7.5);
        painter.rotate(angle.toDouble());
        painter.drawPixmap(QRectF(-7.5, -7.5, 15, 15), loadingRing, loadingRing.rect());
        painter.end();
        statusIcon->setPixmap(frame);
    });

    defaultIcon = scaledPicture(QStringLiteral(":/Image/pop/img_apk_def_b.png"), 55);
    iconWorker = new GetApkInfoThread(this);
    buildLayout();

    connect(iconWorker, &GetApkInfoThread::signalZipFinished, this, &Widget::slotSetIcon);
    connect(closeButton, &Ibutton::iclicked, this, &Widget::slotCloseBtnClicked);
    connect(closeButton, &Ibutton::ireleased, this, &Widget::slotCloseBtnReleased);
    connect(closeButton, &Ibutton::ienterd, this, &Widget::slotCloseBtnEntered);
    connect(closeButton, &Ibutton::iexited, this, &Widget::slotCloseBtnExited);
    connect(installButton, &Ibutton::iclicked, this, &Widget::slotBtnokClicked);
    connect(installButton, &Ibutton::ireleased, this, &Widget::slotBtnOkReleased);
    connect(installButton, &Ibutton::ienterd, this, &Widget::slotBtnOkEntered);
    connect(installButton, &Ibutton::iexited, this, &Widget::slotBtnOkExited);
    // The arrow (x 420 to 430) lies on top of the toggle text (x 370 to 440) and receives the
    // mouse there itself, so both are connected to the same slot.
    connect(permissionArrow, &Ibutton::ireleased, this, &Widget::slotBtnPackUpReleased);
    connect(permissionToggle, &Ibutton::ireleased, this, &Widget::slotBtnPackUpReleased);
}

Widget::~Widget()
{
    // A running worker must not be destroyed: end its adb client, then wait for it.
    const QList<InstallThread *> installers = findChildren<InstallThread *>();
    // All installers are cancelled before the first wait, so that they can end side by side. A
    // worker that waits for the answer about reinstalling is released by this too.
    for (InstallThread *worker : installers)
        worker->cancel();
    for (InstallThread *worker : installers)
        worker->wait();
    // Icon workers are only waited for. Those replaced in startIconExtraction are still children
    // of this window and are found as well. The waiting also keeps workDir in existence while they
    // use it, since members are destroyed after this body.
    const QList<GetApkInfoThread *> extractors = findChildren<GetApkInfoThread *>();
    for (GetApkInfoThread *worker : extractors)
        worker->wait();
}

QString Widget::toolPath(const QString &name) const
{
    return appDir + QStringLiteral("/tools/") + name;
}

// Makes a child label that the window owns. Plain text matters because some labels later show text
// taken from the package, which must not be read as rich text.
QLabel *Widget::addLabel(const QString &name, const QRect &rect, const QString &style)
{
    auto *label = new QLabel(this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(rect);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

void Widget::buildLayout()
{
    // The frame is 19 pixels wide on each side: 19 + 451 + 19 gives the width of 489 and 19 + 221
    // + 19 the height of 259. The rectangles below depend on these sums.
    setFixedSize(windowWidth, windowHeight);
    const QString panel = QStringLiteral("background-color: \"#F9F9F9\"");
    const QString line = QStringLiteral("background-color: \"#C8D4D7\"");
    const QString transparent = QStringLiteral("background: transparent");

    // Sibling widgets are stacked in the order of their creation, so the backdrop has to come
    // first; made later, it would cover what was created before it.
    backdrop = addLabel(QStringLiteral("backdrop"), {19, 19, 451, 221}, panel);
    cornerTopLeft = addLabel(QStringLiteral("cornerTopLeft"), {0, 0, 19, 19}, backgroundImage(QStringLiteral(":/Image/pop/pop_top_left.png")));
    cornerTopRight = addLabel(QStringLiteral("cornerTopRight"), {470, 0, 19, 19}, backgroundImage(QStringLiteral(":/Image/pop/pop_top_right.png")));
    cornerBottomLeft = addLabel(QStringLiteral("cornerBottomLeft"), {0, 240, 19, 19}, backgroundImage(QStringLiteral(":/Image/pop/pop_bottom_left.png")));
    cornerBottomRight = addLabel(QStringLiteral("cornerBottomRight"), {470, 240, 19, 19}, backgroundImage(QStringLiteral(":/Image/pop/pop_bottom_right.png")));
    edgeTop = addLabel(QStringLiteral("edgeTop"), {19, 0, 451, 19}, backgroundImage(QStringLiteral(":/Image/pop/pop_top_mid.png")));
    edgeLeft = addLabel(QStringLiteral("edgeLeft"), {0, 19, 19, 221}, backgroundImage(QStringLiteral(":/Image/pop/pop_left_mid.png")));
    edgeRight = addLabel(QStringLiteral("edgeRight"), {470, 19, 19, 221}, backgroundImage(QStringLiteral(":/Image/pop/pop_right_mid.png")));
    edgeBottom = addLabel(QStringLiteral("edgeBottom"), {19, 240, 451, 19}, backgroundImage(QStringLiteral(":/Image/pop/pop_bottom_mid.png")));
    titleBar = addLabel(QStringLiteral("titleBar"), {16, 18, 457, 41}, backgroundImage(QStringLiteral(":/Image/pop/backup_title_bg.png")));

    logo = new Ibutton(this);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setGeometry(29, 29, 18, 17);
    logo->setPixmap(QPixmap(QStringLiteral(":/logo/logo.png")).scaled(18, 17, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setStyleSheet(transparent);

    title = addLabel(QStringLiteral("title"), {59, 19, 200, 35}, transparent);
    title->setText(titleText);
    title->setFont(textFont(11));

    closeButton = new Ibutton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setGeometry(442, 19, 28, 22);
    closeButton->setAlignment(Qt::AlignCenter);
    closeButton->setPixmap(QPixmap(QStringLiteral(":/Image/pop/backup_btnclose_n.png")));
    closeButton->setStyleSheet(transparent);

    contentArea = addLabel(QStringLiteral("contentArea"), {19, 54, 451, 130});
    lines[0] = addLabel(QStringLiteral("lineTop"), {19, 54, 451, 1}, line);
    lines[1] = addLabel(QStringLiteral("lineMiddle"), {19, 184, 451, 1}, line);
    // At y 285 this line lies below the closed window, which is 259 high, and comes into view only
    // when the permission list has made the window 100 pixels taller.
    lines[2] = addLabel(QStringLiteral("lineBottom"), {19, 285, 451, 1}, line);

    packageIcon = addLabel(QStringLiteral("packageIcon"), {54, 70, 55, 55});
    packageIcon->setPixmap(defaultIcon);
    // Drops are accepted by the icon only, not by the whole window. Its events pass through
    // eventFilter, which handles the drag without a label class of its own.
    packageIcon->setAcceptDrops(true);
    packageIcon->installEventFilter(this);

    nameLabel = new ElidedLabel(appLabel, this);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    nameLabel->setGeometry(129, 65, 200, 30);
    nameLabel->setFont(textFont(11));

    versionLabel = addLabel(QStringLiteral("versionLabel"), {129, 95, 200, 20});
    versionLabel->setText(QStringLiteral("版本："));
    versionLabel->setFont(textFont(9, QFont::Normal));
    sizeLabel = addLabel(QStringLiteral("sizeLabel"), {129, 115, 200, 20});
    sizeLabel->setText(QStringLiteral("大小："));
    sizeLabel->setFont(textFont(9, QFont::Normal));
    systemLabel = addLabel(QStringLiteral("systemLabel"), {129, 135, 200, 20});
    systemLabel->setText(QStringLiteral("系统：及以上版本"));
    systemLabel->setFont(textFont(9, QFont::Normal));
    locationCaption = addLabel(QStringLiteral("locationCaption"), {129, 155, 60, 20});
    locationCaption->setText(QStringLiteral("安装位置:"));
    locationCaption->setFont(textFont(9, QFont::Normal));

    locationBox = new QComboBox(this);
    locationBox->setObjectName(QStringLiteral("locationBox"));
    locationBox->setGeometry(189, 155, 80, 18);
    locationBox->setFont(textFont(9));
    locationBox->setStyleSheet(QStringLiteral("border: 1px solid darkgray;background-color: \"#F9F9F9\";"));
    // The items go in before the connection is made. Adding the first one selects index 0 and
    // would otherwise call the slot while statusText does not exist yet. Index 0 agrees with the
    // "-r" set in the constructor.
    locationBox->addItems(locationItems);
    connect(locationBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Widget::slotComobBoxCurIndexChange);

    permissionToggle = new Ibutton(this);
    permissionToggle->setObjectName(QStringLiteral("permissionToggle"));
    permissionToggle->setTextFormat(Qt::PlainText);
    permissionToggle->setGeometry(370, 160, 70, 20);
    permissionToggle->setText(QStringLiteral("显示权限"));
    QPalette togglePalette = permissionToggle->palette();
    togglePalette.setBrush(QPalette::All, QPalette::WindowText, QColor(QStringLiteral("#00A1EA")));
    permissionToggle->setPalette(togglePalette);

    permissionArrow = new Ibutton(this);
    permissionArrow->setObjectName(QStringLiteral("permissionArrow"));
    permissionArrow->setGeometry(420, 165, 10, 11);
    permissionArrow->setPixmap(QPixmap(QStringLiteral(":/Image/permission_PackDown.png")));

    permissionArea = new QScrollArea(this);
    permissionArea->setObjectName(QStringLiteral("permissionArea"));
    permissionArea->setGeometry(19, 185, 451, 100);
    permissionArea->setStyleSheet(QStringLiteral("border: 0px"));
    permissionScrollBar = new QScrollBar(Qt::Vertical, permissionArea);
    const QStringList scrollRules = {
        QStringLiteral("QScrollBar:vertical {margin: 0px 0px 0px 0px;background-color: transparent; width: 8px;}"),
        QStringLiteral(".QScrollBar::handle:vertical {background-color: transparent; width: 8px; border-image:url(:/Image/line_p.png)}"),
        QStringLiteral(".QScrollBar::sub-line:vertical {subcontrol-origin: margin; border: 0px; height:0px}"),
        QStringLiteral(".QScrollBar::up-arrow:vertical {subcontrol-origin: margin; height:0px}"),
        QStringLiteral(".QScrollBar::add-line:vertical {subcontrol-origin: margin; border: 0px; height:0px}"),
        QStringLiteral(".QScrollBar::sub-page:vertical {background-color: transparent;}"),
        QStringLiteral(".QScrollBar::add-page:vertical {background-color: transparent;}"),
    };
    permissionScrollBar->setStyleSheet(scrollRules.join(QString(17, QLatin1Char(' '))));
    permissionList = new labPermission(this);
    permissionList->setObjectName(QStringLiteral("permissionList"));
    // An explicitly hidden widget does not appear when its parent is shown, so
    // slotBtnPackUpReleased has to show the list as well as the scroll area.
    permissionList->hide();
    permissionArea->setWidget(permissionList);
    permissionArea->setVerticalScrollBar(permissionScrollBar);
    permissionArea->hide();

    shadow = addLabel(QStringLiteral("shadow"), {19, 185, 451, 11}, backgroundImage(QStringLiteral(":/Image/middleShadow.png")));
    shadow->hide();

    statusIcon = addLabel(QStringLiteral("statusIcon"), {27, 206, 15, 15});
    statusText = addLabel(QStringLiteral("statusText"), {50, 195, 300, 35});
    statusText->setText(QString::fromUtf8(startHint));
    statusText->setFont(textFont(9));
    statusText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    installButton = new Ibutton(this);
    installButton->setObjectName(QStringLiteral("installButton"));
    installButton->setTextFormat(Qt::PlainText);
    installButton->setGeometry(360, 195, 85, 35);
    installButton->setText(QStringLiteral("安  装"));
    installButton->setFont(textFont(9, QFont::Normal));
    installButton->setAlignment(Qt::AlignCenter);
    setInstallButtonPicture(QStringLiteral("task_pauseall_n.png"));
}

void Widget::setInstallButtonPicture(const QString &picture)
{
    // Unlike a background image, a border image is stretched to the size of the button. The
    // argument is a bare file name within :/Image/pop.
    installButton->setStyleSheet(QStringLiteral("border-image: url(:/Image/pop/%1)").arg(picture));
}

// Takes a path only when it is the single argument after the program name, with or without its
// prefix: "-path=/home/me/a.apk" gives "/home/me/a.apk". No argument, or more than one, gives an
// empty string, and the window then opens without a package.
QString Widget::apkPathFromArguments(const QStringList &arguments)
{
    if (arguments.size() != 2)
        return QString();
    QString path = arguments.at(1);
    path.remove(QStringLiteral("-path="));
    return path;
}

// --- the package ------------------------------------------------------------------------------

void Widget::showForArguments(const QStringList &arguments)
{
    // Flags, modality and the translucent background have to be set before show(). Changing the
    // flags of a visible window hides it, and a new modality takes effect only when the window is
    // shown again.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_TranslucentBackground);
    show();
    const QString path = apkPathFromArguments(arguments);
    if (!path.isEmpty())
        loadApk(path);
}

// Loads a package or replaces the one shown. The aapt run finishes before the method goes on, so
// the window does not react meanwhile. apkPath must be set before parseBadging, which takes the
// file name and the size from it.
void Widget::loadApk(const QString &path)
{
    // An absolute path never reads as an option of aapt or unzip.
    apkPath = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    const ToolRun badging = runTool(toolPath(QStringLiteral("aapt")),
                                    {QStringLiteral("d"), QStringLiteral("badging"), apkPath});
    const QString output = QString::fromUtf8(badging.output);
    // A damaged or foreign file: aapt fails and names no package.
    damaged = !badging.succeeded() || !output.contains(QLatin1String("package:"));
    // A damaged file is parsed as empty text, so that the details of the previous package are
    // replaced by the fallback values and its permission rows go. The message follows afterwards.
    parseBadging(damaged ? QString() : output);
    if (damaged)
        showDamaged();
}

void Widget::showDamaged()
{
    statusIcon->setPixmap(scaledPicture(QStringLiteral(":/Image/task_oprationmentions_f.png"), 15));
    statusIcon->show();
    statusText->setText(QString::fromUtf8(damagedText));
}

void Widget::parseBadging(const QString &output)
{
    badgingOutput = output;

    iconEntry = quotedValueAfter(output, QStringLiteral("icon="));
    if (!iconEntry.isEmpty())
        startIconExtraction();
    else
        packageIcon->setPixmap(defaultIcon);

    appLabel = quotedValueAfter(output, QStringLiteral("application-label"));
    if (appLabel.isEmpty())
        appLabel = QFileInfo(apkPath).fileName();
    appLabel.remove(QLatin1Char('?'));

    versionName = quotedValueAfter(output, QStringLiteral("versionName"));
    if (versionName.isEmpty())
        versionName = QStringLiteral("1.0.0.0");
    // The search is case-sensitive, so "sdkVersion" does not match inside "targetSdkVersion", and
    // the lowest supported level is read, not the target level.
    androidVersion = androidVersionName(quotedValueAfter(output, QStringLiteral("sdkVersion")));
    permissions = quotedValuesAfter(output, QStringLiteral("uses-permission"));
    sizeText = fileSizeText(apkPath);
    packageName = quotedValueAfter(output, QStringLiteral("package: name="));

    nameLabel->setText(appLabel);
    versionLabel->setText(QStringLiteral("版本：") + versionName);
    sizeLabel->setText(QStringLiteral("大小：") + sizeText);
    systemLabel->setText(QStringLiteral("系统：") + androidVersion + QStringLiteral("及以上版本"));

    // setPermissions makes a row for each entry it knows, so a permission declared twice would
    // otherwise appear twice.
    permissions.removeDuplicates();
    const int rows = permissionList->setPermissions(permissions);
    // The scroll area takes its range from this size. The 25 must agree with rowHeight in
    // labPermission: two rows give a height of 110, and the last of them ends at y 75. More than
    // one row therefore exceeds the 100 pixels of the area and can be scrolled.
    permissionList->resize(415, rows * 25 + 60);
}

void Widget::startIconExtraction()
{
    // A package dropped while the previous icon is still unpacked gets a worker of its own; the
    // older one finishes unheard and goes away.
    if (iconWorker->isRunning()) {
        disconnect(iconWorker, nullptr, this, nullptr);
        connect(iconWorker, &QThread::finished, iconWorker, &QObject::deleteLater);
        iconWorker = new GetApkInfoThread(this);
        connect(iconWorker, &GetApkInfoThread::signalZipFinished, this, &Widget::slotSetIcon);
    }
    // From here on iconWorker is not running, so its settings can be changed without disturbing a
    // thread that reads them. An idle worker is used again, as a QThread may be started anew after
    // it has finished.
    iconWorker->setApkPath(apkPath);
    iconWorker->setIconEntry(iconEntry);
    // The counter gives each extraction a folder of its own (apktmp/1, then apktmp/2), so an older
    // worker that is still unpacking cannot overwrite the files of the newer one.
    iconWorker->setTools(toolPath(QStringLiteral("unzip")),
                         workDir.path() + QStringLiteral("/apktmp/") + QString::number(++extractionCount));
    iconWorker->start();
}

void Widget::slotSetIcon()
{
    // A signal queued from the old worker's thread before the disconnect can still be delivered,
    // so the sender is compared too. A direct call has no sender and passes.
    if (sender() && sender() != iconWorker)
        return;   // the result of a package replaced in the meantime
    const QString path = iconWorker->extractedIconPath();
    const QPixmap icon(path);
    // An icon that is no picture (an adaptive icon's XML) leaves the default one.
    packageIcon->setPixmap(icon.isNull() ? defaultIcon
                                         : icon.scaled(55, 55, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Finds the first occurrence of the key and returns the text between the next two apostrophes:
// with the key "versionName", the text versionName='1.2' gives 1.2. What stands between the key
// and the first apostrophe, such as a colon or an equals sign, is skipped. A key that does not
// occur gives an empty string.
QString Widget::quotedValueAfter(const QString &text, const QString &key)
{
    const int at = text.indexOf(key);
    if (at < 0)
        return QString();
    QString value;
    bool inside = false;
    for (int i = at; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A newline is treated like an apostrophe, so a value left open ends with its line and
        // does not run into the next one.
        if (c == QLatin1Char('\'') || c == QLatin1Char('\n')) {
            if (inside)
                break;
            inside = true;
            continue;
        }
        if (inside)
            value += c;
    }
    return value;
}

QStringList Widget::quotedValuesAfter(const QString &text, const QString &key)
{
    QStringList values;
    // An empty key is found at every position and would advance the search by 0 characters, so the
    // loop below would not end.
    if (key.isEmpty())
        return values;
    for (int at = text.indexOf(key); at >= 0; at = text.indexOf(key, at + key.size()))
        values << quotedValueAfter(text.mid(at), key);
    return values;
}

// Maps level 16 to index 13 and so to "4.1". Text that is no number converts to 0 and gives index
// -3; that, a level below 3 and one above 34 all lead to the fixed fallback.
QString Widget::androidVersionName(const QString &apiLevel)
{
    const int level = apiLevel.trimmed().toInt();
    const int index = level - firstNamedLevel;
    if (index < 0 || index >= int(sizeof(androidReleases) / sizeof(androidReleases[0])))
        return QStringLiteral("2.1.1");
    return QString::fromLatin1(androidReleases[index]);
}

// Gives two decimals and a unit: 1536 bytes are "1.50K" and 5242880 bytes are "5.00M". Exactly
// 1024 kilobytes still count as "1024.00K", since the comparison is strict. A file that does not
// exist has size 0 and gives "0.00K".
QString Widget::fileSizeText(const QString &path)
{
    const float kilobytes = float(QFileInfo(path).size()) * (1.0f / 1024.0f);
    if (kilobytes > 1024.0f) {
        const float megabytes = kilobytes * (1.0f / 1024.0f);
        return QString::number(double(megabytes), 'f', 2) + QLatin1Char('M');
    }
    return QString::number(double(kilobytes), 'f', 2) + QLatin1Char('K');
}

// --- installing -------------------------------------------------------------------------------

void Widget::slotBtnOkReleased()
{
    if (apkPath.isEmpty() || installing || damaged)
        return;
    // The flag and the animation have to be set before startInstall. When the copy fails there,
    // slotSetInstallStatus runs within that call and resets both; set afterwards, they would stay
    // on and block the button.
    installing = true;
    setInstallButtonPicture(QStringLiteral("task_pauseall_n.png"));
    statusIcon->show();
    loadingAnimation->start();
    statusText->setText(QStringLiteral("安装中..."));
    startInstall();
}

void Widget::startInstall()
{
    // The worker deletes itself through deleteLater once its thread has finished, so a new one is
    // made for each installation.
    installWorker = new InstallThread(this);
    connect(installWorker, &InstallThread::signalEmitRes, this, &Widget::slotSetInstallStatus);
    connect(installWorker, &InstallThread::signalAskReinstall, this, &Widget::slotAskReinstall);
    connect(installWorker, &QThread::finished, installWorker, &QObject::deleteLater);

    apkCopyPath = workDir.path() + QLatin1Char('/')
                  + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".apk");
    // QFile::copy does not overwrite an existing file, and the name changes only once a second, so
    // a leftover of the same name has to go first.
    QFile::remove(apkCopyPath);
    if (!workDir.isValid() || !QFile::copy(apkPath, apkCopyPath)) {
        // The thread has not been started, so it can be deleted directly. The failure is then
        // reported the same way as one from the worker, with code 1.
        delete installWorker;
        installWorker = nullptr;
        slotSetInstallStatus(QStringLiteral("安装失败！"), 1);
        return;
    }
    // The copy takes over the permissions of the original, which may be read-only or open to
    // others. Now the owner alone can read and write it.
    QFile::setPermissions(apkCopyPath, QFile::ReadOwner | QFile::WriteOwner);
    // The parameters are handed over before start(). A location chosen or a package dropped during
    // the installation therefore counts only for the next one.
    installWorker->setParameters(appDir, apkCopyPath, installOption, packageName);
    installWorker->start();
}

void Widget::slotAskReinstall(const QString &package)
{
    // The answer must go to the worker that asked, which is found as the sender of the signal.
    // Called in any other way, the slot does nothing.
    auto *worker = qobject_cast<InstallThread *>(sender());
    if (!worker)
        return;
    auto *box = new QMessageBox(QMessageBox::Question, titleText,
                                QStringLiteral("签名不一致，卸载后重新安装"), QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(QStringLiteral("reinstallQuestion"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(QStringLiteral("手机上已安装的%1与此安装包的签名不一致。卸载后重新安装会删除该应用在手机上的全部数据，是否继续？")
                                .arg(package.isEmpty() ? QStringLiteral("应用") : package));
    // Enter chooses No, so the app and its data are not removed by a careless key press.
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The worker may finish and be deleted while the question is still open; the guarded pointer
    // then becomes null and the answer is dropped.
    QPointer<InstallThread> guarded(worker);
    connect(box, &QMessageBox::finished, this, [box, guarded] {
        // Anything but Yes, closing the box with Escape included, is sent as a no. The worker gets
        // an answer either way and does not go on waiting.
        if (guarded)
            guarded->answerReinstall(box->clickedButton() == box->button(QMessageBox::Yes));
    });
    // open() returns at once, so the event loop keeps running and the window is still redrawn
    // while the user decides.
    box->open();
}

void Widget::slotSetInstallStatus(const QString &message, int code)
{
    statusIcon->show();
    statusText->setText(message);
    // A progress message leaves the installation running. start() has no effect on an animation
    // that already runs.
    if (code == 0) {
        loadingAnimation->start();
        return;
    }
    // The animation must stop before the result picture is set, or its next frame would replace
    // that picture with the ring.
    loadingAnimation->stop();
    statusIcon->setPixmap(scaledPicture(code == 2 ? QStringLiteral(":/Image/task_oprationmentions_s.png")
                                                  : QStringLiteral(":/Image/task_oprationmentions_f.png"),
                                        15));
    installing = false;
    // The copy is deleted only with a final result, because the worker needs it until then. A copy
    // that does not exist, as after a failed copy in startInstall, counts as removed.
    if (!apkCopyPath.isEmpty() && (!QFile::exists(apkCopyPath) || QFile::remove(apkCopyPath)))
        installWorker = nullptr;
}

// --- buttons, location, permission list -------------------------------------------------------

void Widget::slotCloseBtnClicked()
{
    closeButton->setPixmap(QPixmap(QStringLiteral(":/Image/pop/backup_btnclose_p.png")));
    // Closing the last window ends the event loop by default; main then destroys the window, and
    // the destructor cancels an installation that is still running.
    close();
}

void Widget::slotCloseBtnReleased()
{
    closeButton->setPixmap(QPixmap(QStringLiteral(":/Image/pop/backup_btnclose_n.png")));
}

void Widget::slotCloseBtnEntered()
{
    closeButton->setPixmap(QPixmap(QStringLiteral(":/Image/pop/backup_btnclose_h.png")));
}

void Widget::slotCloseBtnExited()
{
    closeButton->setPixmap(QPixmap(QStringLiteral(":/Image/pop/backup_btnclose_n.png")));
}

void Widget::slotBtnokClicked()
{
    // Only the picture changes here; the installation starts in slotBtnOkReleased. The conditions
    // are the same there, so the button does not look pressed when it would do nothing.
    if (!apkPath.isEmpty() && !installing && !damaged)
        setInstallButtonPicture(QStringLiteral("task_pauseall_p.png"));
}

void Widget::slotBtnOkEntered()
{
    if (!installing)
        setInstallButtonPicture(QStringLiteral("task_pauseall_h.png"));
}

void Widget::slotBtnOkExited()
{
    if (!installing)
        setInstallButtonPicture(QStringLiteral("task_pauseall_n.png"));
}

void Widget::slotComobBoxCurIndexChange(int index)
{
    // The order must match locationItems: automatic, phone memory, SD card. InstallThread splits
    // "-rf" into "-r" and "-f" for adb.
    static const char *const options[] = {"-r", "-rf", "-rs"};
    if (index < 0 || index > 2)
        return;
    installOption = QString::fromLatin1(options[index]);
    // The new option is kept, but the progress text and the turning ring stay in place while an
    // installation runs.
    if (installing)
        return;
    statusText->setText(index == 2 ? QStringLiteral("2.2固件以下将会被安装到手机内存!") : QString());
    statusIcon->hide();
}

void Widget::slotBtnPackUpReleased()
{
    if (permissionsShown) {
        permissionToggle->setText(QStringLiteral("展开权限"));
        permissionsExtraHeight = 0;
        permissionsShown = false;
        permissionArrow->setPixmap(QPixmap(QStringLiteral(":/Image/permission_PackDown.png")));
        permissionList->hide();
        permissionArea->hide();
        shadow->hide();
    } else {
        permissionToggle->setText(QStringLiteral("隐藏权限"));
        permissionsExtraHeight = permissionsHeight;
        permissionsShown = true;
        permissionArrow->setPixmap(QPixmap(QStringLiteral(":/Image/permission_packUp.png")));
        permissionList->show();
        permissionArea->show();
        shadow->show();
    }
    // Called after both branches, because it works from permissionsExtraHeight, which they have
    // just set to 0 or 100.
    placeForPermissions();
}

void Widget::placeForPermissions()
{
    // Moves or stretches what lies below the list. The positions are computed from the closed
    // layout and not from the current one, so repeated calls do not add up: with e at 100 the
    // window is 359 high and the install button lies at y 295, and with 0 both return to 259 and
    // 195.
    const int e = permissionsExtraHeight;
    setFixedSize(windowWidth, windowHeight + e);
    backdrop->setGeometry(19, 19, 451, 221 + e);
    edgeLeft->setGeometry(0, 19, 19, 221 + e);
    edgeRight->setGeometry(470, 19, 19, 221 + e);
    cornerBottomLeft->setGeometry(0, 240 + e, 19, 19);
    cornerBottomRight->setGeometry(470, 240 + e, 19, 19);
    edgeBottom->setGeometry(19, 240 + e, 451, 19);
    statusIcon->setGeometry(27, 204 + e, 15, 15);
    statusText->setGeometry(50, 195 + e, 200, 35);
    installButton->setGeometry(360, 195 + e, 85, 35);
}

// --- dragging and dropping --------------------------------------------------------------------

void Widget::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    const QRect boxAtOrigin(QPoint(0, 0), locationBox->size());
    // Dragging starts only in the upper strip: a press at (100, 30) moves the window, one at (100,
    // 50) or left of x 60 does not.
    if (boxAtOrigin.contains(pos) || pos.x() < 60 || pos.y() > 40) {
        dragging = false;
    } else {
        dragging = true;
        pressPos = pos;
    }
    event->accept();
}

void Widget::mouseMoveEvent(QMouseEvent *event)
{
    // pressPos is the point of the window under the cursor at the press. Subtracting it from the
    // screen position keeps that same point under the cursor; the window has no frame that would
    // add an offset.
    if (dragging)
        move(event->globalPos() - pressPos);
    event->accept();
}

bool Widget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != packageIcon)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter) {
        statusText->setText(QString::fromUtf8(startHint));
        // Clears what an earlier package left behind, such as the picture of a damaged file,
        // before a new one is dropped.
        statusIcon->hide();
        // Without this acceptance Qt would not deliver the drop that follows.
        static_cast<QDragEnterEvent *>(event)->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        const QList<QUrl> urls = static_cast<QDropEvent *>(event)->mimeData()->urls();
        if (!urls.isEmpty()) {
            // Only the first of several dropped files is used. An address that is not a local file
            // gives an empty path and is ignored.
            const QString path = urls.first().toLocalFile();
            QFile file(path);
            // Opening the file is just a test that it can be read. The name has to contain ".apk"
            // somewhere, in lower case: "a.apk.1" passes and "A.APK" does not.
            if (!path.isEmpty() && file.open(QIODevice::ReadOnly) && QFileInfo(path).fileName().contains(QLatin1String(".apk"))) {
                file.close();
                loadApk(path);
            }
        }
        // The drop counts as handled even when the file was refused, so the label does not see it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

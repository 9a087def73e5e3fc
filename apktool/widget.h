// The installer tool's window: shows one .apk file (icon, name, version, size, minimum Android
// version, permissions) and installs it on the phone that the adb client sees.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

class ElidedLabel;
class GetApkInfoThread;
class Ibutton;
class InstallThread;
class QComboBox;
class QLabel;
class QScrollArea;
class QScrollBar;
class QVariantAnimation;
class labPermission;

class Widget : public QWidget
{
    Q_OBJECT
public:
    // The tools (tools/aapt, tools/unzip, tools/vellumar_helper) lie in the program's folder.
    explicit Widget(QWidget *parent = nullptr);
    // The same with the tools in another folder.
    explicit Widget(const QString &toolsRoot, QWidget *parent = nullptr);
    ~Widget() override;

    // The package path of the command line: its one argument without "-path="; empty with any other
    // number of arguments. The first entry is the program.
    static QString apkPathFromArguments(const QStringList &arguments);

    // The tool's window as the program starts it: frameless, on top and modal, shown, with the
    // package its command line names (if any) loaded.
    void showForArguments(const QStringList &arguments);
    void loadApk(const QString &path);
    void parseBadging(const QString &output);
    static QString quotedValueAfter(const QString &text, const QString &key);
    static QStringList quotedValuesAfter(const QString &text, const QString &key);
    static QString androidVersionName(const QString &apiLevel);
    static QString fileSizeText(const QString &path);

    void startInstall();

    // What the window shows, for its callers and tests.
    QString currentApkPath() const { return apkPath; }
    QString currentPackageName() const { return packageName; }
    QString currentAppLabel() const { return appLabel; }
    QString currentVersionName() const { return versionName; }
    QString currentSizeText() const { return sizeText; }
    QString currentAndroidVersion() const { return androidVersion; }
    QStringList currentPermissions() const { return permissions; }
    QString currentInstallOption() const { return installOption; }
    QString currentCopyPath() const { return apkCopyPath; }
    bool isInstalling() const { return installing; }
    bool isDamaged() const { return damaged; }
    bool isDragging() const { return dragging; }
    QString workingFolder() const { return workDir.path(); }

public slots:
    void slotSetIcon();
    void slotSetInstallStatus(const QString &message, int code);
    void slotBtnOkReleased();

private slots:
    void slotCloseBtnClicked();
    void slotCloseBtnReleased();
    void slotCloseBtnEntered();
    void slotCloseBtnExited();
    void slotBtnokClicked();
    void slotBtnOkEntered();
    void slotBtnOkExited();
    void slotBtnPackUpReleased();
    void slotComobBoxCurIndexChange(int index);
    void slotAskReinstall(const QString &packageName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void buildLayout();
    void placeForPermissions();
    void startIconExtraction();
    void showDamaged();
    void setInstallButtonPicture(const QString &picture);
    QLabel *addLabel(const QString &name, const QRect &rect, const QString &style = QString());
    QString toolPath(const QString &name) const;

    bool dragging = false;
    QString apkPath;
    QString appDir;
    QString badgingOutput;
    QString appLabel;
    QString versionName;
    QString sizeText;
    QString iconEntry;
    QString androidVersion;
    QStringList permissions;
    int permissionsExtraHeight = 0;
    bool permissionsShown = false;
    bool installing = false;
    bool damaged = false;   // aapt could not read the file: nothing to install
    QString packageName;
    QString titleText;
    QStringList locationItems;
    QString installOption;
    QVariantAnimation *loadingAnimation = nullptr;
    QPixmap loadingRing;
    QPixmap defaultIcon;
    QTemporaryDir workDir;   // the copy handed to adb and the unpacked icons; removed on exit
    int extractionCount = 0;

    QLabel *backdrop = nullptr;
    QLabel *titleBar = nullptr;
    QLabel *title = nullptr;
    QLabel *contentArea = nullptr;
    QLabel *lines[3] = {};
    QLabel *packageIcon = nullptr;
    QLabel *versionLabel = nullptr;
    QLabel *sizeLabel = nullptr;
    QLabel *systemLabel = nullptr;
    QLabel *statusText = nullptr;
    QLabel *shadow = nullptr;
    QLabel *statusIcon = nullptr;
    QLabel *cornerTopLeft = nullptr;
    QLabel *cornerTopRight = nullptr;
    QLabel *cornerBottomLeft = nullptr;
    QLabel *cornerBottomRight = nullptr;
    QLabel *edgeTop = nullptr;
    QLabel *edgeLeft = nullptr;
    QLabel *edgeRight = nullptr;
    QLabel *edgeBottom = nullptr;
    QPoint pressPos;
    Ibutton *logo = nullptr;
    Ibutton *closeButton = nullptr;
    Ibutton *installButton = nullptr;
    Ibutton *permissionToggle = nullptr;
    Ibutton *permissionArrow = nullptr;
    QScrollArea *permissionArea = nullptr;
    QScrollBar *permissionScrollBar = nullptr;
    labPermission *permissionList = nullptr;
    QLabel *locationCaption = nullptr;
    QComboBox *locationBox = nullptr;
    InstallThread *installWorker = nullptr;
    GetApkInfoThread *iconWorker = nullptr;
    QString apkCopyPath;
    ElidedLabel *nameLabel = nullptr;
};

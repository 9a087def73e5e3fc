// The FTP manager window: the phone's files below "/sdcard" beside the PC's files, with upload,
// download, new folder, delete and refresh, by buttons or by dragging between the two trees.
#pragma once

#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>

#include <functional>

struct DIRNODE;
class FtpOparateMsg;
class Mbutton;
class Mftp;
class QFileSystemModel;
class QLabel;

// The phone tree: one item per DIRNODE; column 0's what's-this holds the entry's full path.
class CMyTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CMyTreeWidget(QWidget *parent = nullptr);

    // Forgets the node tree (it is about to be deleted) and empties the view.
    void forgetNodes();
    static QString itemPath(const QTreeWidgetItem *item);
    // The type under which a drag carries a phone entry's path.
    static QString phonePathMimeType();
    static bool isFolderItem(const QTreeWidgetItem *item);
    QTreeWidgetItem *itemForPath(const QString &path) const;

signals:
    void signalSetRootNode(DIRNODE *node);
    void signalOpenDir(const QString &path);
    // A PC file dropped on a phone folder: the folder's path and the file's local path.
    void signalPutToFtp(const QString &folderPath, const QString &localPath);

public slots:
    void slotGetDirs(DIRNODE *node);
    void slotitemExpanded(QTreeWidgetItem *item);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void fillChildren(QTreeWidgetItem *item, DIRNODE *node);

    DIRNODE *m_rootNode = nullptr;
    DIRNODE *m_showNode = nullptr;
    QTreeWidgetItem *m_fillItem = nullptr;
    QPoint m_pressPos;
};

// The PC tree over the whole file system.
class FtpFileList : public QTreeView
{
    Q_OBJECT
public:
    explicit FtpFileList(QWidget *parent = nullptr);
    QFileSystemModel *fileModel() const { return m_model; }

signals:
    // A phone entry dropped on a PC folder: the phone path and the folder's local path.
    void signalgetFromFtp(const QString &phonePath, const QString &folderPath);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QFileSystemModel *m_model = nullptr;
    QPoint m_pressPos;
};

class FtpWidget : public QWidget
{
    Q_OBJECT
public:
    // Logs in to the phone agent's server (host empty: agentHost()).
    explicit FtpWidget(QWidget *parent = nullptr, const QString &host = QString(), quint16 port = 2121);
    ~FtpWidget() override;

    using Chooser = std::function<QString(const QString &start)>;
    // The file and folder dialogs (tests answer them); an empty answer starts nothing.
    void setFileChooser(const Chooser &chooser) { m_chooseFile = chooser; }
    void setFolderChooser(const Chooser &chooser) { m_chooseFolder = chooser; }

    CMyTreeWidget *phoneTree() const { return m_phoneTree; }
    FtpFileList *pcTree() const { return m_pcTree; }
    FtpOparateMsg *operationPopup() const { return m_msg; }
    Mftp *client() const { return m_ftp; }
    QString errorText() const;

public slots:
    void slotgetUserSelectItem(QTreeWidgetItem *item, int column);
    void slotOpenDir(const QString &path);
    void slotsetRootNode(DIRNODE *node);
    void slotGetFile(const QString &phonePath, const QString &folderPath);
    void slotPutFile(const QString &folderPath, const QString &localPath);
    void slotbtnUploardCliced();
    void slotbtnDownloardCliced();
    void slotbtnNewdirCliced();
    void slotbtnDeleteCliced();
    void slotbtnRefreshCliced();
    void slotbtnCloseClicked();
    void slotbtnMinClicked();
    void slotbtnMaxClicked();
    void slotGetFileSuccess();
    void slotPutFIleSuccess();
    void slotRmFileSuccess();
    void slotRmDirSuccess();
    void slotNewDirSuccess();
    void slotOparateError(const QString &reason);
    void slotFTPpregress(const QStringList &values);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Mbutton *makeButton(const QString &normal, const QString &pressed, const QString &hover);
    void layoutContents();
    void setControlsEnabled(bool enabled);
    DIRNODE *findNode(const QString &path) const;
    // Starts a transfer with the pop-up up and the controls off.
    void startTransfer(const QString &text, DIRNODE *renew);
    // Lists the folder to renew again, then ends the operation.
    void renewAndEnd();
    void endOperation();

    Mftp *m_ftp = nullptr;
    CMyTreeWidget *m_phoneTree = nullptr;
    FtpFileList *m_pcTree = nullptr;
    Mbutton *m_btnUpload = nullptr;
    Mbutton *m_btnDownload = nullptr;
    Mbutton *m_btnNewdir = nullptr;
    Mbutton *m_btnDelete = nullptr;
    Mbutton *m_btnRefresh = nullptr;
    Mbutton *m_btnClose = nullptr;
    Mbutton *m_btnMin = nullptr;
    Mbutton *m_btnMax = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_error = nullptr;
    FtpOparateMsg *m_msg = nullptr;
    DIRNODE *m_rootNode = nullptr;
    DIRNODE *m_selectedNode = nullptr;
    DIRNODE *m_renewNode = nullptr;
    QTreeWidgetItem *m_lastItem = nullptr;
    bool m_maximised = false;
    QRect m_normalGeometry;
    QPoint m_dragOffset;
    QString m_lastPath;
    Chooser m_chooseFile;
    Chooser m_chooseFolder;
};

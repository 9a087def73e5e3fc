/*
 * Shows the phone's files beside the PC's and moves single files between them over FTP. Each tree
 * starts its own drags and turns a drop into a signal. FtpWidget answers those signals and the
 * buttons with a call to Mftp, and keeps the controls locked until a success or error signal ends
 * the operation. Listings arrive as DIRNODE trees, which the phone tree mirrors in items tied to
 * the nodes by path text. After a change on the phone, the folder held in m_renewNode drops its
 * children and is opened again.
 */
#include "app/ftpwidget.h"

#include "media/mftp.h"
#include "widgets/ftpoparatemsg.h"
#include "widgets/mbutton.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// A phone entry carried by a drag: its full path on the phone.
const QString phonePathMime = QStringLiteral("application/x-marlo-phone-path");

const QString folderIcon = QStringLiteral(":/Image/ftp/ftp_foldericon");
const QString fileIcon = QStringLiteral(":/Image/ftp/ftp_unknowfileicon");

const QIcon &cachedIcon(bool folder)
{
    // Loaded on the first call and not at program start, since pictures need the application
    // object. All items share the two icons.
    static const QIcon folderPicture(folderIcon);
    static const QIcon filePicture(fileIcon);
    return folder ? folderPicture : filePicture;
}

QTreeWidgetItem *makeItem(const DIRNODE *node)
{
    auto *item = new QTreeWidgetItem({node->displayName, node->sizeText, node->kindText, node->modified});
    item->setIcon(0, cachedIcon(node->isFolder));
    // The path in this field is the link between item and node: itemPath and itemForPath read it,
    // so it cannot serve as a help text.
    item->setWhatsThis(0, node->name);
    // A folder that is not listed yet has no child items. Without the forced indicator it would
    // show no arrow, and the user could not expand it to have it listed.
    if (node->isFolder)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

bool startsDrag(const QMouseEvent *event, const QPoint &pressPos)
{
    // The distance is the sum of both directions: with a start distance of 10, a move of 6 across
    // and 4 down already counts as a drag.
    return (event->buttons() & Qt::LeftButton)
           && (event->pos() - pressPos).manhattanLength() >= QApplication::startDragDistance();
}

// The local files a drag carries; empty unless every URL is one.
QStringList localFiles(const QMimeData *mime)
{
    QStringList files;
    if (!mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls()) {
        if (!url.isLocalFile())
            return {};
        files << url.toLocalFile();
    }
    return files;
}

} // namespace

// --- the phone tree -------------------------------------------------------------------------------

CMyTreeWidget::CMyTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderLabels({QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("类型"), QStringLiteral("修改时间")});
    setColumnWidth(0, 300);
    setAcceptDrops(true);
    setDragEnabled(false);  // drags start in mouseMoveEvent
    // Spares the view from measuring every row, which matters in large folders. It requires all
    // rows to have the same height.
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemExpanded, this, &CMyTreeWidget::slotitemExpanded);
}

void CMyTreeWidget::forgetNodes()
{
    // Node pointers and items go together, so nothing here points into a listing that a reconnect
    // replaces.
    m_rootNode = nullptr;
    m_showNode = nullptr;
    m_fillItem = nullptr;
    clear();
}

QString CMyTreeWidget::phonePathMimeType()
{
    return phonePathMime;
}

QString CMyTreeWidget::itemPath(const QTreeWidgetItem *item)
{
    return item ? item->whatsThis(0) : QString();
}

bool CMyTreeWidget::isFolderItem(const QTreeWidgetItem *item)
{
    // Reads the kind column, which makeItem fills from kindText, so folder nodes must carry
    // exactly this text. A null item counts as no folder.
    return item && item->text(2) == QLatin1String("Folder");
}

QTreeWidgetItem *CMyTreeWidget::itemForPath(const QString &path) const
{
    // Walks the items one by one until the path matches. The cast is needed because the iterator
    // takes a non-const tree; nothing is changed through it.
    for (QTreeWidgetItemIterator it(const_cast<CMyTreeWidget *>(this)); *it; ++it) {
        if ((*it)->whatsThis(0) == path)
            return *it;
    }
    return nullptr;
}

void CMyTreeWidget::fillChildren(QTreeWidgetItem *item, DIRNODE *node)
{
    // takeChildren only detaches the items, so they must be deleted here. A repeated listing thus
    // replaces the old rows instead of adding to them.
    qDeleteAll(item->takeChildren());
    QList<QTreeWidgetItem *> items;
    items.reserve(node->children.size());
    for (DIRNODE *child : node->children) {
        // Paths are built here from the parent's: "/sdcard" and "DCIM" give "/sdcard/DCIM". This
        // must precede makeItem, which copies the path, and findNode later compares against it.
        child->name = node->name + QLatin1Char('/') + child->displayName;
        items << makeItem(child);
    }
    // Sorted here, by name as sortChildren would, so the view takes them in one step.
    std::stable_sort(items.begin(), items.end(), [](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        // A plain comparison by character code puts capitals first: "Zoo" comes before "apple".
        return a->text(0) < b->text(0);
    });
    item->addChildren(items);
}

void CMyTreeWidget::slotGetDirs(DIRNODE *node)
{
    if (!node)
        return;
    if (!node->parent) {
        // The root, at the start and after every reconnect.
        clear();
        m_rootNode = node;
        // FtpWidget stores the root from this signal. Until then findNode finds nothing, so it is
        // sent before a row can be expanded or pressed.
        emit signalSetRootNode(node);
        auto *top = makeItem(node);
        // The top row shows the full path where the other rows show the display name.
        top->setText(0, node->name);
        addTopLevelItem(top);
        fillChildren(top, node);
        m_fillItem = top;
        m_showNode = node;
        expandItem(top);
        return;
    }
    // A listing whose folder no longer has an item, for instance after the tree was cleared, is
    // dropped.
    QTreeWidgetItem *item = itemForPath(node->name);
    if (!item)
        return;
    m_fillItem = item;
    m_showNode = node;
    // Painting pauses while the rows are replaced, so the half-filled folder is not drawn.
    setUpdatesEnabled(false);
    fillChildren(item, node);
    setCurrentItem(item);
    expandItem(item);
    setUpdatesEnabled(true);
    // Makes this folder the selected node in FtpWidget. slotOpenDir does not request a node again
    // once it is marked as listed.
    emit signalOpenDir(node->name);
}

void CMyTreeWidget::slotitemExpanded(QTreeWidgetItem *item)
{
    // No children means the folder is either not listed yet or empty. slotOpenDir tells the two
    // apart by the node's listed mark.
    if (item && item->childCount() == 0)
        emit signalOpenDir(itemPath(item));
}

void CMyTreeWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->pos();
    QTreeWidget::mousePressEvent(event);
}

void CMyTreeWidget::mouseMoveEvent(QMouseEvent *event)
{
    QTreeWidgetItem *item = currentItem();
    // The root row has no parent and therefore cannot be dragged.
    if (!startsDrag(event, m_pressPos) || !item || !item->parent()) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    auto *mime = new QMimeData;
    mime->setText(item->text(0));
    // The path travels under its own MIME type, which FtpFileList looks for on a drop. It is
    // packed as UTF-8 and must be unpacked the same way there.
    mime->setData(phonePathMime, itemPath(item).toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

void CMyTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag from this tree itself is refused, so entries cannot be dropped within the phone.
    if (event->source() != this && !localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CMyTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    // Only the target row is tested while the drag moves. The data was looked at on entering and
    // is checked again on the drop.
    if (event->source() != this && isFolderItem(itemAt(event->pos())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CMyTreeWidget::dropEvent(QDropEvent *event)
{
    QTreeWidgetItem *target = itemAt(event->pos());
    const QStringList files = localFiles(event->mimeData());
    if (event->source() == this || !isFolderItem(target) || files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // When several files are dropped, the first one is uploaded: the signal and slotPutFile take a
    // single path.
    emit signalPutToFtp(itemPath(target), files.first());
}

// --- the PC tree ----------------------------------------------------------------------------------

FtpFileList::FtpFileList(QWidget *parent) : QTreeView(parent)
{
    m_model = new QFileSystemModel(this);
    m_model->setRootPath(QStringLiteral("/"));
    m_model->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::AllDirs);
    setModel(m_model);
    // setRootPath makes the model load and watch the folder but leaves the view where it is; the
    // root index is what moves the view.
    setRootIndex(m_model->index(QStringLiteral("/")));
    setColumnWidth(0, 300);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAcceptDrops(true);
    setDragEnabled(false);  // drags start in mouseMoveEvent
}

void FtpFileList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->pos();
    QTreeView::mousePressEvent(event);
}

void FtpFileList::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = currentIndex();
    if (!startsDrag(event, m_pressPos) || !index.isValid()) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    auto *mime = new QMimeData;
    mime->setText(m_model->fileName(index));
    // Carries the current row alone, even when several are selected. As a file URL it can be read
    // by localFiles in the phone tree and by other programs.
    mime->setUrls({QUrl::fromLocalFile(m_model->filePath(index))});
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void FtpFileList::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() != this && event->mimeData()->hasFormat(phonePathMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FtpFileList::dragMoveEvent(QDragMoveEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (event->source() != this && index.isValid() && m_model->isDir(index))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FtpFileList::dropEvent(QDropEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // Repeats the tests of the enter and move handlers, because the path and the folder are put to
    // use here. A drop on empty space gives an invalid index and is ignored.
    if (event->source() == this || !event->mimeData()->hasFormat(phonePathMime) || !index.isValid()
        || !m_model->isDir(index)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit signalgetFromFtp(QString::fromUtf8(event->mimeData()->data(phonePathMime)), m_model->filePath(index));
}

// --- the window -----------------------------------------------------------------------------------

FtpWidget::FtpWidget(QWidget *parent, const QString &host, quint16 port) : QWidget(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(800, 575);

    m_ftp = new Mftp(this);
    // Without a host and with the default port, Mftp keeps its own server setting. An empty host
    // with another port means this machine. The choice has to be made before connectToServer.
    if (!host.isEmpty() || port != Mftp::defaultPort)
        m_ftp->setServer(host.isEmpty() ? QStringLiteral("127.0.0.1") : host, port);

    m_title = new QLabel(this);
    m_title->setStyleSheet(QStringLiteral("background-image: url(:/Image/backup/backup_title_bg.png);"
                                          "background-origin:content;background-repeat:repeat-x"));
    // The window has no system frame, so eventFilter watches the title label and moves the window
    // when it is dragged.
    m_title->installEventFilter(this);

    m_phoneTree = new CMyTreeWidget(this);
    m_pcTree = new FtpFileList(this);

    m_btnUpload = makeButton(":/Image/ftp/ftp_uploard_n", ":/Image/ftp/ftp_uploard_p", ":/Image/ftp/ftp_uploard_h");
    m_btnDownload = makeButton(":/Image/soft/soft_tool_export_n.png", ":/Image/soft/soft_tool_export_p.png",
                               ":/Image/soft/soft_tool_export_h.png");
    m_btnNewdir = makeButton(":/Image/ftp/ftp_newdir_n", ":/Image/ftp/ftp_newdir_p", ":/Image/ftp/ftp_newdir_h");
    m_btnDelete = makeButton(":/Image/contact/contact_top_del_n.png", ":/Image/contact/contact_top_del_p.png",
                             ":/Image/contact/contact_top_del_h.png");
    m_btnRefresh = makeButton(":/Image/contact/contact_top_fresh_n.png", ":/Image/contact/contact_top_fresh_p.png",
                              ":/Image/contact/contact_top_fresh_h.png");
    m_btnClose = makeButton(":/Image/ftp/ftp_close_n", ":/Image/ftp/ftp_close_h", ":/Image/ftp/ftp_close_h");
    m_btnMax = makeButton(":/Image/ftp/ftp_max_n", ":/Image/ftp/ftp_max_h", ":/Image/ftp/ftp_max_h");
    m_btnMin = makeButton(":/Image/ftp/ftp_min_n", ":/Image/ftp/ftp_min_h", ":/Image/ftp/ftp_min_h");

    // The controls by name, as tests and style sheets find them.
    const std::pair<QWidget *, const char *> names[] = {
        {m_btnUpload, "ftpUpload"},   {m_btnDownload, "ftpDownload"}, {m_btnNewdir, "ftpNewFolder"},
        {m_btnDelete, "ftpDelete"},   {m_btnRefresh, "ftpRefresh"},   {m_btnClose, "ftpClose"},
        {m_btnMax, "ftpMaximise"},    {m_btnMin, "ftpMinimise"},      {m_phoneTree, "ftpPhoneTree"},
        {m_pcTree, "ftpPcTree"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1String(name));

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("ftpError"));
    // The reason comes from outside this widget. Plain text keeps Qt from treating tags in it as
    // rich text.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setStyleSheet(QStringLiteral("color: #c0392b"));

    m_msg = new FtpOparateMsg(this);
    // The flags make this child a window of its own, which is why layoutContents places it in
    // screen coordinates. While shown, it blocks the application's other windows.
    m_msg->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    m_msg->setWindowModality(Qt::ApplicationModal);

    // The error signal and the five success signals all lead to endOperation, which unlocks the
    // controls. A further operation needs such an end too, or the window stays locked.
    connect(m_ftp, &Mftp::signalFtpError, this, &FtpWidget::slotOparateError);
    connect(m_ftp, &Mftp::signalGetFileSuccess, this, &FtpWidget::slotGetFileSuccess);
    connect(m_ftp, &Mftp::signalPutFileSuccess, this, &FtpWidget::slotPutFIleSuccess);
    connect(m_ftp, &Mftp::signalRmFileSuccess, this, &FtpWidget::slotRmFileSuccess);
    connect(m_ftp, &Mftp::signalRmDirSuccess, this, &FtpWidget::slotRmDirSuccess);
    connect(m_ftp, &Mftp::signalMkDirSuccess, this, &FtpWidget::slotNewDirSuccess);
    connect(m_ftp, &Mftp::signalFTPprogress, this, &FtpWidget::slotFTPpregress);
    connect(m_ftp, &Mftp::signalDirCompleted, m_phoneTree, &CMyTreeWidget::slotGetDirs);
    connect(m_phoneTree, &CMyTreeWidget::signalSetRootNode, this, &FtpWidget::slotsetRootNode);
    connect(m_phoneTree, &CMyTreeWidget::signalOpenDir, this, &FtpWidget::slotOpenDir);
    connect(m_phoneTree, &CMyTreeWidget::signalPutToFtp, this, &FtpWidget::slotPutFile);
    connect(m_phoneTree, &QTreeWidget::itemPressed, this, &FtpWidget::slotgetUserSelectItem);
    connect(m_pcTree, &FtpFileList::signalgetFromFtp, this, &FtpWidget::slotGetFile);
    connect(m_msg, &FtpOparateMsg::signalCancel, m_ftp, &Mftp::cancel);

    connect(m_btnUpload, &Mbutton::clicked, this, &FtpWidget::slotbtnUploardCliced);
    connect(m_btnDownload, &Mbutton::clicked, this, &FtpWidget::slotbtnDownloardCliced);
    connect(m_btnNewdir, &Mbutton::clicked, this, &FtpWidget::slotbtnNewdirCliced);
    connect(m_btnDelete, &Mbutton::clicked, this, &FtpWidget::slotbtnDeleteCliced);
    connect(m_btnRefresh, &Mbutton::clicked, this, &FtpWidget::slotbtnRefreshCliced);
    connect(m_btnClose, &Mbutton::clicked, this, &FtpWidget::slotbtnCloseClicked);
    connect(m_btnMin, &Mbutton::clicked, this, &FtpWidget::slotbtnMinClicked);
    connect(m_btnMax, &Mbutton::clicked, this, &FtpWidget::slotbtnMaxClicked);

    // The upload and download slots call these two functions and not the dialogs directly. An
    // empty answer means that nothing was chosen.
    m_chooseFile = [this](const QString &start) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Open File"), start);
    };
    m_chooseFolder = [this](const QString &start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Open Directory"), start);
    };

    layoutContents();
    // Comes last, so that every signal is connected and the widgets are laid out before the first
    // answer arrives.
    m_ftp->connectToServer();
}

FtpWidget::~FtpWidget() = default;

Mbutton *FtpWidget::makeButton(const QString &normal, const QString &pressed, const QString &hover)
{
    auto *button = new Mbutton(this);
    button->setNormalPixmap(normal);
    button->setPressedPixmap(pressed);
    button->setHoverPixmap(hover);
    button->setAlignment(Qt::AlignCenter);
    return button;
}

QString FtpWidget::errorText() const
{
    return m_error->text();
}

void FtpWidget::layoutContents()
{
    const int w = width();
    m_title->setGeometry(0, 0, w, 38);
    m_btnClose->setGeometry(w - 26, 9, 20, 20);
    m_btnMax->setGeometry(w - 50, 9, 20, 20);
    m_btnMin->setGeometry(w - 74, 6, 20, 20);
    int x = 10;
    for (Mbutton *button : {m_btnUpload, m_btnDownload, m_btnNewdir, m_btnDelete, m_btnRefresh}) {
        // With these widths and a gap of 6, the buttons start at 10, 77, 144, 254 and 321, and x
        // ends at 388. In an 800 pixel window the error text then starts at 398 and is 392 wide.
        const int buttonWidth = button == m_btnNewdir ? 104 : 61;
        button->setGeometry(x, 43, buttonWidth, 26);
        x += buttonWidth + 6;
    }
    m_error->setGeometry(x + 10, 43, qMax(0, w - x - 20), 26);
    const int half = w / 2;
    m_phoneTree->setGeometry(0, 75, half, height() - 75);
    // The PC tree takes the odd pixel: a width of 801 is split into 400 and 401.
    m_pcTree->setGeometry(half, 75, w - half, height() - 75);
    m_msg->move(mapToGlobal(QPoint((w - m_msg->width()) / 2, (height() - m_msg->height()) / 2)));
}

void FtpWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutContents();
}

bool FtpWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_title) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The filter sees events of all kinds, so the type test must stay ahead of any read
        // through mouse.
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // Remembers where the title was gripped. With the window at (100, 50) and a press at
            // (130, 60) the offset is (30, 10), so a pointer at (200, 100) puts the window at
            // (170, 90).
            m_dragOffset = mouse->globalPos() - frameGeometry().topLeft();
            return true;
        }
        if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && !m_maximised) {
            move(mouse->globalPos() - m_dragOffset);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FtpWidget::setControlsEnabled(bool enabled)
{
    // The close, maximise and minimise buttons are not in the list, so an operation does not
    // disable them.
    for (QWidget *control : std::initializer_list<QWidget *>{m_phoneTree, m_pcTree, m_btnUpload, m_btnDownload,
                                                             m_btnNewdir, m_btnDelete, m_btnRefresh})
        control->setEnabled(enabled);
}

DIRNODE *FtpWidget::findNode(const QString &path) const
{
    if (!m_rootNode)
        return nullptr;
    QList<DIRNODE *> pending{m_rootNode};
    while (!pending.isEmpty()) {
        DIRNODE *node = pending.takeFirst();
        if (node->name == path)
            return node;
        // Children go to the front in reverse order, so the search runs depth first, starting with
        // the first child. A file is queued only if it is the one wanted, which keeps the list
        // short.
        for (int i = node->children.size() - 1; i >= 0; --i) {
            if (node->children.at(i)->isFolder || node->children.at(i)->name == path)
                pending.prepend(node->children.at(i));
        }
    }
    return nullptr;
}

void FtpWidget::slotgetUserSelectItem(QTreeWidgetItem *item, int)
{
    if (!item || item == m_lastItem)
        return;
    m_lastItem = item;
    slotOpenDir(CMyTreeWidget::itemPath(item));
}

void FtpWidget::slotOpenDir(const QString &path)
{
    DIRNODE *node = findNode(path);
    // Files, and paths that are not in the node tree, leave the selection unchanged.
    if (!node || !node->isFolder)
        return;
    m_selectedNode = node;
    // The answer comes back through signalDirCompleted and fills the item in slotGetDirs. A node
    // already listed needs no new request.
    if (!node->listed)
        m_ftp->listNode(node);
}

void FtpWidget::slotsetRootNode(DIRNODE *node)
{
    m_rootNode = node;
}

// Called before the Mftp call, so that the end of the transfer finds m_renewNode, the box and the
// lock in place.
void FtpWidget::startTransfer(const QString &text, DIRNODE *renew)
{
    m_error->clear();
    m_renewNode = renew;
    m_msg->showOperation(text);
    // Centres the box again, because moving the window does not run the layout.
    layoutContents();
    setControlsEnabled(false);
}

void FtpWidget::slotGetFile(const QString &phonePath, const QString &folderPath)
{
    if (phonePath.isEmpty() || folderPath.isEmpty())
        return;
    DIRNODE *node = findNode(phonePath);
    // A path without a node is still downloaded; only a known folder is turned away.
    if (node && node->isFolder)
        return;  // folders are not copied
    m_lastPath = phonePath;
    startTransfer(QStringLiteral("正在下载"), node);
    m_ftp->download(phonePath, folderPath);
}

void FtpWidget::slotPutFile(const QString &folderPath, const QString &localPath)
{
    // isFile also turns away folders and paths that no longer exist, both of which a drop can
    // deliver.
    if (folderPath.isEmpty() || localPath.isEmpty() || !QFileInfo(localPath).isFile())
        return;
    m_lastPath = localPath;
    // The target folder is the one to renew, since the new file has to appear in its listing.
    startTransfer(QStringLiteral("正在上传"), findNode(folderPath));
    m_ftp->upload(folderPath + QLatin1Char('/'), localPath);
}

void FtpWidget::slotbtnUploardCliced()
{
    QTreeWidgetItem *item = m_phoneTree->currentItem();
    if (!CMyTreeWidget::isFolderItem(item))
        return;
    // Nothing is locked until slotPutFile accepts the file, so cancelling the dialog leaves
    // nothing to undo.
    const QString file = m_chooseFile(QDir::homePath());
    if (!file.isEmpty())
        slotPutFile(CMyTreeWidget::itemPath(item), file);
}

void FtpWidget::slotbtnDownloardCliced()
{
    QTreeWidgetItem *item = m_phoneTree->currentItem();
    if (!item || CMyTreeWidget::isFolderItem(item))
        return;
    const QString folder = m_chooseFolder(QDir::homePath());
    if (!folder.isEmpty())
        slotGetFile(CMyTreeWidget::itemPath(item), folder);
}

void FtpWidget::slotbtnNewdirCliced()
{
    QTreeWidgetItem *item = m_phoneTree->currentItem();
    if (item && !CMyTreeWidget::isFolderItem(item))
        return;
    // With no row chosen the new folder goes into "/sdcard"; a chosen file was refused above.
    const QString folder = item ? CMyTreeWidget::itemPath(item) : QStringLiteral("/sdcard");
    m_error->clear();
    m_renewNode = findNode(folder);
    // Creating and deleting show no progress box, so they lock the controls themselves instead of
    // using startTransfer. The success or error signal unlocks them.
    setControlsEnabled(false);
    m_ftp->makeFolder(folder + QStringLiteral("/newdir/"));
}

void FtpWidget::slotbtnDeleteCliced()
{
    QTreeWidgetItem *item = m_phoneTree->currentItem();
    if (!item || !item->parent())
        return;  // nothing chosen, or "/sdcard" itself
    const QString path = CMyTreeWidget::itemPath(item);
    DIRNODE *node = findNode(path);
    m_error->clear();
    // The deleted entry is listed in its parent, so that folder is renewed. If the path has no
    // node, nothing is listed again afterwards.
    m_renewNode = node ? node->parent : nullptr;
    setControlsEnabled(false);
    if (CMyTreeWidget::isFolderItem(item))
        m_ftp->removeFolder(path + QLatin1Char('/'));
    else
        m_ftp->removeFile(path);
}

void FtpWidget::slotbtnRefreshCliced()
{
    // All pointers into the old listing are cleared before the reconnect, after which slotGetDirs
    // receives a new root node.
    m_phoneTree->forgetNodes();
    m_rootNode = nullptr;
    m_selectedNode = nullptr;
    m_renewNode = nullptr;
    m_lastItem = nullptr;
    m_ftp->reconnect();
    m_error->clear();
    // Ends a running operation from this side as well, without waiting for its signal.
    m_msg->hideOperation();
    setControlsEnabled(true);
}

void FtpWidget::slotbtnCloseClicked()
{
    close();
}

void FtpWidget::slotbtnMinClicked()
{
    showMinimized();
}

void FtpWidget::slotbtnMaxClicked()
{
    if (!m_maximised) {
        // Saved before the window grows, as its position is needed to put the window back.
        m_normalGeometry = geometry();
        if (QScreen *screen = this->screen())
            setGeometry(screen->availableGeometry());
        m_maximised = true;
    } else {
        // The position is the saved one, but the size is the starting size set in the constructor,
        // whatever it was before maximising.
        setGeometry(QRect(m_normalGeometry.topLeft(), QSize(800, 575)));
        m_maximised = false;
    }
}

void FtpWidget::renewAndEnd()
{
    // Copied first, because endOperation clears m_renewNode.
    DIRNODE *node = m_renewNode;
    endOperation();
    if (node && node->isFolder) {
        // Only the children go. The node stays in the tree, so slotOpenDir can still find it by
        // its path.
        node->dropChildren();
        slotOpenDir(node->name);
    }
}

void FtpWidget::endOperation()
{
    m_renewNode = nullptr;
    m_msg->hideOperation();
    setControlsEnabled(true);
}

void FtpWidget::slotGetFileSuccess()
{
    // A download changes nothing on the phone, so no folder is renewed.
    endOperation();
}

void FtpWidget::slotPutFIleSuccess()
{
    renewAndEnd();
}

void FtpWidget::slotRmFileSuccess()
{
    renewAndEnd();
}

void FtpWidget::slotRmDirSuccess()
{
    renewAndEnd();
}

void FtpWidget::slotNewDirSuccess()
{
    renewAndEnd();
}

void FtpWidget::slotOparateError(const QString &reason)
{
    // A cancel ends without a word; any other failure says what went wrong.
    m_error->setText(reason);
    // Also clears m_renewNode without using it, so a failed operation leaves the listing as it is.
    // The error text stays until the next operation clears it.
    endOperation();
}

void FtpWidget::slotFTPpregress(const QStringList &values)
{
    m_msg->setProgress(values);
}

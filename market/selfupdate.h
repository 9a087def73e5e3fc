// The program's own update: at start-up the update descriptor marlou.xml is fetched from the base
// address that the installed copy names; when it names a newer version, the package
// (base + version + ".zip") and its detached signature (package + ".sig") are fetched and the
// package is checked against the maker's public key. A package that passes is kept for the user
// (the tray tells them where); one that fails is deleted. Nothing downloaded is ever unpacked over
// the program or run.
//
// marlou.xml:
//   <update>
//       <win root="vellumar">
//           <item number="url">https://update.vellumar.example/marlo/</item>    base address (https only)
//           <item number="version">v1.6.0.2</item>                              "v" + numbers
//           <item number="note"></item>                                          not used
//           <item number="name">marlou.xml</item>                                the descriptor's name
//       </win>
//   </update>
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class VellumarOS : public QObject
{
    Q_OBJECT
public:
    VellumarOS();
    ~VellumarOS() override;

    // Starts the check; the flow runs on from the event loop and ends with signalFinished().
    void checkUpdate();

    // Compares two version texts number by number after dropping every "v"; a text with a part
    // that is not a number counts as 0 as a whole. Negative, 0 or positive as with strcmp.
    static int compareVersions(const QString &left, const QString &right);
    // True when the downloaded descriptor names a newer version than the installed one.
    bool isNewerVersion(const QString &descriptorPath);
    // Checks the package against its signature with the configured public key; a package that
    // passes is kept and the installed descriptor replaced, one that fails is deleted.
    bool installPackage(const QString &zipPath, const QByteArray &signature);

    // Removes the target when it exists, then copies the source to it.
    static bool replaceFile(const QString &from, const QString &to);
    // Unpacks a file packed with qCompress into another.
    static bool decompressFile(const QString &from, const QString &to);
    // Removes every entry of one of the program's data folders; true when all went (or the
    // folder does not exist).
    static bool emptyFolder(const QString &folder);

    // Where a checked package is kept across runs (the temporary folder is emptied at start-up).
    static QString keptFolder();

signals:
    void SignalInit();
    // A checked package of the version lies in the folder.
    void signalUpdateReady(const QString &version, const QString &folder);
    // The check has ended, with or without an update.
    void signalFinished();

public slots:
    void SlotDownloadFinished(QNetworkReply *reply);

private:
    enum Kind { Descriptor, Package, Signature };
    void downloadFile(const QUrl &url, Kind kind);
    void handle(Kind kind, const QUrl &url, const QByteArray &body);
    void dropPackage();
    void finish();

    QNetworkAccessManager *m_network = nullptr;   // owned
    QList<QNetworkReply *> m_pending;
    QString m_savedPath;       // the file most recently saved
    QString m_descriptorPath;  // the downloaded descriptor that named the new version
    QString m_packagePath;
    QUrl m_packageUrl;
    QStringList localItems;
    QStringList remoteItems;
    bool m_finished = false;
};

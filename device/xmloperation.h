// The device cache DRIVERDIR/vellumar.xml: what the program has learnt about USB devices.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <DeviceInfo>
//       <DeviceInfoItem flag="AndroidXml">    <- "AndroidXml", "UnknowCommitXml" or "3"
//           <Pid>4EE7</Pid>
//           <Vid>18D1</Vid>
//           <Device>0123456789ABCDEF</Device> <- serial, or a WLAN phone's address
//           <Model>Nexus 5</Model>            <- empty until the phone session learns it
//       </DeviceInfoItem>
//   </DeviceInfo>
//
// Every operation reads the whole file and, when it changes something, writes it back whole; one
// lock serialises the operations of every object, because reply processors use it from their own
// threads.
#pragma once

#include <QObject>
#include <QString>

class QDomDocument;
class QDomElement;

class XmlOperation : public QObject
{
    Q_OBJECT
public:
    explicit XmlOperation(QObject *parent = nullptr);
    // A cache at another path (tests, tools).
    XmlOperation(const QString &path, QObject *parent);

    QString path() const { return m_path; }

    // Lookups match by flag and device, ignoring the device's case and the ids.
    bool hasDevice(const QString &pid, const QString &vid, const QString &device, const QString &flag);
    QString deviceModel(const QString &pid, const QString &vid, const QString &device, const QString &flag);

    // The changes return false when the file could not be written (also logged); true otherwise,
    // including when there was nothing to change.
    // Adds an entry unless one matches by device; creates the file when missing, and replaces a
    // damaged one (kept beside it as vellumar.xml.damaged).
    bool addDevice(const QString &pid, const QString &vid, const QString &device, const QString &model,
                   const QString &flag);
    // Removes the first entry matching flag, pid, vid and device exactly.
    bool removeDevice(const QString &pid, const QString &vid, const QString &device, const QString &flag);
    // Replaces, in place, the first entry matching oldFlag, pid, vid and device exactly; creates the
    // file with the new entry when missing.
    bool addOrReplaceDevice(const QString &pid, const QString &vid, const QString &device, const QString &model,
                            const QString &oldFlag, const QString &newFlag);
    // Rewrites the first entry matching by device with the given flag and model, keeping its ids and
    // storing the device as passed.
    bool updateDevice(const QString &device, const QString &flag, const QString &model);

private:
    enum class Load { Missing, Damaged, Loaded };
    Load load(QDomDocument &document) const;
    bool write(QDomDocument &document) const;
    bool create(const QString &pid, const QString &vid, const QString &device, const QString &model,
                const QString &flag);
    QDomElement findByDevice(const QDomDocument &document, const QString &device, const QString &flag);
    QDomElement findExactly(const QDomDocument &document, const QString &pid, const QString &vid,
                            const QString &device, const QString &flag) const;

    QString m_path;
    // The values of the entry read last.
    QString m_pid;
    QString m_vid;
    QString m_device;
    QString m_model;
};

// The list of SMS conversations that the message screen shows on its conversation page. Every
// contact value of a row is a list with one entry per recipient.
#pragma once

#include "store/replyrecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

class MessageQueryData
{
public:
    MessageQueryData() = default;
    explicit MessageQueryData(const STUTACONVERSATION &conversation);

    QString address() const { return m_address; }
    void setAddress(const QString &v) { m_address = v; }
    QString date() const { return m_date; }
    void setDate(const QString &v) { m_date = v; }
    QString body() const { return m_body; }
    void setBody(const QString &v) { m_body = v; }
    QString count() const { return m_count; }
    void setCount(const QString &v) { m_count = v; }
    QString threadId() const { return m_threadId; }
    void setThreadId(const QString &v) { m_threadId = v; }
    QStringList contactId() const { return m_contactId; }
    QStringList contactName() const { return m_contactName; }
    void setContactName(const QStringList &v) { m_contactName = v; }
    QStringList contactPinyin() const { return m_contactPinyin; }
    void setContactPinyin(const QStringList &v) { m_contactPinyin = v; }
    QStringList telNumber() const { return m_telNumber; }
    void setTelNumber(const QStringList &v) { m_telNumber = v; }
    QStringList photoUrl() const { return m_photoUrl; }
    void setPhotoUrl(const QStringList &v) { m_photoUrl = v; }
    bool isChecked() const { return m_isChecked; }
    void setIsChecked(bool v) { m_isChecked = v; }

    // The name order's key: the first recipient's spelling, lower-cased.
    QString nameKey() const { return m_contactPinyin.isEmpty() ? QString() : m_contactPinyin.first().toLower(); }

    bool operator==(const MessageQueryData &other) const { return m_threadId == other.m_threadId; }

private:
    QString m_address;
    QString m_date;
    QString m_body;
    QString m_count;
    QString m_threadId;
    QStringList m_contactId{QString()};
    QStringList m_contactName{QString()};
    QStringList m_contactPinyin{QString()};
    QStringList m_telNumber{QString()};
    QStringList m_photoUrl{QString()};
    bool m_isChecked = false;
};

// The functions that take a row index or a thread id throw ExcptionQuery when no row answers to it,
// and leave the model unchanged. A call from QML never lets it escape: see QmlMessageQueryModel.
class MessageQueryModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum ExcptionQuery { BadIndex = 0, NoSuchRow = 1 };

    enum Roles {
        AddressRole = 112,
        DateRole,
        BodyRole,
        CountRole,
        ThreadIdRole,
        ContactIdRole,
        ContactNameRole,
        ContactPinyinRole,
        TelNumberRole,
        PhotoUrlRole,
        IsCheckedRole
    };

    explicit MessageQueryModel(QObject *parent = nullptr);
    ~MessageQueryModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<MessageQueryData> &rows() const { return m_rows; }
    // Photos stored after the rows came (contact id -> photo file, empty for none): each recipient
    // of those contacts changes its photo in place, nothing else changes.
    void setContactPhotos(const QHash<QString, QString> &photos);

public slots:
    void addMsgQueryData(int index, const MessageQueryData &msgQueryData);
    void appendQueryData(const MessageQueryData &msgQueryData);
    void deleteMsgQueryData(const MessageQueryData &msgQueryData);
    void deleteMsgQueryDataByIndex(int index);
    void deleteMsgQueryDataByThreadId(const QString &threadId);
    void clear();
    int searchMsgQueryData(const MessageQueryData &msgQueryData) const;
    int searchMsgQueryDataByThreadId(const QString &id) const;
    bool haveThisMsgQueryData(const MessageQueryData &msgQueryData) const;
    // True when NO row has that thread id.
    bool haveThisMsgQueryDataByThreadId(const QString &id) const;
    bool isItemChecked(int index) const;
    void setMsgQueryModel(const QList<MessageQueryData> &listMsgQueryData);
    void setMsgQuery(int index, const MessageQueryData &msgQueryData);
    void setMsgQueryCheckState(int index, bool isChecked);
    void setMsgQueryCheckStateByThreadId(const QString &id, bool isChecked);
    void setMsgQueryPhotoUrl(int index, const QStringList &photoUrl);
    void setMsgQueryPhotoUrlByThreadId(const QString &id, const QStringList &photoUrl);
    void refreashModel();
    void sortByTime(bool isUp);
    void sortByName(bool isUp);
    void setMsgTotalChecked(bool isCheck);
    void setMsgCheckedByIndex(int index, bool isCheck);
    void setMsgSignalCheckedByIndex(int index, bool isChecked);
    QStringList getAllCheckedId() const;
    QString getFirstLetterByIndex(int index) const;
    int getCount() const;

private:
    bool validRow(int index) const { return index >= 0 && index < m_rows.size(); }
    void requireRow(int index) const;
    int requireThread(const QString &id) const;
    void removeRowAt(int index);

    QList<MessageQueryData> m_rows;
    QHash<int, QByteArray> m_roleNames;
};

// The instance the screens see. A slot that QML calls with an index or thread id that no row has
// changes nothing and is logged; the exception never reaches the QML engine.
class QmlMessageQueryModel final : public MessageQueryModel
{
public:
    using MessageQueryModel::MessageQueryModel;
    int qt_metacall(QMetaObject::Call call, int id, void **args) override;
};

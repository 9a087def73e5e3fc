// The list of single SMS messages (drafts, unread messages) that the message screen shows.
#pragma once

#include "store/replyrecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

class MessageData
{
public:
    MessageData() = default;
    explicit MessageData(const STUSMSQUERY &sms);

    QString sim() const { return m_sim; }
    void setSim(const QString &v) { m_sim = v; }
    QString msgId() const { return m_msgId; }
    void setMsgId(const QString &v) { m_msgId = v; }
    QStringList address() const { return {m_address}; }
    void setAddress(const QString &v) { m_address = v; }
    QString date() const { return m_date; }
    void setDate(const QString &v) { m_date = v; }
    QString read() const { return m_read; }
    void setRead(const QString &v) { m_read = v; }
    QString status() const { return m_status; }
    void setStatus(const QString &v) { m_status = v; }
    QString type() const { return m_type; }
    void setType(const QString &v) { m_type = v; }
    QString body() const { return m_body; }
    void setBody(const QString &v) { m_body = v; }
    QString threadId() const { return m_threadId; }
    void setThreadId(const QString &v) { m_threadId = v; }
    QStringList contactId() const { return {m_contactId}; }
    void setContactId(const QString &v) { m_contactId = v; }
    QStringList contactName() const { return {m_contactName}; }
    void setContactName(const QString &v) { m_contactName = v; }
    QStringList contactPinyin() const { return {m_contactPinyin}; }
    void setContactPinyin(const QString &v) { m_contactPinyin = v; }
    QString count() const { return m_count; }
    void setCount(const QString &v) { m_count = v; }
    QStringList photoUrl() const { return {m_photoUrl}; }
    void setPhotoUrl(const QString &v) { m_photoUrl = v; }
    bool isChecked() const { return m_isChecked; }
    void setIsChecked(bool v) { m_isChecked = v; }

    // The sort key of the name order.
    QString nameKey() const { return m_contactPinyin.toLower(); }

private:
    QString m_sim;
    QString m_msgId;
    QString m_address;
    QString m_date;
    QString m_read;
    QString m_status;
    QString m_type;
    QString m_body;
    QString m_threadId;
    QString m_contactId;
    QString m_contactName;
    QString m_contactPinyin;
    QString m_count;
    QString m_photoUrl;
    bool m_isChecked = false;
};

class MessageDataModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        SimRole = 52,
        MsgIdRole,
        AddressRole,
        DateRole,
        ReadRole,
        StatusRole,
        TypeRole,
        BodyRole,
        ThreadIdRole,
        ContactIdRole,
        ContactNameRole,
        ContactPinyinRole,
        CountRole,
        PhotoUrlRole,
        IsCheckedRole
    };

    explicit MessageDataModel(QObject *parent = nullptr);
    ~MessageDataModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Empties the model (a new phone, reloaded message lists).
    void clear();
    const QList<MessageData> &rows() const { return m_rows; }
    // Photos stored after the rows came (contact id -> photo file, empty for none): the messages of
    // those contacts change their photo in place, nothing else changes.
    void setContactPhotos(const QHash<QString, QString> &photos);

public slots:
    void sortByTime(bool isUp);
    void sortByName(bool isUp);
    int getMsgIndex(const QString &date);
    void refreahModel();
    QString getMessageId(int index) const;
    bool isItemChecked(int index) const;
    void setModel(const QList<MessageData> &lstMsgData);
    void setMsgTotalChecked(bool isCheck);
    void setMsgCheckedByIndex(int index, bool isCheck);
    void setMsgSignalCheckedByIndex(int index, bool isChecked);
    QStringList getAllCheckedId() const;
    QString getFirstLetterByIndex(int index) const;
    int getCount() const;

private:
    bool validRow(int index) const { return index >= 0 && index < m_rows.size(); }
    void sortByNameKey(bool isUp);

    QList<MessageData> m_rows;
    QHash<int, QByteArray> m_roleNames;
};

// The list of single SMS messages (drafts, unread messages) that the message screen shows.
#pragma once

#include "store/smslist.h"

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <QVector>

// The rows are the messages of one message list, read where they are: the model keeps only their
// order and their check marks.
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
    // Shows every message of the list, sorted by name.
    void setModel(const SmsList &messages);

public slots:
    void sortByTime(bool isUp);
    void sortByName(bool isUp);
    int getMsgIndex(const QString &date);
    void refreahModel();
    QString getMessageId(int index) const;
    bool isItemChecked(int index) const;
    void setMsgTotalChecked(bool isCheck);
    void setMsgCheckedByIndex(int index, bool isCheck);
    void setMsgSignalCheckedByIndex(int index, bool isChecked);
    QStringList getAllCheckedId() const;
    QString getFirstLetterByIndex(int index) const;
    int getCount() const;

private:
    bool validRow(int index) const { return index >= 0 && index < m_order.size(); }
    void sortByNameKey(bool isUp);

    SmsList m_messages;
    QVector<int> m_order;       // row -> message of m_messages
    QVector<bool> m_checked;    // by message, so a sort keeps the marks with their messages
    QHash<int, QByteArray> m_roleNames;
};

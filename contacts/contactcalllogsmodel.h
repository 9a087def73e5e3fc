// The list model behind the call-log list of the contact screens: one row per call, newest first
// after every refill. The C++ functions report a bad index or a missing row by throwing
// ExcptionCallog; a call from the screens never throws (see CalllogsListModel).
#pragma once

#include "store/replyrecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class ContactCallogsData
{
public:
    ContactCallogsData() = default;
    explicit ContactCallogsData(const STUTACALLLOG &call);

    QString calllogId() const { return m_calllogId; }
    QString contactId() const { return m_contactId; }
    QString name() const { return m_name; }
    QString isNew() const { return m_isNew; }
    QString duration() const { return m_duration; }
    QString number() const { return m_number; }
    QString date() const { return m_date; }
    QString type() const { return m_type; }
    QString sim() const { return m_sim; }
    QString photoUrl() const { return m_photoUrl; }
    bool isChecked() const { return m_isChecked; }
    QString pinyin() const { return m_pinyin; }

    void setCalllogId(const QString &value) { m_calllogId = value; }
    void setContactId(const QString &value) { m_contactId = value; }
    void setName(const QString &value) { m_name = value; }
    void setIsNew(const QString &value) { m_isNew = value; }
    void setDuration(const QString &value) { m_duration = value; }
    void setNumber(const QString &value) { m_number = value; }
    void setDate(const QString &value) { m_date = value; }
    void setType(const QString &value) { m_type = value; }
    void setSim(const QString &value) { m_sim = value; }
    void setPhotoUrl(const QString &value) { m_photoUrl = value; }
    void setIsChecked(bool value) { m_isChecked = value; }
    void setPinyin(const QString &value) { m_pinyin = value; }

    bool operator==(const ContactCallogsData &other) const { return m_calllogId == other.m_calllogId; }

private:
    QString m_calllogId;
    QString m_contactId;
    QString m_name;
    QString m_isNew;
    QString m_duration;
    QString m_number;
    QString m_date;
    QString m_type;
    QString m_sim;
    QString m_photoUrl;
    bool m_isChecked = false;
    QString m_pinyin;
};

Q_DECLARE_METATYPE(ContactCallogsData)
Q_DECLARE_METATYPE(QList<ContactCallogsData>)

class ContactCalllogsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum ExcptionCallog { BadIndex = 0, NoSuchRow = 1 };
    enum Roles {
        CalllogIdRole = 232,
        ContactIdRole,
        NameRole,
        NewRole,
        DurationRole,
        NumberRole,
        DateRole,
        TypeRole,
        SimRole,
        PhotoUrlRole,
        IsCheckedRole,
        PinyinRole,  // 243
    };

    explicit ContactCalllogsModel(QObject *parent = nullptr);
    ~ContactCalllogsModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ContactCallogsData> &rows() const { return m_rows; }
    // Photos stored after the rows came (contact id -> photo file, empty for none): the calls of
    // those contacts change their photo in place, nothing else changes.
    void setContactPhotos(const QHash<QString, QString> &photos);

public slots:
    void addContactCallogData(int index, ContactCallogsData callogData);
    void appendContactData(ContactCallogsData callogData);
    void deleteContactCallogData(ContactCallogsData callogData);
    void deleteContactCallogDataByIndex(int index);
    void deleteContactCallogDataById(QString id);
    void clear();
    int searchCallogData(ContactCallogsData callogData);
    int searchCallogDataById(QString id);
    bool haveThisCallogData(ContactCallogsData callogData);
    bool haveThisCallogDataById(QString id);
    bool isContactChecked(int index);
    void setCallogsModel(QList<ContactCallogsData> listCallogData);
    void setCallogs(int index, ContactCallogsData callogData);
    void setCallogsCheckState(int index, bool isChecked);
    void setCallogsCheckStateById(QString id, bool isChecked);
    void setCallogsPhotoUrl(int index, QString photoUrl);
    void setCallogsPhotoUrlById(QString id, QString photoUrl);
    void refreashModel();
    void sortByTime(bool isUp);
    void sortByName(bool isUp);
    void setCalllogsTotalChecked(bool isCheck);
    void setCalllogsCheckedByIndex(int index, bool isCheck);
    void setCalllogsSignalCheckedByIndex(int index, bool isChecked);
    QStringList getAllCheckedId();
    QStringList getAllCheckedTelNum();
    int getCount();
    QString getFirstLetterByIndex(int index);

private:
    void checkIndex(int index) const;
    int indexOfIdOrThrow(const QString &id) const;
    void rowChanged(int row);
    // Sorts the rows by the key that key() reads, lower-cased once per row.
    template <class Key>
    void sortRows(Key key, bool ascending);

    QList<ContactCallogsData> m_rows;
    QHash<int, QByteArray> m_roleNames;
};

// The call-log model as the screens get it: a call from QML that would throw (a bad index, an id no
// row has) is reported on the log and changes nothing, instead of ending the program.
class CalllogsListModel final : public ContactCalllogsModel
{
public:
    using ContactCalllogsModel::ContactCalllogsModel;
    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override;
};

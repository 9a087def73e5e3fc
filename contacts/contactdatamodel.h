// The list model behind every contact list of the screens: one row per contact, handed over as whole
// lists, sorted by the spelling of the name with the contacts without a number at the end.
#pragma once

#include "store/replyrecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class ContactData
{
public:
    ContactData();
    ContactData(const QString &contactName, const QString &contactId);
    explicit ContactData(const STUTACONTACTDATA &contact);

    QString contactId() const { return m_contactId; }
    QString contactName() const { return m_contactName; }
    QStringList addresses() const { return m_addresses; }
    QStringList emails() const { return m_emails; }
    QStringList groups() const { return m_groups; }
    QString star() const { return m_star; }
    QStringList location() const { return m_location; }
    bool photo() const { return m_photo; }
    QString photoUrl() const { return m_photoUrl; }
    bool contactVisible() const { return m_contactVisible; }
    QString firstLetter() const { return m_firstLetter; }
    bool isHighLight() const { return m_isHighLight; }
    QString callerLoc() const { return m_callerLoc; }
    bool isChecked() const { return m_isChecked; }

    void setContactName(const QString &value) { m_contactName = value; }
    void setAddresses(const QStringList &value) { m_addresses = value; }
    void setEmails(const QStringList &value) { m_emails = value; }
    void setGroups(const QStringList &value) { m_groups = value; }
    void setStar(const QString &value) { m_star = value; }
    void setLocation(const QStringList &value) { m_location = value; }
    void setPhoto(bool value) { m_photo = value; }
    void setPhotoUrl(const QString &value) { m_photoUrl = value; }
    void setContactVisible(bool value) { m_contactVisible = value; }
    void setFirstLetter(const QString &value) { m_firstLetter = value; }
    void setIsHighLight(bool value) { m_isHighLight = value; }
    void setCallerLoc(const QString &value) { m_callerLoc = value; }
    void setIsChecked(bool value) { m_isChecked = value; }

    // Whether every field the list shows is the same.
    bool sameAs(const ContactData &other) const;

    bool operator==(const ContactData &other) const
    {
        return m_contactId == other.m_contactId && m_contactName == other.m_contactName;
    }

private:
    QString m_contactId;
    QString m_contactName;
    QStringList m_addresses;
    QStringList m_emails;
    QStringList m_groups;
    QString m_star;
    QStringList m_location;
    bool m_photo = false;
    QString m_photoUrl;
    bool m_contactVisible = true;  // every row is shown until a filter says otherwise
    QString m_firstLetter;
    bool m_isHighLight = false;
    QString m_callerLoc;
    bool m_isChecked = false;
};

Q_DECLARE_METATYPE(ContactData)
Q_DECLARE_METATYPE(QList<ContactData>)

class ContactDataModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        ContactIdRole = 33,
        ContactNameRole,
        AddressesRole,
        EmailsRole,
        GroupsRole,
        StarRole,
        LocationRole,
        PhotoRole,
        PhotoUrlRole,
        FirstLetterRole,
        ContactVisibleRole,
        IsHighLightRole,
        CallerLocRole,
        IsCheckedRole,
        IsUpRole,  // 47
    };

    explicit ContactDataModel(QObject *parent = nullptr);
    ~ContactDataModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The rows as they stand, in display order.
    const QList<ContactData> &rows() const { return m_rows; }
    // Photos stored after the rows came (contact id -> photo file, empty for none): the rows of
    // those contacts change their photo in place, nothing else changes; photosChanged() follows
    // when any did.
    void setContactPhotos(const QHash<QString, QString> &photos);

signals:
    void photosChanged();
    // A refill brought the rows the list already shows: nothing was reset.
    void rowsUnchanged();

public slots:
    void addContactData(ContactData contactData);
    void removeContactData(QString contactDataId);
    void clear();
    int searchContactData(ContactData contactData);
    QString getContactId(int index);
    bool getContactPhoto(int index);
    int getIndexByFistLetter(QString firstLetter);
    int getContactIndex(QString contactName);
    QString getContactStar(int index);
    // The photo file of the contact's row: "" for none, undefined when no row is the contact's.
    QVariant getContactPhotoUrlById(QString contactId);
    int getContactIndexById(QString contactId);
    bool isContactChecked(int index);
    void setContactPhoto(int index, bool isPhoto);
    void setContactPhotoUrl(int index, QString photoUrl);
    void setContactStar(int index, QString star);
    void setContactStarByContactId(QString contactId, QString star);
    void setContactTotalChecked(bool isCheck);
    void setContactCheckedByIndex(int index, bool isCheck);
    void setContactSignalCheckedByIndex(int index, bool isChecked);
    void setContactHighLight(int index, bool isTrue);
    void setCallerLoc(int index, QString callerLoc);
    void setVisibleByTarget(QString targetName, QString targetValue, bool isUpSort);
    void setModel(QList<ContactData> contactDataList);
    void mySort(bool isUp);
    void myFilter(QString letter, bool visible);
    int getCount();
    void refreahModel();
    void updateContactStar(ContactData contactData);
    QStringList getAllCheckedContactId();
    QStringList getAllCheckedTelNumber();
    QString getFirstLetterByIndex(int index);

private:
    bool inRange(int index) const { return index >= 0 && index < m_rows.size(); }
    void rowChanged(int row);

    bool m_isUp = true;
    QList<ContactData> m_rows;
    QHash<int, QByteArray> m_roleNames;
};

// The records the reply parsers fill and the rest of the program shares: apps, contacts, groups,
// messages, call logs, pictures, songs and the rows of the phone's mirrored tables. Plain value
// types built from implicitly shared Qt strings and lists: cheap to copy, safe to pass between
// threads by value. A default-constructed record has every text and list empty, every flag false
// and every number 0. Pure: QtCore only.
#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>

// One app installed on the phone, as the app lists, the search and the market pages use it.
struct STUAPPDETAILSINFO
{
    QString packageName;
    QString appName;
    QString versionName;
    QString versionCode;
    QString appSize;
    QString appPath;       // the package file on the phone
    QString time;          // installation time
    QString firstLetter;   // pinyin of appName, for sorting and search
    bool canVisiable = false;
    bool canUpdate = false; // the market offers an update
    QString updateUrl;
    double appStars = 0;    // the market's rating
    QString iconUrl;
    QString appId;          // the market's id of the app
    bool isSDCard = false;
    bool canMove = false;   // can move between phone memory and SD card
    int moveStates = 0;     // state of a running move
};

// One contact group.
struct STUTAGROUP
{
    QString id;
    QString title;
};

// One phone contact as the agent describes it.
struct STUTACONTACTDATA
{
    QString id;
    QString name;
    QStringList addresses; // phone numbers
    QStringList location;  // postal addresses
    QStringList emails;
    QStringList groups;    // ids of the groups the contact belongs to
    QString star;          // "1" for a favourite
    QString photo;         // the agent's photo value
    QString source;        // the agent's source value
    QString firstLetter;   // pinyin of name, derived by the parse
    QString photoUrl;      // the contact's photo file on the PC
};

// One SMS message as the program shows it.
struct STUSMSQUERY
{
    QString sim;          // "-1" when not given
    QString id;
    QString address;      // the other party's number, as the phone stores it
    QString date;         // milliseconds since 1970 UTC
    QString read;         // "0" means unread
    QString status;
    QString type;         // the phone's message box; "3" means draft
    QString body;
    QString threadId;
    QString contactId;    // the contact who has the number; empty when none
    QString contactName;  // that contact's name; the number when no contact has it
    QString pinyin;       // pinyin of contactName
    QString photoFile;    // the contact's photo file; empty when none
};

// One SMS conversation; the five lists are parallel, entry i belongs to recipient i.
struct STUTACONVERSATION
{
    QString text;
    QString date;         // of the latest message
    QString body;         // of the latest message
    QString count;        // messages in the conversation
    QString threadId;
    QStringList contactIds;
    QStringList contactNames;
    QStringList namePinyins;
    QStringList numbers;
    QStringList photoFiles;
};

// One SMS row as the local database stores it.
struct STUTASMSROW
{
    QString id;
    QString thread_id;
    QString address;
    QString date;
    QString read;
    QString status;
    QString type;
    QString body;
    QString sim;          // "-1" when the reply has none
    QString recipient_ids;
};

// One entry of a contact's numbers, e-mails, postal addresses, messaging handles or organisations.
struct STUTACONTACTITEM
{
    QString contactId;
    QString type;   // "type"
    QString label;  // "label"
    QString value;  // "value"
};

// One group membership of a contact.
struct STUTAGROUPITEM
{
    QString contactId;
    QString groupId;  // "group"
    QString title;    // filled from the database only
};

// One contact in full.
struct STUTACONTACTDETAIL
{
    QString id;
    QString name;
    QString star;
    QString fullSpelling;  // pinyin of name
    QString photoUrl;      // from the local database only
    QString notes;
    QList<STUTACONTACTITEM> emails;        // "emails"
    QList<STUTACONTACTITEM> addresses;     // "addresses" (phone numbers)
    QList<STUTACONTACTITEM> locations;     // "locations"
    QList<STUTAGROUPITEM> groups;          // "groups"
    QList<STUTACONTACTITEM> organizations; // "organizations"
    QList<STUTACONTACTITEM> ims;           // "IMs"
};

// One contact label; id is its 1-based position in the reply array.
struct STUTALABEL
{
    QString id;
    QString label;
};

// One call-log entry.
struct STUTACALLLOG
{
    QString id;
    QString contactId;  // the contact whose number matched; empty when none
    QString name;       // the contact's name, else the number
    QString newFlag;
    QString duration;
    QString number;
    QString date;       // milliseconds since 1970
    QString type;       // "1" incoming, "2" outgoing, "3" missed
    QString sim;
    QString pinyin;     // of name
    QString photoFile;
};

// One picture of the phone.
struct STUTAIMAGE
{
    QString id;
    QString displayName;
    QString title;
    QString size;
    QString dateModified;
    QString thumbnailPath;  // the phone's own thumbnail
    QString path;           // full path on the phone
    QString folder;         // path without displayName
};

// One song of the phone.
struct STUTASONGITEM
{
    QString id;
    QString displayName;
    QString title;
    QString duration;
    QString artist;
    QString album;
    QString size;
    QString dateModified;
    QString path;           // full path on the phone
    bool isRingtone = false;
    bool isNotification = false;
    bool isAlarm = false;
    QString bitrate;
    QString displayNameToPinyin;
    QString artistToPinyin;
    bool canPlay = false;   // the player takes this file type
};

// One video of the phone.
struct STUTAVIDEO
{
    QString id;
    QString displayName;
    QString title;
    QString duration;
    QString size;
    QString dateModified;
    QString path;
};

// One media folder of the phone.
struct STUTAMEDIAPATH
{
    QString path;
    QString name;
    QString size;
};

// Rows of the phone's mirrored tables, fields in the order of the agent's reply keys.

// "_id", "message_count", "date", "recipient_ids", "snippet", "read"
struct STUTATHREADROW
{
    QString id;
    QString messageCount;
    QString date;
    QString recipientIds;
    QString snippet;
    QString read;
};

// "contact_id", "starred", "account_name", "account_type", "sourceid"
struct STUTARAWCONTACT
{
    QString contactId;
    QString starred;
    QString accountName;
    QString accountType;
    QString sourceId;
};

// "_id", "account_name", "account_type", "sourceid", "title"
struct STUTAGROUPROW
{
    QString id;
    QString accountName;
    QString accountType;
    QString sourceId;
    QString title;
};

// "_id", "mimetype", "raw_contact_id", "data1" .. "data11"
struct STUTADATA
{
    QString id;
    QString mimetype;
    QString rawContactId;
    QString data1;
    QString data2;
    QString data3;
    QString data4;
    QString data5;
    QString data6;
    QString data7;
    QString data8;
    QString data9;
    QString data10;
    QString data11;
};

// "_id", "value"
struct STUTACONSTTYPE
{
    QString id;
    QString value;
};

// "_id", "address"
struct STUTACANONICALADDRESS
{
    QString id;
    QString address;
};

// "_id", "number", "type", "date", "duration", "name", "numbertype", "new", "sim". Not the column
// order of the calls table: the writer maps each field to its column.
struct STUTACALL
{
    QString id;
    QString number;
    QString type;
    QString date;
    QString duration;
    QString name;
    QString numberType;
    QString newFlag;
    QString sim;          // "-1" when the value is empty
};

// One conversation partner.
struct STUTARECIPIENT
{
    QString contactId;    // empty when no contact matched
    QString name;         // the contact's name, else the number
    QString pinyin;
    QString number;
    QString photoFile;
};

// One conversation of the local database, latest message first.
struct STUTATHREAD
{
    QString address;      // always empty
    QString date;         // of the latest message
    QString body;         // of the latest message
    QString count;        // messages in the conversation
    QString threadId;
    QStringList recipientIds;
    QList<STUTARECIPIENT> recipients;
};

Q_DECLARE_METATYPE(STUAPPDETAILSINFO)
Q_DECLARE_METATYPE(STUTAGROUP)
Q_DECLARE_METATYPE(STUTACONTACTDATA)
Q_DECLARE_METATYPE(STUSMSQUERY)
Q_DECLARE_METATYPE(STUTACONVERSATION)
Q_DECLARE_METATYPE(STUTASMSROW)
Q_DECLARE_METATYPE(STUTACONTACTDETAIL)
Q_DECLARE_METATYPE(STUTACALLLOG)
Q_DECLARE_METATYPE(STUTAIMAGE)
Q_DECLARE_METATYPE(STUTASONGITEM)
Q_DECLARE_METATYPE(STUTATHREAD)

// Registers the records that travel in queued signals (also as QList and QMap by text key).
void registerReplyMetaTypes();

// One number of a contact, as the contact pickers list it.
struct STUTACONTACTLIST
{
    QString contactId;
    QString name;
    QString number;
    QString pinyin;     // of name
    QString photoUrl;   // the contact's photo file on the PC
    QString selected;   // "1" checked, "0" not
};

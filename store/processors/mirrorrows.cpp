/*
 * Turns the text of a table pull into typed rows by means of small tables that pair a JSON key
 * with a record member. Each reader hands its table and its key member to readRows, which lets
 * readElementList walk the array and fills one record per element; calls and messages then get a
 * default SIM value. The rows alone do not tell whether the reply was whole, so a caller that
 * replaces stored data with them must look at complete first.
 */
#include "store/processors/mirrorrows.h"

#include "agent/reply/replyforms.h"

namespace {

// One pairing of a JSON key with the record's text member that receives its value. The pointer to
// member lets one loop fill records of different types.
template <class Record>
struct Field
{
    const char *key;
    QString Record::*member;
};

// Each member of an element goes to the field of its name; a repeated name keeps the last value,
// as the agent's own reader would.
template <class Record, size_t N>
QList<Record> readRows(const QString &reply, const char *idKey, const Field<Record> (&fields)[N], bool *complete)
{
    // The record starts with every text empty, so a key missing from the element leaves its field
    // empty. The lambda refers to the table by reference, which holds because the readers' tables
    // are static.
    return readElementList<Record>(reply, idKey, [&fields](const JsonValue &element) {
        Record record;
        element.forEachMember([&](const JsonMember &member) {
            // A plain search through the table, which has at most 14 entries. The keys within a
            // table are distinct, so the first match ends the search, and a member that matches
            // none is passed over.
            for (const Field<Record> &field : fields) {
                if (member.nameIs(field.key)) {
                    // A plain assignment, so members are applied in the order of the text:
                    // {"_id":5,"address":"a","address":"b"} gives the address "b".
                    record.*(field.member) = member.valueOf().text();
                    break;
                }
            }
        });
        return record;
    }, complete);
}

// Gives "-1" to rows without a SIM value. A missing member and an empty string both arrive here as
// empty text and are treated alike; a JSON null arrives as the text "null" and is kept.
template <class Record>
void defaultSim(QList<Record> &rows)
{
    for (Record &row : rows) {
        if (row.sim.isEmpty())
            row.sim = QStringLiteral("-1");
    }
}

} // namespace

QList<STUTARAWCONTACT> readRawContactRows(const QString &reply, bool *complete)
{
    // Built once and shared by all calls. readRows deduces the length from the array, so a new
    // column needs only a new entry here and a member in the record.
    static const Field<STUTARAWCONTACT> fields[] = {
        {"contact_id", &STUTARAWCONTACT::contactId},     {"starred", &STUTARAWCONTACT::starred},
        {"account_name", &STUTARAWCONTACT::accountName}, {"account_type", &STUTARAWCONTACT::accountType},
        {"sourceid", &STUTARAWCONTACT::sourceId},
    };
    return readRows(reply, "contact_id", fields, complete);
}

QList<STUTADATA> readDataRows(const QString &reply, bool *complete)
{
    // The meaning of data1 to data11 depends on the row's mimetype, as in Android's contacts data
    // table, so they are carried over without interpretation.
    static const Field<STUTADATA> fields[] = {
        {"_id", &STUTADATA::id},         {"mimetype", &STUTADATA::mimetype}, {"raw_contact_id", &STUTADATA::rawContactId},
        {"data1", &STUTADATA::data1},    {"data2", &STUTADATA::data2},       {"data3", &STUTADATA::data3},
        {"data4", &STUTADATA::data4},    {"data5", &STUTADATA::data5},       {"data6", &STUTADATA::data6},
        {"data7", &STUTADATA::data7},    {"data8", &STUTADATA::data8},       {"data9", &STUTADATA::data9},
        {"data10", &STUTADATA::data10},  {"data11", &STUTADATA::data11},
    };
    return readRows(reply, "_id", fields, complete);
}

QList<STUTACALL> readCallRows(const QString &reply, bool *complete)
{
    // The key "new" goes to newFlag because new is a reserved word in C++.
    static const Field<STUTACALL> fields[] = {
        {"_id", &STUTACALL::id},           {"number", &STUTACALL::number},         {"type", &STUTACALL::type},
        {"date", &STUTACALL::date},        {"duration", &STUTACALL::duration},     {"name", &STUTACALL::name},
        {"numbertype", &STUTACALL::numberType}, {"new", &STUTACALL::newFlag},      {"sim", &STUTACALL::sim},
    };
    QList<STUTACALL> rows = readRows(reply, "_id", fields, complete);
    // Done after the whole list is read, since only then is it certain that an element had no
    // "sim" member at all.
    defaultSim(rows);
    return rows;
}

QList<STUTAGROUPROW> readGroupRows(const QString &reply, bool *complete)
{
    static const Field<STUTAGROUPROW> fields[] = {
        {"_id", &STUTAGROUPROW::id},             {"account_name", &STUTAGROUPROW::accountName},
        {"account_type", &STUTAGROUPROW::accountType}, {"sourceid", &STUTAGROUPROW::sourceId},
        {"title", &STUTAGROUPROW::title},
    };
    return readRows(reply, "_id", fields, complete);
}

QList<STUTATHREADROW> readThreadRows(const QString &reply, bool *complete)
{
    // Counts and dates stay text here like everything else; nothing is checked for being a number.
    static const Field<STUTATHREADROW> fields[] = {
        {"_id", &STUTATHREADROW::id},                    {"message_count", &STUTATHREADROW::messageCount},
        {"date", &STUTATHREADROW::date},                 {"recipient_ids", &STUTATHREADROW::recipientIds},
        {"snippet", &STUTATHREADROW::snippet},           {"read", &STUTATHREADROW::read},
    };
    return readRows(reply, "_id", fields, complete);
}

QList<STUTASMSROW> readSmsRows(const QString &reply, bool *complete)
{
    // The record's recipient_ids has no entry because the reply does not carry it, so it stays
    // empty in the rows returned here.
    static const Field<STUTASMSROW> fields[] = {
        {"_id", &STUTASMSROW::id},       {"thread_id", &STUTASMSROW::thread_id}, {"address", &STUTASMSROW::address},
        {"date", &STUTASMSROW::date},    {"read", &STUTASMSROW::read},           {"status", &STUTASMSROW::status},
        {"type", &STUTASMSROW::type},    {"body", &STUTASMSROW::body},           {"sim", &STUTASMSROW::sim},
    };
    QList<STUTASMSROW> rows = readRows(reply, "_id", fields, complete);
    defaultSim(rows);
    return rows;
}

QList<STUTACANONICALADDRESS> readCanonicalAddressRows(const QString &reply, bool *complete)
{
    // These ids are what Android's recipient_ids of a thread refer to, so they must be kept
    // exactly as sent.
    static const Field<STUTACANONICALADDRESS> fields[] = {
        {"_id", &STUTACANONICALADDRESS::id}, {"address", &STUTACANONICALADDRESS::address},
    };
    return readRows(reply, "_id", fields, complete);
}

QList<STUTACONSTTYPE> readConstantRows(const QString &reply, bool *complete)
{
    static const Field<STUTACONSTTYPE> fields[] = {
        {"_id", &STUTACONSTTYPE::id}, {"value", &STUTACONSTTYPE::value},
    };
    return readRows(reply, "_id", fields, complete);
}

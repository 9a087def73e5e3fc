/*
 * Turns the JSON text of a table pull into rows of the local SQLite database. For each part,
 * addPart unescapes and parses the bytes in place; RowReader fills one slot per column from the
 * parser's events, and storeRow writes each finished row to a scratch database. finish() then
 * replaces the mirror's table with the scratch rows in one transaction. Private carries the
 * scratch file, the statement and the failure mark from part to part. Parts come first, then one
 * finish(); the first failure is final, removes the scratch file and leaves the table as it was.
 */
#include "processors/mirrortablestream.h"

#include "agent/reply/jsonreader.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "store/contactviews.h"
#include "store/dbstatement.h"
#include "store/mirrorconnection.h"
#include "store/sqliteadmin.h"

#include <QFile>

#include <rapidjson/reader.h>
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

// How a value is bound: Text as text, Int as a number, and Sim like Int except that an empty or
// absent value is stored as -1.
enum class Kind { Text, Int, Sim };

// The key is the member's name in the reply, which may differ from the database column. Its length
// is kept so that columnOf can rule out most keys without comparing bytes.
struct Column
{
    Column(const char *k, Kind c) : key(k), length(std::strlen(k)), kind(c) {}
    const char *key;
    size_t length;
    Kind kind;
};

// A table and its statement; the first column is the row's key.
struct TableSpec
{
    const char *name;
    const char *insertSql;
    const char *clearSql;
    std::vector<Column> columns;   // in the statement's parameter order
};

// The list is indexed by the enumerator's value, so its entries must stand in the order of
// MirrorTable. Values reach the statement by position, not by name: the member "starred" fills the
// column star, and "value" fills type in consttypes. The list is built once and lives as long as
// the program, so a reference to an entry can be kept.
const TableSpec &specOf(MirrorTable table)
{
    static const TableSpec specs[] = {
        {"contact_star", "insert into contact_star(contact_id,star,account_name,account_type,sourceid) values(?,?,?,?,?)",
         "delete from contact_star",
         {{"contact_id", Kind::Int}, {"starred", Kind::Int}, {"account_name", Kind::Text},
          {"account_type", Kind::Text}, {"sourceid", Kind::Text}}},
        {"data",
         "insert into data(_id,mimetype,raw_contact_id,data1,data2,data3,data4,data5,data6,data7,data8,data9,data10,"
         "data11) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
         "delete from data",
         {{"_id", Kind::Int}, {"mimetype", Kind::Text}, {"raw_contact_id", Kind::Int}, {"data1", Kind::Text},
          {"data2", Kind::Text}, {"data3", Kind::Text}, {"data4", Kind::Text}, {"data5", Kind::Text},
          {"data6", Kind::Text}, {"data7", Kind::Text}, {"data8", Kind::Text}, {"data9", Kind::Text},
          {"data10", Kind::Text}, {"data11", Kind::Text}}},
        {"calls", "insert into calls(_id,number,date,duration,type,new,name,numbertype,sim) values(?,?,?,?,?,?,?,?,?)",
         "delete from calls",
         {{"_id", Kind::Int}, {"number", Kind::Text}, {"date", Kind::Text}, {"duration", Kind::Int},
          {"type", Kind::Int}, {"new", Kind::Int}, {"name", Kind::Text}, {"numbertype", Kind::Int},
          {"sim", Kind::Sim}}},
        {"groups", "insert into groups(_id,account_name,account_type,sourceid,title) values(?,?,?,?,?)",
         "delete from groups",
         {{"_id", Kind::Int}, {"account_name", Kind::Text}, {"account_type", Kind::Text}, {"sourceid", Kind::Text},
          {"title", Kind::Text}}},
        {"threads", "insert into threads(_id,date,message_count,recipient_ids,snippet,read) values(?,?,?,?,?,?)",
         "delete from threads",
         {{"_id", Kind::Int}, {"date", Kind::Text}, {"message_count", Kind::Int}, {"recipient_ids", Kind::Text},
          {"snippet", Kind::Text}, {"read", Kind::Int}}},
        {"sms", "insert into sms(_id,thread_id,address,date,read,status,type,body,sim) values(?,?,?,?,?,?,?,?,?)",
         "delete from sms",
         {{"_id", Kind::Int}, {"thread_id", Kind::Int}, {"address", Kind::Text}, {"date", Kind::Text},
          {"read", Kind::Int}, {"status", Kind::Int}, {"type", Kind::Int}, {"body", Kind::Text},
          {"sim", Kind::Sim}}},
        {"canonical_addresses", "insert into canonical_addresses(_id,address) values(?,?)",
         "delete from canonical_addresses", {{"_id", Kind::Int}, {"address", Kind::Text}}},
        {"consttypes", "insert into consttypes(_id,type) values(?,?)", "delete from consttypes",
         {{"_id", Kind::Int}, {"value", Kind::Text}}},
    };
    return specs[int(table)];
}

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF): what the text
// reader would keep byte for byte.
bool isWellFormedUtf8(const unsigned char *s, size_t n)
{
    size_t i = 0;
    while (i < n) {
        // Eight ASCII bytes at a time.
        if (i + 8 <= n) {
            // Copied out because s + i need not be aligned for a 64-bit read. The mask tests the
            // top bit of each byte, so byte order does not matter.
            quint64 block;
            std::memcpy(&block, s + i, 8);
            if (!(block & 0x8080808080808080ULL)) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        // The smallest code point that needs this many bytes. Anything lower is an overlong form:
        // C0 AF decodes to 0x2F, below 0x80, and is refused.
        unsigned min = 0;
        unsigned code = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, code = c & 0x07;
        } else {
            // A continuation byte without a lead byte, or a lead byte from F8 up.
            return false;
        }
        // The sequence would run past the end: E2 82 at the end of the text announces two more
        // bytes, but only one is there.
        if (i + size_t(extra) >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = s[i + size_t(k)];
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The surrogate test catches forms such as ED A0 80, which decodes to 0xD800.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += size_t(extra) + 1;
    }
    return true;
}

// int64FromText for bytes: the plain decimal forms directly, anything else through the text form.
qint64 intOfText(const char *text, size_t length, bool *ok)
{
    // i is both the index of the first digit and the sign flag: 1 after a minus, else 0.
    size_t i = text && length > 0 && text[0] == '-' ? 1 : 0;
    // 18 digits always fit into a qint64, so the loop needs no overflow check. "-42" gives i = 1,
    // value 4 and then 42, and returns -42. Empty text, a lone minus and longer numbers take the
    // text form at the end.
    if (length > i && length - i <= 18) {
        qint64 value = 0;
        size_t k = i;
        for (; k < length && text[k] >= '0' && text[k] <= '9'; ++k)
            value = value * 10 + (text[k] - '0');
        if (k == length) {
            *ok = true;
            return i ? -value : value;
        }
    }
    return int64FromText(QString::fromUtf8(text, int(length)), ok);
}

// "#@" -> "$" and "#&" -> "#" in place, left to right; the new length.
size_t unescapeInPlace(char *bytes, size_t length)
{
    // Text without a "#" needs no change and is not walked byte by byte.
    char *hash = static_cast<char *>(std::memchr(bytes, '#', length));
    if (!hash)
        return length;
    char *write = hash;
    const char *read = hash;
    const char *end = bytes + length;
    // Two bytes become one, so write never overtakes read. "a#@b##&" becomes "a$b##", 7 bytes down
    // to 5. What was written is not read again: "#&@" gives "#@", not "$", which two separate
    // replacements could get wrong.
    while (read < end) {
        if (*read == '#' && read + 1 < end && (read[1] == '@' || read[1] == '&')) {
            *write++ = read[1] == '@' ? '$' : '#';
            read += 2;
        } else {
            *write++ = *read++;
        }
    }
    return size_t(write - bytes);
}

const char doneMarker[] = "{\"state\":\"done\"}$";

} // namespace

// For an unknown code *table keeps its old value, so callers must look at the return value first.
bool mirrorTableOfCode(int code, MirrorTable *table)
{
    using namespace CommandCode;
    switch (code) {
    case TRADE_PHONE_ANDROID_GET_RAW_CONTACTS: *table = MirrorTable::RawContacts; return true;
    case TRADE_PHONE_ANDROID_GET_DATA: *table = MirrorTable::Data; return true;
    case TRADE_PHONE_ANDROID_GET_CALLS: *table = MirrorTable::Calls; return true;
    case TRADE_PHONE_ANDROID_GET_GROUPS: *table = MirrorTable::Groups; return true;
    case TRADE_PHONE_ANDROID_GET_THREADS: *table = MirrorTable::Threads; return true;
    case TRADE_PHONE_ANDROID_GET_SMS: *table = MirrorTable::Sms; return true;
    case TRADE_PHONE_ANDROID_GET_CANONICAL_ADDRESSES: *table = MirrorTable::CanonicalAddresses; return true;
    case TRADE_PHONE_ANDROID_GET_CONSTANT: *table = MirrorTable::Constants; return true;
    default: return false;
    }
}

// The state of one pull, kept over all its parts.
struct MirrorTableStream::Private
{
    // Missing is a member the row did not have and reads as empty text. String and Number still
    // point at raw text that resolve() has to check; Fixed is ready to bind, and Owned has its
    // text in the slot's own string.
    enum class Value : unsigned char { Missing, String, Number, Fixed, Owned };
    // text does not own its bytes: it points into the part's buffer, at a literal or into owned. A
    // copied slot could therefore point into the string of the slot it came from, so slots are
    // filled in place.
    struct Slot
    {
        Value kind = Value::Missing;
        const char *text = "";
        size_t length = 0;
        std::string owned;
    };

    MirrorTable table;
    // Must stay declared before fields: members are initialised in the order of declaration, and
    // fields takes its size from spec.
    const TableSpec &spec;
    QString path;
    QString stagingPath;             // the pull's own file beside the mirror while rows arrive
    sqlite3 *staging = nullptr;
    sqlite3_stmt *insert = nullptr;  // on the staging file
    bool failed = false;
    // Counts the rows that have a key, even those skipped because the key is no number. finish()
    // uses it to decide about the contact views.
    int rowsRead = 0;
    std::vector<Slot> fields;

    Private(MirrorTable t, const QString &p) : table(t), spec(specOf(t)), path(p), fields(spec.columns.size()) {}

    // A key the table does not have gives -1, and its value is then ignored.
    int columnOf(const char *key, size_t length) const
    {
        for (size_t i = 0; i < spec.columns.size(); ++i) {
            const Column &c = spec.columns[i];
            if (c.length == length && std::memcmp(c.key, key, length) == 0)
                return int(i);
        }
        return -1;
    }

    // The order matters: SQLite will not close a connection that still has an open statement, and
    // the file is removed once nothing here holds it open. Each handle is cleared afterwards, so a
    // second call does nothing.
    void release()
    {
        if (insert) {
            sqlite3_finalize(insert);
            insert = nullptr;
        }
        if (staging) {
            sqlite3_close(staging);
            staging = nullptr;
        }
        if (!stagingPath.isEmpty()) {
            QFile::remove(stagingPath);
            stagingPath.clear();
        }
    }

    // Returns false so that callers can end with "return fail(...)". Only the first reason is
    // traced; later ones would be mere consequences of it.
    bool fail(const char *why)
    {
        if (!failed) {
            AppTrace(1, __FILE__, __LINE__, 0,
                     QStringLiteral("pull of %1 not stored (%2), table kept").arg(QLatin1String(spec.name), QLatin1String(why)));
        }
        failed = true;
        release();
        return false;
    }

    // The rows go into a file of the pull's own, beside the mirror and outside the database gate,
    // so a pull that streams for long keeps no other table from being written; the gate is taken
    // only for the swap at the end (swapIn).
    bool begin()
    {
        // Called for each part; only the first call opens the file.
        if (staging)
            return true;
        // The serial number keeps two pulls of the same table apart within one run: for "phone.db"
        // the first messages pull writes to "phone.db.sms.0.pull".
        static std::atomic<unsigned> serial{0};
        stagingPath = QStringLiteral("%1.%2.%3.pull").arg(path, QLatin1String(spec.name)).arg(serial++);
        QFile::remove(stagingPath);   // left by a run that ended mid-pull
        // NOMUTEX leaves out SQLite's own locking of the connection, so one stream must not be
        // used by two threads at once.
        if (sqlite3_open_v2(QFile::encodeName(stagingPath).constData(), &staging,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            return fail("no scratch file");
        // The file holds contacts and messages, so only its owner gets access.
        QFile::setPermissions(stagingPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // A scratch file: nothing of it has to survive a crash.
        const std::string create = "pragma journal_mode=off;pragma synchronous=off;pragma locking_mode=exclusive;"
                                   "create table " + std::string(spec.name) + "(" + columnList() + ");begin";
        // The trailing "begin" opens one transaction for all rows, which swapIn commits; otherwise
        // each insert would be a transaction of its own. The table has to exist before the insert
        // can be prepared. Its columns have no type, so values stay as they were bound until the
        // copy into the mirror.
        if (sqlite3_exec(staging, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK
            || sqlite3_prepare_v2(staging, spec.insertSql, -1, &insert, nullptr) != SQLITE_OK)
            return fail("cannot write the scratch file");
        return true;
    }

    // "_id,number,date": the columns of the insert statement.
    std::string columnList() const
    {
        // Takes the first pair of parentheses, the one before "values". A new insert statement has
        // to keep that form, as the scratch table and the copy are both built from this list.
        const char *open = std::strchr(spec.insertSql, '(');
        return std::string(open + 1, std::strchr(open, ')'));
    }

    // Replaces the mirror's table with the rows of the scratch file, in one transaction.
    bool swapIn(const std::function<bool()> &keepWaiting)
    {
        // The scratch connection holds its file in exclusive locking mode, so it must be committed
        // and closed before another connection can read the file through "attach".
        sqlite3_finalize(insert);
        insert = nullptr;
        if (sqlite3_exec(staging, "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail("cannot write the scratch file");
        sqlite3_close(staging);
        staging = nullptr;

        // An empty function picks the constructor without one; calling an empty std::function
        // would throw.
        std::unique_ptr<DbConnection> db(keepWaiting ? new DbConnection(path, DbModeWrite, keepWaiting)
                                                     : new DbConnection(path, DbModeWrite));
        if (!db->isOpen())
            return fail("no database");
        tuneMirrorWriter(*db);
        {
            // The path is bound as a parameter, so quotes in it do no harm. The block ends the
            // statement before the transaction starts.
            DbStatement attach(db->handle(), "attach database ? as pull");
            if (!attach.isValid() || !attach.bindText(1, stagingPath) || !attach.run())
                return fail("cannot read the scratch file");
        }
        const std::string columns = columnList();
        // Naming the columns on both sides keeps the copy independent of the column order in the
        // mirror's table.
        const std::string copy = "insert into main." + std::string(spec.name) + "(" + columns + ") select " + columns
                                 + " from pull." + spec.name;
        // "begin immediate" asks for the write lock before anything is deleted. Clearing and
        // copying commit together, so a reader sees the old rows or the new ones, never an empty
        // table in between. The unqualified name in clearSql means the main database, which SQLite
        // searches before attached ones.
        const bool stored = db->exec("begin immediate") && db->exec(spec.clearSql) && db->exec(copy.c_str())
                            && db->exec("commit");
        if (!stored)
            return fail("cannot write");   // closing the connection rolls the transaction back
        db->exec("detach database pull");
        // The connection is closed before release() removes the scratch file it had attached.
        db.reset();
        release();
        return true;
    }

    // The slot's value in the text form the columns are bound from.
    void resolve(Slot &slot)
    {
        switch (slot.kind) {
        case Value::String:
            // Well-formed text stays in the part's buffer without a copy. Only damaged text is
            // converted, and the slot then points at its own string.
            if (!isWellFormedUtf8(reinterpret_cast<const unsigned char *>(slot.text), slot.length)) {
                slot.owned = QString::fromUtf8(slot.text, int(slot.length)).toUtf8().toStdString();
                slot.text = slot.owned.data();
                slot.length = slot.owned.size();
            }
            break;
        case Value::Number: {
            // Plain integers of up to 15 digits print as they are written (but "-0" as "0").
            const size_t sign = slot.length > 0 && slot.text[0] == '-' ? 1 : 0;
            size_t digits = sign;
            while (digits < slot.length && slot.text[digits] >= '0' && slot.text[digits] <= '9')
                ++digits;
            // "15" stays as it is, while "1.50", "1e3" or a number of 16 digits goes through the
            // conversion below.
            const bool plain = digits == slot.length && slot.length > sign && slot.length - sign <= 15
                && (slot.text[sign] != '0' || slot.length - sign == 1);
            if (plain && !(sign && slot.text[1] == '0'))
                break;
            slot.owned = scriptNumberText(jsonNumberFromText(slot.text, slot.length)).toStdString();
            slot.text = slot.owned.data();
            slot.length = slot.owned.size();
            break;
        }
        default:
            break;
        }
        // Marks the work as done, so resolving the slot again changes nothing.
        slot.kind = Value::Fixed;
    }

    bool storeRow()
    {
        // Runs at a row's closing brace. Returning true without an insert passes over the row and
        // lets the reader go on; false stops the whole pull.
        Slot &key = fields[0];
        resolve(key);
        if (key.length == 0)
            return true;   // a row without its key is no row
        ++rowsRead;
        bool numeric = false;
        const qint64 id = intOfText(key.text, key.length, &numeric);
        if (!numeric) {
            AppTrace(2, __FILE__, __LINE__, 0,
                     QStringLiteral("row with id '%1' skipped: no number").arg(QString::fromUtf8(key.text, int(key.length))));
            return true;
        }
        // SQLite counts parameters from 1, so field i is bound as parameter i + 1. The scratch
        // table has no unique key, so a repeated id is not noticed before the copy.
        if (sqlite3_bind_int64(insert, 1, id) != SQLITE_OK)
            return fail("cannot bind");
        for (size_t i = 1; i < fields.size(); ++i) {
            Slot &slot = fields[i];
            resolve(slot);
            int rc = SQLITE_OK;
            switch (spec.columns[i].kind) {
            case Kind::Text:
                // SQLite stores NULL for a null pointer, so an empty value is bound as "".
                // SQLITE_STATIC means that SQLite makes no copy: the slot's bytes must stay
                // unchanged until the statement has run below.
                rc = sqlite3_bind_text(insert, int(i) + 1, slot.length ? slot.text : "", int(slot.length), SQLITE_STATIC);
                break;
            case Kind::Sim:
                if (slot.length == 0) {
                    rc = sqlite3_bind_int64(insert, int(i) + 1, -1);
                    break;
                }
                Q_FALLTHROUGH();
            case Kind::Int: {
                bool ok = false;
                rc = sqlite3_bind_int64(insert, int(i) + 1, intOfText(slot.text, slot.length, &ok));
                break;
            }
            }
            if (rc != SQLITE_OK)
                return fail("cannot bind");
        }
        // The reset makes the statement ready for the next row. Old bindings survive it, but each
        // row binds every parameter again, so no value carries over.
        const int step = sqlite3_step(insert);
        sqlite3_reset(insert);
        if (step != SQLITE_DONE)
            return fail("cannot write a row");
        return true;
    }

    // Without this a row that lacks a member would take over the value of the row before it.
    void startRow()
    {
        for (Slot &slot : fields) {
            slot.kind = Value::Missing;
            slot.text = "";
            slot.length = 0;
        }
    }
};

namespace {

// Reads one array of rows from SAX events, filling the row's fields and storing each row at its
// closing brace. Values that are arrays become their joined text; objects inside a row are
// "[object Object]" and their contents are skipped.
struct RowReader : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, RowReader>
{
    using Slot = MirrorTableStream::Private::Slot;
    using Value = MirrorTableStream::Private::Value;
    static constexpr size_t maxJoinDepth = 256;

    MirrorTableStream::Private &w;
    int depth = 0;            // 0 before the array, 1 inside it, 2 inside a row
    int column = -1;          // the column of the member whose value comes next
    int skip = 0;             // nesting inside a value that is passed over
    std::vector<bool> firsts; // the open arrays of a joined value: whether their next element is the first
    std::string joined;

    explicit RowReader(MirrorTableStream::Private &writer) : w(writer) {}

    void comma()
    {
        // Joins elements with commas, nested arrays included and without brackets: [1,[2,3],null]
        // becomes "1,2,3,".
        if (!firsts.back())
            joined += ',';
        firsts.back() = false;
    }

    // A scalar: fills the member's slot, adds to a joined value, or is passed over.
    bool scalar(Value kind, const char *text, size_t length)
    {
        if (skip)
            return true;
        // Inside a joined value the text goes through a temporary slot, so numbers and damaged
        // text get the same form as in a column of their own.
        if (!firsts.empty()) {
            comma();
            Slot slot;
            slot.kind = kind;
            slot.text = text;
            slot.length = length;
            w.resolve(slot);
            joined.append(slot.text, slot.length);
            return true;
        }
        if (depth != 2)
            return false;   // the reply is no array, or an element is no object
        // A member without a column is read but not kept. If a row names a member twice, the last
        // value counts.
        if (column >= 0) {
            Slot &slot = w.fields[size_t(column)];
            slot.kind = kind;
            slot.text = text;
            slot.length = length;
        }
        return true;
    }

    bool Null()
    {
        // An array's null elements are empty; a member's null reads "null".
        if (!skip && !firsts.empty()) {
            comma();
            return true;
        }
        return scalar(Value::Fixed, "null", 4);
    }
    bool Bool(bool b) { return b ? scalar(Value::Fixed, "true", 4) : scalar(Value::Fixed, "false", 5); }
    // rowParseFlags makes the reader hand numbers over as text, so a plain integer reaches its
    // column without a detour through a double.
    bool RawNumber(const char *text, rapidjson::SizeType length, bool) { return scalar(Value::Number, text, length); }
    bool Double(double d)
    {
        if (skip)
            return true;
        const std::string text = scriptNumberText(d).toStdString();
        if (!firsts.empty()) {
            comma();
            joined += text;
            return true;
        }
        if (depth != 2)
            return false;
        if (column >= 0) {
            Slot &slot = w.fields[size_t(column)];
            // The local text ends with this call, so the slot keeps its own copy. text is taken
            // after the assignment, which may move the string's bytes.
            slot.owned = text;
            slot.kind = Value::Owned;
            slot.text = slot.owned.data();
            slot.length = slot.owned.size();
        }
        return true;
    }
    bool Int(int i) { return Double(i); }
    bool Uint(unsigned i) { return Double(i); }
    bool Int64(int64_t i) { return Double(double(i)); }
    bool Uint64(uint64_t i) { return Double(double(i)); }
    // The pointer leads into the part's buffer, where the reader decoded the string in place; it
    // stays good until the closing brace stores the row.
    bool String(const char *text, rapidjson::SizeType length, bool) { return scalar(Value::String, text, length); }

    bool Key(const char *text, rapidjson::SizeType length, bool)
    {
        if (!skip && firsts.empty() && depth == 2)
            column = w.columnOf(text, length);
        return true;
    }

    bool StartObject()
    {
        // Each opening inside a skipped value adds one and each closing takes one off, so the
        // value is over when skip is back at 0.
        if (skip) {
            ++skip;
            return true;
        }
        if (!firsts.empty()) {
            comma();
            joined += "[object Object]";
            skip = 1;
            return true;
        }
        if (depth == 1) {
            w.startRow();
            column = -1;
            depth = 2;
            return true;
        }
        if (depth == 2) {
            if (column >= 0) {
                Slot &slot = w.fields[size_t(column)];
                slot.kind = Value::Fixed;
                slot.text = "[object Object]";
                // The length of "[object Object]".
                slot.length = 15;
            }
            skip = 1;
            return true;
        }
        return false;   // the reply is an object, not an array
    }

    bool EndObject(rapidjson::SizeType)
    {
        if (skip) {
            --skip;
            return true;
        }
        if (depth != 2)
            return false;
        // Back inside the outer array before the row is stored; a false from storeRow ends the
        // parse.
        depth = 1;
        return w.storeRow();
    }

    bool StartArray()
    {
        if (skip) {
            ++skip;
            return true;
        }
        if (!firsts.empty()) {
            comma();
            // Limits how far firsts can grow. The comma is already written, so the element still
            // has its place in the joined text.
            if (firsts.size() > maxJoinDepth) {
                skip = 1;   // nested too deep: reads as empty
                return true;
            }
            firsts.push_back(true);
            return true;
        }
        if (depth == 0) {
            depth = 1;
            return true;
        }
        if (depth == 2) {
            // Nobody will read this value, so it is passed over instead of being joined.
            if (column < 0) {
                skip = 1;
                return true;
            }
            joined.clear();
            firsts.push_back(true);
            return true;
        }
        return false;   // an element that is no object
    }

    bool EndArray(rapidjson::SizeType)
    {
        if (skip) {
            --skip;
            return true;
        }
        if (!firsts.empty()) {
            firsts.pop_back();
            // Only the closing of the outermost array completes the value; column still names its
            // member, as keys inside a joined value are ignored.
            if (firsts.empty()) {
                Slot &slot = w.fields[size_t(column)];
                slot.owned = joined;
                slot.kind = Value::Owned;
                slot.text = slot.owned.data();
                slot.length = slot.owned.size();
            }
            return true;
        }
        if (depth != 1)
            return false;
        depth = 0;
        return true;
    }
};

// In-place parsing decodes strings inside the buffer itself, which is why addPart needs writable
// bytes. The iterative mode keeps deep nesting off the call stack.
constexpr unsigned rowParseFlags = rapidjson::kParseInsituFlag | rapidjson::kParseTrailingCommasFlag
    | rapidjson::kParseNanAndInfFlag | rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

} // namespace

// Opens nothing yet; the scratch file is made with the first part or by finish().
MirrorTableStream::MirrorTableStream(MirrorTable table, const QString &databasePath)
    : d(new Private(table, databasePath))
{
}

// A stream given up halfway leaves no scratch file behind, and the mirror's table stays as it was.
MirrorTableStream::~MirrorTableStream()
{
    d->release();
}

// The bytes are changed, and the buffer needs one writable byte behind length for the terminator.
// A new reader starts for each part, so each must be a whole array: rows cannot continue in the
// next part.
bool MirrorTableStream::addPart(char *bytes, size_t length)
{
    if (d->failed)
        return false;
    // A zero byte would end the in-place reader early: such a reply is damaged.
    if (std::memchr(bytes, '\0', length))
        return d->fail("zero byte");
    length = unescapeInPlace(bytes, length);
    bytes[length] = '\0';
    if (!d->begin())
        return false;
    RowReader handler(*d);
    rapidjson::InsituStringStream input(bytes);
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<rowParseFlags>(input, handler);
    // Looked at before the parse result, because a row that could not be stored also stops the
    // parser and has already given its reason.
    if (d->failed)
        return false;
    // The parser also refuses empty text and anything after the closing bracket.
    if (result.IsError() || handler.depth != 0)
        return d->fail("unreadable");
    return true;
}

int MirrorTableStream::finish(const std::function<bool()> &keepWaiting)
{
    // begin() matters here when no part came: it makes an empty scratch table, and the swap then
    // empties the mirror's table. After a success a second finish() would do the same, so call it
    // once.
    if (d->failed || !d->begin() || !d->swapIn(keepWaiting))
        return -1;
    // The views are made from the constants: none without them. "if not exists": a refresh keeps
    // the views of the first pull.
    if (d->table == MirrorTable::Constants && d->rowsRead > 0)
        createAllContactViews(d->path);
    return 0;
}

// Setting the mark makes later addPart and finish calls refuse, so the table can no longer change
// through this stream.
void MirrorTableStream::abandon()
{
    d->release();
    d->failed = true;
}

int storeTablePullReply(MirrorTable table, const QString &databasePath, const QByteArray &reply)
{
    // Works on a copy, since parsing changes the bytes; QByteArray also keeps room behind its data
    // for the terminator. [{"_id":1}]${"state":"done"}$ first loses the marker and then the last
    // "$", leaving [{"_id":1}]. If the reply was cut before that "$", the chop takes the bracket
    // instead and the parse fails, which keeps the table.
    QByteArray text = reply;
    if (text.contains(doneMarker))
        text.replace(doneMarker, QByteArray());
    text.chop(1);   // the closing "$"
    MirrorTableStream stream(table, databasePath);
    if (!stream.addPart(text.data(), size_t(text.size())))
        return -1;
    return stream.finish();
}

// The configuration file marlo.cfg: one in-memory table of (section, group, key, value) rows,
// read once at start-up, looked up by name and rewritten whole whenever a setting changes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

enum SysCfgResult {
    SysCfgOk = 0,
    SysCfgNoPath = 1301,        // no path given and APP_MARLO_CFG_FILE is not set
    SysCfgPathTooLong = 1302,   // the path is 256 bytes or longer
    SysCfgOpenFailed = 1311,    // the file cannot be opened
    SysCfgBadSection = 1312,    // malformed section line
    SysCfgBadGroup = 1313,      // malformed group line
    SysCfgBadItem = 1314,       // a bracket in an item line, an empty key, a line without "="
    SysCfgEmptyValue = 1315,    // an item with an empty value
    SysCfgTooManyRows = 1316,   // a line follows the 500th entry
    SysCfgBadEnvRef = 1317,     // a value starts with "$" but not with a usable ${NAME}
    SysCfgNotReadWhole = 1318,  // the table was not read whole from the file: it is never written back
    SysCfgNoRows = 1319,        // the file holds no setting at all
    SysCfgNotFound = 1321,      // no row has these names
};

// Kinds returned by ParseSysCfgLine besides the error codes.
enum SysCfgLineKind { SysCfgLineBlank = 0, SysCfgLineSection = 1, SysCfgLineGroup = 2, SysCfgLineItem = 3 };

// Character classes of the line parser.
enum SysCfgCharKind {
    SysCfgCharEnd, SysCfgCharBlank, SysCfgCharComment,
    SysCfgCharOpenSection, SysCfgCharCloseSection,
    SysCfgCharOpenGroup, SysCfgCharCloseGroup, SysCfgCharOther
};

constexpr int SysCfgMaxRows = 500;
constexpr int SysCfgMaxName = 15;    // section, group and key
constexpr int SysCfgMaxValue = 255;
constexpr int SysCfgMaxLine = 1023;
constexpr int SysCfgMaxPath = 255;

struct SysCfgEntry
{
    QByteArray section;
    QByteArray group;
    QByteArray key;
    QByteArray value;   // as the file holds it (UTF-8); a ${NAME} prefix stays unexpanded
    int line = 0;       // where the file holds it (1 is the first line)
};

// A line the reader skipped, or the file as a whole (line 0) when it could not be read or was empty.
struct SysCfgProblem
{
    int line = 0;
    int code = SysCfgOk;
    QByteArray text;       // the line as read, at most SysCfgMaxLine bytes
    int skippedBelow = 0;  // items skipped after a broken section or group line, for want of a home
};

// Clears the table and reads the file; an empty path means the file named by APP_MARLO_CFG_FILE.
// A broken line is skipped (and reported in SysCfgProblems()) and reading goes on; items under a
// broken section or group line are skipped with it. Returns the first problem's code, or SysCfgOk.
// A file that cannot be opened leaves the old table as it was.
int ReadSysCfg(const QString &path = QString());
// Rewrites the whole file from the table (atomically: the old file stays if writing fails). Only a
// table read whole is written: after a read with problems the user's file, with the lines the
// reader skipped, is kept as it is (SysCfgNotReadWhole).
int WriteSysCfg(const QString &path = QString());
// The file the last ReadSysCfg looked at, and what it skipped or could not do, in file order.
QString SysCfgReadPath();
QVector<SysCfgProblem> SysCfgProblems();
// Whether the last ReadSysCfg read the whole file into the table (no problem at all).
bool SysCfgReadWhole();
// The line of the first matching row; 0 when no row matches.
int SysCfgLine(const char *section, const char *group, const char *key);
// A value as the file holds it with a leading ${NAME} replaced by that variable's value.
int ExpandSysCfgValue(const QByteArray &stored, QString &value);
// The value of the first matching row, with a leading ${NAME} replaced by that variable's value.
int GetSysCfgString(const char *section, const char *group, const char *key, QString &value);
// Replaces the value of the first matching row; never adds a row.
int SetSysCfgString(const char *section, const char *group, const char *key, const QString &value);
// The value's optional sign and leading digits as a number; anything else gives 0.
int GetSysCfgInt(const char *section, const char *group, const char *key, int &value);

// Classifies one line; for sections, groups and items the line is replaced by the collected text.
int ParseSysCfgLine(QByteArray &line);
SysCfgCharKind SysCfgCharClass(char c);

// A copy of the table's rows, in file order.
QVector<SysCfgEntry> SysCfgTable();

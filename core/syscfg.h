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
};

// Clears the table and reads the file; an empty path means the file named by APP_MARLO_CFG_FILE.
int ReadSysCfg(const QString &path = QString());
// Rewrites the whole file from the table (atomically: the old file stays if writing fails).
int WriteSysCfg(const QString &path = QString());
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

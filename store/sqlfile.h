// Creating and emptying a phone's database from the schema scripts shipped in Resources/sqlfile.
#pragma once

#include <QString>

// Runs a script, one line at a time, in one transaction: 0 when every line ran, -1 otherwise
// (nothing of the script remains then). A line may hold several statements; an empty line does nothing.
int g_execSqlFile(QString dbPath, QString scriptPath);
// The shipped scripts, under the application folder.
QString createDbScriptPath();
QString clearDbScriptPath();
// createdb on a new file, cleardb on a file that could not be deleted. Callers need not look at
// the result: a database without its tables only makes later reads find nothing.
int g_createDb(QString dbPath);
int g_clearDb(QString dbPath);

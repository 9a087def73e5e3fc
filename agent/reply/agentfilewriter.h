// Turns a file's content as the agent sends it (escaped, each piece ended by "$") back into the
// file's bytes and adds them to a file on the PC.
#pragma once

#include <QByteArray>
#include <QString>

// Every "$" goes, then "#@" -> "$" and "#&" -> "#", on raw bytes; the result is appended to the file
// (created owner-only when missing). False when the file did not open or the bytes were not all
// written and flushed.
bool writeAgentFile(QString path, QByteArray payload);

// The unescaping alone.
QByteArray agentFileBytes(QByteArray payload);

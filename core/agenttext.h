// The agent's text escaping. Every outgoing message passes escapeAgentText once, every complete
// reply passes unescapeAgentText once; the phone's agent implements the mirror image.
#pragma once

#include <QByteArray>
#include <QString>

// On every character but the last: "#" -> "#&", then "$" -> "#@". The last character (the
// message's terminating "$") is kept as it is.
QString escapeAgentText(const QString &message);

// Removes every {"state":"done"}$ marker, drops the last character (the terminator), then
// "#@" -> "$" and "#&" -> "#".
QString unescapeAgentText(const QString &reply);

// The bytes with every "$" removed.
QByteArray removeDollars(const QByteArray &bytes);

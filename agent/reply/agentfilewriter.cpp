/*
 * Restores an agent payload in memory, then appends it, so successive payloads for one path add up
 * in call order.
 */
#include "agent/reply/agentfilewriter.h"

#include <QFile>

QByteArray agentFileBytes(QByteArray payload)
{
    payload.replace('$', QByteArray());
    // One pass, left to right: in escaped text every "#" starts one of the two pairs.
    QByteArray out;
    out.reserve(payload.size());
    const char *p = payload.constData();
    const int n = payload.size();
    for (int i = 0; i < n; ++i) {
        // "#&@" gives "#@"; a second pass over the output would wrongly turn that into "$".
        if (p[i] == '#' && i + 1 < n && (p[i + 1] == '@' || p[i + 1] == '&')) {
            out += p[i + 1] == '@' ? '$' : '#';
            ++i;
        } else {
            out += p[i];
        }
    }
    return out;
}

bool writeAgentFile(QString path, QByteArray payload)
{
    const QByteArray bytes = agentFileBytes(std::move(payload));
    QFile file(path);
    // Asked before open(), which creates a missing file; afterwards a new file would seem to have
    // existed.
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    if (!existed)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

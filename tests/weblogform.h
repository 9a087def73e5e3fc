// Reads a "/log.php" form body the way the log service does: three fields, the log text
// percent-decoded.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QUrl>

namespace testsupport {

inline QMap<QByteArray, QString> logForm(const QByteArray &body)
{
    QMap<QByteArray, QString> fields;
    for (const QByteArray &pair : body.split('&')) {
        const int equals = pair.indexOf('=');
        fields.insert(pair.left(equals), QUrl::fromPercentEncoding(pair.mid(equals + 1)));
    }
    return fields;
}

} // namespace testsupport

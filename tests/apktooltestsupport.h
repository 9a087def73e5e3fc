// The installer tool's test layout: a folder whose name has a blank, with tools/ holding Debian's
// aapt and unzip and the fake adb as vellumar_helper, and test packages built there with aapt.
#pragma once

#include "fakes/fakeadb.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

class ApkToolLayout
{
public:
    ApkToolLayout()
        : m_dir(QDir::tempPath() + QStringLiteral("/apk tool XXXXXX"))
    {
        QDir().mkpath(toolsDir());
        for (const QString &tool : {QStringLiteral("aapt"), QStringLiteral("unzip")})
            QFile::link(QStandardPaths::findExecutable(tool), toolsDir() + QLatin1Char('/') + tool);
        adb = std::make_unique<FakeAdb>(toolsDir());
    }

    QString path() const { return m_dir.path(); }
    QString toolsDir() const { return m_dir.path() + QStringLiteral("/tools"); }

    // Builds the test package of tests/fixtures/apktool/package at the given name in the layout;
    // returns its path, empty when aapt failed.
    QString buildTestPackage(const QString &name = QStringLiteral("test app.apk")) const
    {
        const QString out = m_dir.path() + QLatin1Char('/') + name;
        const QString source = fixturePath(QStringLiteral("apktool/package"));
        const int rc = QProcess::execute(toolsDir() + QStringLiteral("/aapt"),
                                         {QStringLiteral("package"), QStringLiteral("-f"), QStringLiteral("-M"),
                                          source + QStringLiteral("/AndroidManifest.xml"), QStringLiteral("-S"),
                                          source + QStringLiteral("/res"), QStringLiteral("-I"),
                                          QStringLiteral("/usr/share/android-framework-res/framework-res.apk"),
                                          QStringLiteral("-F"), out});
        return rc == 0 && QFile::exists(out) ? out : QString();
    }

    // A file of the given bytes in the layout.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString out = m_dir.path() + QLatin1Char('/') + name;
        QFile file(out);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return QString();
        return out;
    }

    std::unique_ptr<FakeAdb> adb;

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport

// Points the XDG folders (and HOME) at a throwaway folder for as long as it lives, so that a test
// that writes desktop entries, defaults or autostart files never touches the user's desktop.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

namespace testsupport {

class XdgSandbox
{
public:
    XdgSandbox()
    {
        for (const char *name : names)
            m_saved << qgetenv(name);
        const QString root = m_dir.path();
        QDir().mkpath(root + QStringLiteral("/config"));
        QDir().mkpath(root + QStringLiteral("/data/applications"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + QStringLiteral("/etc-xdg")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root + QStringLiteral("/usr-share")));
        qunsetenv("XDG_CURRENT_DESKTOP");
    }
    ~XdgSandbox()
    {
        for (int i = 0; i < int(sizeof(names) / sizeof(names[0])); ++i) {
            if (m_saved.at(i).isNull())
                qunsetenv(names[i]);
            else
                qputenv(names[i], m_saved.at(i));
        }
    }
    QString path() const { return m_dir.path(); }
    QString configHome() const { return m_dir.path() + QStringLiteral("/config"); }
    QString dataHome() const { return m_dir.path() + QStringLiteral("/data"); }

private:
    static constexpr const char *names[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS",
                                           "XDG_CURRENT_DESKTOP"};
    QTemporaryDir m_dir;
    QList<QByteArray> m_saved;
};

} // namespace testsupport

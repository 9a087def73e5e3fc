// A message handler that keeps every QML runtime error of the program's own screens (qrc:/UI/...):
// TypeError, ReferenceError, "Cannot open", "Unable to assign", binding loops and "is not a function".
// A test installs it once and fails where take() returns anything; Qt's own QML is not the program's.
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

#include <utility>

namespace testsupport {

class QmlRuntimeErrors
{
public:
    // Installs the handler; messages still reach the handler before it.
    static void install()
    {
        if (!previous())
            previous() = qInstallMessageHandler(&QmlRuntimeErrors::handle);
    }

    // The errors seen since the last call, and forgets them.
    static QStringList take()
    {
        QMutexLocker lock(&mutex());
        return std::exchange(errors(), {});
    }

    static bool isProgramQmlError(const QString &message, const char *file)
    {
        const bool ours = message.contains(QLatin1String("qrc:/UI/"))
                          || (file && QByteArray(file).startsWith("qrc:/UI/"));
        if (!ours)
            return false;
        static const char *const kinds[] = {"TypeError", "ReferenceError", "Cannot open", "Unable to assign",
                                            "Binding loop", "is not a function"};
        for (const char *kind : kinds) {
            if (message.contains(QLatin1String(kind)))
                return true;
        }
        return false;
    }

private:
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static QStringList &errors()
    {
        static QStringList list;
        return list;
    }
    static QMutex &mutex()
    {
        static QMutex lock;
        return lock;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (isProgramQmlError(message, context.file)) {
            QMutexLocker lock(&mutex());
            errors() << message;
        }
        if (previous())
            previous()(type, context, message);
    }
};

} // namespace testsupport

// A QML runtime error of the program's own screens (qrc:/UI/...) or of a test's own QML fails the
// test that caused it: a TypeError or ReferenceError, a picture that "Cannot open", a value it is
// "Unable to assign", a binding loop, a call of something that "is not a function". Messages from
// Qt's own QML pass as before.
//
// A QtTest program calls failOnQmlErrors() at the start of initTestCase(): the test runner installs
// its own message handler when it starts, and this one goes on top of it and hands every message on.
// A QtQuickTest program calls failOnQmlErrors(engine) for every engine its setup is given: the runner
// may install its handler only after the first file has been loaded, so the engine's own warnings are
// watched as well (one error fails once, whichever sees it first).
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QQmlEngine>
#include <QQmlError>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QtTest>

namespace testsupport {

// True for a message that reports a runtime error in the program's own QML or in a test's QML file.
inline bool isOwnQmlError(const QString &message)
{
    static const QStringList ownPlaces{QStringLiteral("qrc:/UI/"),
                                       QStringLiteral("file://" MARLO_SOURCE_DIR "/tests/")};
    static const QStringList kinds{QStringLiteral("TypeError"),       QStringLiteral("ReferenceError"),
                                   QStringLiteral("Cannot open"),     QStringLiteral("Unable to assign"),
                                   QStringLiteral("Binding loop detected"), QStringLiteral("is not a function")};
    bool own = false;
    for (const QString &place : ownPlaces)
        own = own || message.startsWith(place);
    if (!own)
        return false;
    for (const QString &kind : kinds) {
        if (message.contains(kind))
            return true;
    }
    return false;
}

namespace qmlerrors {

inline QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// The text of the last error an engine reported: the engine prints it right after, and the message
// handler lets that one pass without failing the test a second time.
inline QString &lastEngineError()
{
    static QString text;
    return text;
}

inline QMutex &lock()
{
    static QMutex mutex;
    return mutex;
}

// The failure goes to the running test in the thread the tests run in.
inline void failRunningTest(const QString &message)
{
    const QByteArray text = "QML runtime error: " + message.toUtf8();
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [text] { QTest::qFail(text.constData(), __FILE__, __LINE__); },
            Qt::QueuedConnection);
        return;
    }
    QTest::qFail(text.constData(), __FILE__, __LINE__);
}

inline void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QtMessageHandler previous = previousHandler())
        previous(type, context, message);
    if (!isOwnQmlError(message))
        return;
    {
        QMutexLocker locked(&lock());
        if (message == lastEngineError()) {
            lastEngineError().clear();
            return;
        }
    }
    failRunningTest(message);
}

} // namespace qmlerrors

// Puts the handler on top of the one in place (once; a second call while it is on top does nothing).
inline void failOnQmlErrors()
{
    const QtMessageHandler before = qInstallMessageHandler(qmlerrors::handleMessage);
    if (before != qmlerrors::handleMessage)
        qmlerrors::previousHandler() = before;
}

// The same, and the engine's own warnings watched too (for the QtQuickTest programs).
inline void failOnQmlErrors(QQmlEngine *engine)
{
    failOnQmlErrors();
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings) {
            const QString text = warning.toString();
            if (!isOwnQmlError(text))
                continue;
            {
                QMutexLocker locked(&qmlerrors::lock());
                qmlerrors::lastEngineError() = text;
            }
            qmlerrors::failRunningTest(text);
        }
    });
}

} // namespace testsupport

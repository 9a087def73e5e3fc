/*
 * Runs one adb job in its own thread, chosen by the command code that setRequest stores, so
 * setRequest has to come before the thread starts. A push or an install starts a child process and
 * returns; run() then waits in an event loop until the finish or error handler has emitted the
 * outcome and called endJob. An export instead pulls its files one after another with blocking
 * calls and needs no loop. The result checks are shared: processFailed tells whether the child ran
 * to its end, and the adb output then decides.
 */
#include "media/adbmediaimportexport.h"

#include "core/apktools.h"
#include "core/commandcode.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "core/toolprocess.h"
#include "media/adbmediatools.h"
#include "media/mediaimportexport.h"

#include <QFileInfo>
#include <QTime>

using namespace CommandCode;

namespace {

constexpr int adbWaitMs = 30000;
const char pictureFolder[] = "/sdcard/DCIM/";
const char musicFolder[] = "/sdcard/music/";

} // namespace

MediaImportAndExport::MediaImportAndExport(QObject *parent) : QThread(parent)
{
    // The worker deletes itself once its thread has finished, so it must be made with new and
    // callers must not keep the pointer past that moment.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    // The serial is read once, here, so the whole job talks to the same phone even if another one
    // is selected later.
    m_serial = currentDeviceSerial();
}

MediaImportAndExport::~MediaImportAndExport()
{
    // Destroying a QThread that still runs aborts the program, so the thread has to end first. By
    // then run() has deleted the process and cleared the pointer, and the delete below finds null.
    wait();
    delete m_process;
}

void MediaImportAndExport::setRequest(int code, const QStringList &arguments)
{
    m_code = code;
    m_arguments = arguments;
}

void MediaImportAndExport::run()
{
    switch (m_code) {
    case MARKET_APP_IMPORT:
        slotImportApp();
        break;
    case TRADE_IMAGE_PHOTOIMPORT:
        importPhotos();
        break;
    case TRADE_AUDIO_IMPORT:
        importMusics();
        break;
    case TRADE_IMAGE_PHOTOEXPORT:
    case TRADE_AUDIO_EXPORT:
        exportMedia();
        break;
    default:
        break;
    }
    // A started child process ends the job through its finish or error handler.
    if (m_process)
        exec();
    // Deleted only after the loop has returned: the handlers are called from the process's own
    // signals, so deleting it inside one of them would pull the object out from under its caller.
    delete m_process;
    m_process = nullptr;
}

void MediaImportAndExport::endJob(int returnCode)
{
    // Only the event loop ends here; run() still has its clean-up to do. Each finish handler calls
    // this last, and without it the thread would stay in exec() and the destructor would wait for
    // good.
    exit(returnCode);
}

void MediaImportAndExport::startProcess(const QStringList &words, void (MediaImportAndExport::*onFinished)())
{
    m_failedToStart = false;
    // The process gets no parent, because this object belongs to the thread that created it and Qt
    // does not allow a parent from another thread. run() owns the process instead.
    m_process = new QProcess;
    // The handlers run here, in the worker's thread, where the process lives.
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, onFinished,
            Qt::DirectConnection);
    connect(m_process, &QProcess::errorOccurred, this, &MediaImportAndExport::slotProessError, Qt::DirectConnection);
    // The child sees the end of its input at once instead of an open pipe. This has to be set
    // before start().
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->start(adbClientPath(), adbArguments(m_serial, words), QIODevice::ReadWrite);
}

bool MediaImportAndExport::processFailed() const
{
    // The flag is tested first because a process that never started still has NormalExit as its
    // exit status. A non-zero exit code does not count as a failure here; the callers check it
    // themselves.
    return m_failedToStart || m_process->exitStatus() != QProcess::NormalExit;
}

bool MediaImportAndExport::startPush(const QString &phoneFolder, void (MediaImportAndExport::*onFinished)())
{
    const QString local = m_arguments.value(0);
    // A folder fails isFile() as well, so only a single file is ever pushed. On false nothing was
    // started and no signal was sent: reporting is up to the caller.
    if (local.isEmpty() || !QFileInfo(local).isFile())
        return false;
    m_phoneName = extractFileName(local);
    startProcess({QStringLiteral("push"), QFileInfo(local).absoluteFilePath(),
                  phonePathArgument(phoneFolder + m_phoneName)},
                 onFinished);
    return true;
}

void MediaImportAndExport::importPhotos()
{
    // Without a started process run() skips its event loop, so this signal is the job's last act.
    if (!startPush(QLatin1String(pictureFolder), &MediaImportAndExport::slotProcessFinished))
        emit signalImportMedia(true, TRADE_IMAGE_PHOTOIMPORT);
}

void MediaImportAndExport::importMusics()
{
    if (!startPush(QLatin1String(musicFolder), &MediaImportAndExport::slotMusicProcessFinished))
        emit signalImportMedia(true, TRADE_AUDIO_IMPORT);
}

void MediaImportAndExport::slotProcessFinished()
{
    // The order matters: for a process that did not start or crashed, the evaluation stops before
    // the output is read.
    const bool failed = processFailed()
                        || !adbCopySucceeded(m_process->exitCode(), m_process->readAllStandardOutput(),
                                             m_process->readAllStandardError(), QStringLiteral("pushed"));
    if (failed) {
        emit signalImportMedia(true, TRADE_IMAGE_PHOTOIMPORT);
    } else {
        const QString local = QFileInfo(m_arguments.value(0)).absoluteFilePath();
        // The id is the time of day to the millisecond: 14:03:25.007 gives "140325007". It holds
        // no date, so the same id can come up on another day.
        const QString id = QTime::currentTime().toString(QStringLiteral("hhmmsszzz"));
        const QString item = MediaImportAndExportByAp::pictureRecord(local, m_phoneName, id, QLatin1String(pictureFolder));
        // The new picture's record goes out before the final outcome; a failed push sends the
        // outcome alone.
        emit signalAdbImExportMediaStep(false, TRADE_IMAGE_PHOTOIMPORT, {QLatin1String(pictureFolder), item});
        emit signalImportMedia(false, TRADE_IMAGE_PHOTOIMPORT);
    }
    endJob();
}

void MediaImportAndExport::slotMusicProcessFinished()
{
    const bool failed = processFailed()
                        || !adbCopySucceeded(m_process->exitCode(), m_process->readAllStandardOutput(),
                                             m_process->readAllStandardError(), QStringLiteral("pushed"));
    emit signalImportMedia(failed, TRADE_AUDIO_IMPORT);
    endJob();
}

void MediaImportAndExport::exportMedia()
{
    if (m_arguments.size() < 2)
        return;
    const QString folder = QFileInfo(m_arguments.first()).absoluteFilePath();
    // Counting starts at 1 because argument 0 is the PC folder. For [folder, a, b] the steps carry
    // "1" and "2", then "-1". If the phone goes away in between, the loop returns without the
    // closing step.
    for (int i = 1; i < m_arguments.size(); ++i) {
        if (!hasCurrentDevice())
            return;
        const QString &phonePath = m_arguments.at(i);
        const QString index = QString::number(i);
        if (phonePath.isEmpty()) {
            emit signalAdbImExportMediaStep(false, m_code, {index, QString()});
            continue;
        }
        const QString name = extractFileName(phonePath);
        bool copied = false;
        // A name of the phone's stays inside the chosen folder, and a path is never read as an option.
        if (isPhonePath(phonePath) && isPlainFileName(name)) {
            const ToolRun run = runTool(adbClientPath(),
                                        adbArguments(m_serial, {QStringLiteral("pull"), phonePathArgument(phonePath),
                                                                folder + QLatin1Char('/') + name}),
                                        adbWaitMs);
            copied = adbCopySucceeded(run.exitCode, run.output, run.errorOutput, QStringLiteral("pulled"));
        }
        // A file that could not be copied is reported and the loop goes on with the next one.
        emit signalAdbImExportMediaStep(!copied, m_code, {index, phonePath});
    }
    // The closing step says that the list is through, not that each copy worked; error is false
    // here even after failed files.
    emit signalAdbImExportMediaStep(false, m_code, {QStringLiteral("-1"), QString()});
    emit signalExportMedia(m_code);
}

void MediaImportAndExport::slotImportApp()
{
    const QString package = m_arguments.value(0);
    if (package.isEmpty() || !QFileInfo(package).isFile()) {
        emit signalAdbImExportMediaStep(true, MARKET_APP_IMPORT, {QString()});
        return;
    }
    // The package is installed under its own name: the argument list carries any path as it is.
    startProcess({QStringLiteral("install"), QStringLiteral("-r"), QFileInfo(package).absoluteFilePath()},
                 &MediaImportAndExport::importLocalApp);
}

void MediaImportAndExport::importLocalApp()
{
    const bool crashed = processFailed();
    const QByteArray out = crashed ? QByteArray() : m_process->readAllStandardOutput();
    const QByteArray err = crashed ? QByteArray() : m_process->readAllStandardError();
    if (!crashed && adbReportedSuccess(m_process->exitCode(), out)) {
        emit signalAdbImExportMediaStep(false, MARKET_APP_IMPORT, {QString::fromLocal8Bit(out)});
        QString name;
        // The name comes from the local .apk, not from the phone. If it cannot be read, the
        // install still counts as done and only the name signal is left out.
        readApkBadging(QFileInfo(m_arguments.value(0)).absoluteFilePath(), &name, nullptr);
        if (!name.isEmpty())
            emit signalSendPackageName(1, name);
    } else {
        // adb prints the reason ("Failure [INSTALL_FAILED_...]") on standard error.
        emit signalAdbImExportMediaStep(true, MARKET_APP_IMPORT, {QString::fromLocal8Bit(out + err)});
    }
    endJob();
}

void MediaImportAndExport::slotProessError(QProcess::ProcessError error)
{
    switch (error) {
    case QProcess::FailedToStart:
        // No finish follows: the job ends here as a failure.
        m_failedToStart = true;
        // Calls the handler that the finish signal would have called, so a failed start is
        // reported under the right code. m_failedToStart is already set, which makes
        // processFailed() true there. Exports never get here, as they do not use startProcess.
        if (m_code == MARKET_APP_IMPORT)
            importLocalApp();
        else if (m_code == TRADE_AUDIO_IMPORT)
            slotMusicProcessFinished();
        else
            slotProcessFinished();
        break;
    case QProcess::ReadError:
    case QProcess::WriteError:
        // The finish that follows the kill reports the failure.
        m_process->kill();
        break;
    default:
        // A crash or a time-out ends in the finish handler; unknown errors change nothing.
        break;
    }
}

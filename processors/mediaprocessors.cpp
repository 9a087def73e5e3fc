/*
 * Handles the phone's replies about its screen, pictures, videos, music, wallpaper, ring tone and
 * calls. Most processors pass the result to the screens through UiNotifier under a command code.
 * Where a reply carries data, it is parsed into a program-wide store first and the answer or model
 * signal follows, so the receivers find the new data there.
 */
#include "processors/mediaprocessors.h"

#include "agent/reply/replywrappers.h"
#include "agent/reply/resultstores.h"
#include "core/commandcode.h"
#include "core/sessionstate.h"
#include "core/uinotifier.h"
#include "processors/startuphandlers.h"

ProcessAndroidScreenState::~ProcessAndroidScreenState() = default;

void ProcessAndroidScreenState::process()
{
    // Taken as a C string, so the text ends at the first zero byte. The answer below is then read
    // from the shared result that belongs to this parse.
    parseScreenStateReply(QString::fromUtf8(reply.reply.constData()));
    UiNotifier::instance()->respond(error, reply.code, screenStateResult.snapshot());
}

ProcessAndroidScreenOn::~ProcessAndroidScreenOn() = default;

void ProcessAndroidScreenOn::process()
{
    parseScreenOnReply(QString::fromUtf8(reply.reply.constData()));
    UiNotifier::instance()->respond(error, reply.code, screenOnResult.snapshot());
}

ProcessAndroidMediaPaths::~ProcessAndroidMediaPaths() = default;

void ProcessAndroidMediaPaths::process()
{
    // When folders were found the method ends without an answer, and this media kind stays in the
    // list of backup kinds. A failed request and an empty folder list take the same path below.
    if (!error) {
        parseMediaPathsReply(QString::fromUtf8(reply.reply.constData()));
        if (!mediaPathList.read([](const QList<STUTAMEDIAPATH> &paths) { return paths.isEmpty(); }))
            return;
    }
    // No folder to back up (or the request failed): this media kind's backup is done.
    removeFirstBackupKind();
    // Sent after the kind has been removed, so a receiver that goes on with the next kind finds
    // the list up to date. The flag is true in both cases; the data holds "done" and the tag.
    UiNotifier::instance()->respond(true, CommandCode::TRADE_PHONE_ANDROID_MEDIA_BACKUP,
                                 QStringList{QStringLiteral("done"), mediaPathsTag()});
}

ProcessAndroidInitSdCard::~ProcessAndroidInitSdCard() = default;

void ProcessAndroidInitSdCard::process() {}

ProcessAndroidImageData::~ProcessAndroidImageData() = default;

void ProcessAndroidImageData::process()
{
    parseImageDataReply(QString::fromUtf8(reply.reply));
    // Set after the parse and before the batches and the signal, so whatever they trigger sees the
    // new state. A failed request sets it too, but sends no picture batches.
    mediaLoadStates[MediaPictures] = 2;
    if (!error)
        sendPictureBatches(false);
    emit signalSetImageModel();
    UiNotifier::instance()->respond(false, CommandCode::TRADE_PHONE_ANDROID_GET_PICTURE_FILE, QStringList());
}

ProcessAndroidVedioData::~ProcessAndroidVedioData() = default;

void ProcessAndroidVedioData::process()
{
    parseVideoDataReply(QString::fromUtf8(reply.reply));
    // The same order as for pictures: data, then state, then the signal that has the model set.
    // Videos send no batches and no answer here.
    mediaLoadStates[MediaVideos] = 2;
    emit signalSetVideoModel();
}

ProcessAndroidSetWallPaper::~ProcessAndroidSetWallPaper() = default;

void ProcessAndroidSetWallPaper::process()
{
    UiNotifier::instance()->respond(error, reply.code, QStringList() << QString::fromUtf8(reply.reply));
}

ProcessAndrioSetRingTone::~ProcessAndrioSetRingTone() = default;

void ProcessAndrioSetRingTone::process()
{
    UiNotifier::instance()->respond(error, reply.code, QStringList() << QString::fromUtf8(reply.reply));
}

ProcessAndroidDeleteMusicFile::~ProcessAndroidDeleteMusicFile() = default;

void ProcessAndroidDeleteMusicFile::process()
{
    if (!error) {
        // The arguments are the paths of the deleted songs. They leave the list before the notice,
        // so a screen that reads it again no longer finds them. After an error the list stays as
        // it is.
        removeSongsByPath(reply.args);
        UiNotifier::instance()->notify(false, CommandCode::AUDIO_MODEL_DATA_CHANGED, QStringList());
    }
    UiNotifier::instance()->respond(error, CommandCode::TRADE_PHONE_ANDROID_DELETEMUSICFILE, QStringList());
}

ProcessAndroidDeletePicFile::~ProcessAndroidDeletePicFile() = default;

void ProcessAndroidDeletePicFile::process()
{
    // No list is edited here: the request's arguments go back with the answer, so the receiver can
    // tell which request it belongs to.
    UiNotifier::instance()->respond(error, CommandCode::TRADE_PHONE_ANDROID_DELETEPICFILE, reply.args);
}

ProcessAndroidCall::~ProcessAndroidCall() = default;

void ProcessAndroidCall::process()
{
    UiNotifier::instance()->respond(error, CommandCode::TRADE_PHONE_ANDROID_CALL, QStringList());
}

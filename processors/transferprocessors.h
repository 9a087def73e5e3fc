// The processors of the replies that carry a file from the phone (a picture fetched with its
// thumbnail, an export into a folder of the PC, a picture's original, the thumbnails of the picture
// screens) or the outcome of a file or app sent to the phone (media imports and the task manager's
// installs, uninstalls and picture pushes over the WLAN). They write files, never the database.
#pragma once

#include "agent/request/chandlerecvdata.h"
#include "processors/abstractdatamanager.h"

#include <QSize>
#include <QString>

#define MARLO_TRANSFER_PROCESSOR(Name)                                                                                \
    class Name : public AbstractDataManager                                                                           \
    {                                                                                                                 \
    public:                                                                                                           \
        Name(bool error, STUSKTRES reply) : AbstractDataManager(error, std::move(reply)) {}                           \
        ~Name() override;                                                                                             \
                                                                                                                      \
    protected:                                                                                                        \
        void process() override;                                                                                      \
    };

MARLO_TRANSFER_PROCESSOR(ProcessAndroidMediaBackup)      // 60030: a picture fetched, with its thumbnail
MARLO_TRANSFER_PROCESSOR(ProcessAndroidMediaExport)      // 60028, 60033: one file exported to a PC folder
MARLO_TRANSFER_PROCESSOR(ProcessAndroidGetOriginalPic)   // 160010: a picture's original for the viewer
MARLO_TRANSFER_PROCESSOR(ProcessAndroidMediaResume)      // 60027, 60032: one file imported, passed on
MARLO_TRANSFER_PROCESSOR(ProcessAndroidWifiInstallApp)   // 30094: an install over the WLAN
MARLO_TRANSFER_PROCESSOR(ProcessAndroidWifiUnInstallApp) // 30095: an uninstall over the WLAN
MARLO_TRANSFER_PROCESSOR(ProcessAndroidWifiPicPush)      // 140009: a picture pushed over the WLAN

#undef MARLO_TRANSFER_PROCESSOR

// 160007, in a bulk receive worker: one thumbnail of a "getThumbnail" batch. The item's text is the
// picture's id (the channel pairs each item with the id it was asked for), its reply bytes the
// thumbnail. The picture screens get (false, 60029, [id, file]); an empty item gives an empty file.
class ProcessAndroidPhotoNail : public CHandleRecvData
{
    Q_OBJECT
public:
    void handle(bool error, STUSKTRES reply) override;
};

// The bulk channel's creator of the 160007 handler.
CHandleRecvData *createPhotoNailHandler(int code);

// The size of the thumbnail of a picture of the given size: it covers a 190 x 136 box, one side
// exactly, the other as long or longer. Invalid when the picture already fits in the box.
QSize pictureThumbnailSize(const QSize &picture);

// Writes the thumbnail of the picture in file as the JPEG nailFile (owner-only), scaled to
// pictureThumbnailSize. False, writing nothing, when the file is no picture, already fits the box,
// or the thumbnail could not be saved.
bool writePictureThumbnail(const QString &file, const QString &nailFile);

// A file name for a file fetched from the phone: the local time "hhmmsszzz", "_" and the tag (a
// picture id, or a running number when there is none), reduced to characters safe in a file name.
// Files fetched in the same millisecond thus never share a name.
QString fetchedFileName(const QString &tag = QString());

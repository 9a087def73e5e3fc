// Builder of the thumbnail request "getThumbnail" (code 160007): picture ids become the phone
// paths of those pictures, looked up in pictureList.
//   ids ["5","9"]  ->  {"cmd":"getThumbnail","paths":["/sdcard/DCIM/a.jpg","/sdcard/DCIM/b.jpg"]}$
#pragma once

#include "agent/request/reqtabuilder.h"
#include "core/sessionrecords.h"

#include <QStringList>

class REQTAGETPicNail : public CBulidJson
{
public:
    REQTAGETPicNail() = default;
    ~REQTAGETPicNail() override;

    // An empty id list gives a default request (nothing to send, no sequence number taken). Ids
    // that pictureList does not hold add no path; an id given twice needs two pictures.
    STUSKTREQ build(QStringList ids) override;
};

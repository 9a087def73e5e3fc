/*
 * Registers the record types by name with Qt, which queued signals need to copy their arguments
 * between threads.
 */
#include "core/sessionrecords.h"

void registerSessionMetaTypes()
{
    qRegisterMetaType<STUSKTREQ>("STUSKTREQ");
    qRegisterMetaType<STUSKTRES>("STUSKTRES");
    qRegisterMetaType<STUHTTPRES>("STUHTTPRES");
    qRegisterMetaType<STUDOWNLOAD>("STUDOWNLOAD");
    qRegisterMetaType<STUAPPMOVE>("STUAPPMOVE");
    qRegisterMetaType<STUUSBINFO>("STUUSBINFO");
    qRegisterMetaType<ST_USB>("ST_USB");
}

/*
 * Makes the shared records known to Qt's type system by name, which queued signals need in order
 * to copy their arguments. It has to run before the first such signal is connected or sent;
 * running it again does no harm.
 */
#include "store/replyrecords.h"

void registerReplyMetaTypes()
{
    qRegisterMetaType<STUAPPDETAILSINFO>("STUAPPDETAILSINFO");
    // A list is a type of its own to Qt, so it is registered under its own name beside its
    // element.
    qRegisterMetaType<QList<STUAPPDETAILSINFO>>("QList<STUAPPDETAILSINFO>");
    // The name has no space after the comma because Qt compares normalized signatures, which leave
    // it out.
    qRegisterMetaType<QMap<QString, STUAPPDETAILSINFO>>("QMap<QString,STUAPPDETAILSINFO>");
    qRegisterMetaType<STUTAGROUP>("STUTAGROUP");
    qRegisterMetaType<STUTACONTACTDATA>("STUTACONTACTDATA");
    qRegisterMetaType<QList<STUTACONTACTDATA>>("QList<STUTACONTACTDATA>");
    qRegisterMetaType<STUSMSQUERY>("STUSMSQUERY");
    qRegisterMetaType<QList<STUSMSQUERY>>("QList<STUSMSQUERY>");
    qRegisterMetaType<STUTACONVERSATION>("STUTACONVERSATION");
    qRegisterMetaType<STUTASMSROW>("STUTASMSROW");
    qRegisterMetaType<STUTACONTACTDETAIL>("STUTACONTACTDETAIL");
    qRegisterMetaType<STUTACALLLOG>("STUTACALLLOG");
    qRegisterMetaType<STUTAIMAGE>("STUTAIMAGE");
    qRegisterMetaType<STUTASONGITEM>("STUTASONGITEM");
    qRegisterMetaType<STUTATHREAD>("STUTATHREAD");
}

#include "store/processors/bulkprocessors.h"

#include "agent/request/crecvphonedata.h"
#include "agent/request/phonedatarequester.h"
#include "store/processors/contactprocessors.h"
#include "store/processors/mirrortables.h"
#include "store/processors/startuphandlers.h"

void installBulkProcessors()
{
    addBulkBuilderCreator(createMirrorBuilder);       // the eight table pulls
    addBulkHandlerCreator(createMirrorHandler);       // their rows into the mirror
    addBulkHandlerCreator(createStartupPageHandler);  // device state, apps and media
    installContactProcessors();                       // contact photos, labels and changes
}

#include "processors/bulkprocessors.h"

#include "agent/request/bulkstream.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/phonedatarequester.h"
#include "processors/contactprocessors.h"
#include "processors/mirrortables.h"
#include "processors/mirrortablestream.h"
#include "processors/pushprocessor.h"
#include "processors/startuphandlers.h"
#include "processors/transferprocessors.h"
#include "store/phonedatabase.h"

namespace {

// A batched table pull's arrays go into the selected phone's mirror as they arrive.
class MirrorPullSink : public TablePullSink
{
public:
    MirrorPullSink(MirrorTable table, const QString &path) : m_stream(table, path) {}
    bool addPart(char *bytes, size_t length) override
    {
        return m_stream.addPart(bytes, length);
    }
    int finish(const std::function<bool()> &keepWaiting) override { return m_stream.finish(keepWaiting); }
    void abandon() override { m_stream.abandon(); }

private:
    MirrorTableStream m_stream;
};

std::unique_ptr<TablePullSink> makeMirrorPullSink(int code)
{
    MirrorTable table;
    if (!mirrorTableOfCode(code, &table))
        return nullptr;
    return std::unique_ptr<TablePullSink>(new MirrorPullSink(table, phoneDatabasePath()));
}

} // namespace

void installBulkProcessors()
{
    setTablePullSinkFactory(makeMirrorPullSink);       // batched pulls stored while they arrive
    addBulkBuilderCreator(createMirrorBuilder);       // the eight table pulls
    addBulkHandlerCreator(createMirrorHandler);       // their rows into the mirror
    addBulkHandlerCreator(createStartupPageHandler);  // device state, apps and media
    installContactProcessors();                       // contact photos, labels and changes
    addBulkHandlerCreator(createPushHandler);         // the phone's pushed changes
    addBulkHandlerCreator(createPhotoNailHandler);    // the picture screens' thumbnails
}

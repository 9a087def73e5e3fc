// Feeds arbitrary bytes to the eight table-pull readers: they never fail, every row they give has
// its key, and the SIM slot of messages and calls is never empty.
#include "store/processors/mirrorrows.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    for (const STUTARAWCONTACT &row : readRawContactRows(reply)) {
        if (row.contactId.isEmpty())
            std::abort();
    }
    for (const STUTASMSROW &row : readSmsRows(reply)) {
        if (row.id.isEmpty() || row.sim.isEmpty() || !row.recipient_ids.isEmpty())
            std::abort();
    }
    for (const STUTACALL &row : readCallRows(reply)) {
        if (row.id.isEmpty() || row.sim.isEmpty())
            std::abort();
    }
    for (const STUTADATA &row : readDataRows(reply)) {
        if (row.id.isEmpty())
            std::abort();
    }
    readGroupRows(reply);
    readThreadRows(reply);
    readCanonicalAddressRows(reply);
    readConstantRows(reply);
    return 0;
}

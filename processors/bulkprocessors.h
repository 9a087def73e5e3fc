// Hooks the processors of this folder into the bulk data channel, which knows nothing of them.
#pragma once

// Registers the table pulls' builders (140001-140008) and the handlers of the table pulls and of
// the start-up pages with the channel. Called at start-up; calling it again changes nothing.
void installBulkProcessors();

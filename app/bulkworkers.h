// The long-lived threads of the bulk data channel and the load monitor, as the start-up runs them.
#pragma once

// Installs the start, stop and wait hooks of the load monitor, the two bulk managers and the push
// connection, and hands the push connection's messages to the receive side.
void installBulkChannelWorkers();

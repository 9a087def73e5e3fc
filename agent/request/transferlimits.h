// The size and time limits of the agent exchanges, as the configuration sets them.
#pragma once

// Reads AGENTREPLYMAXMB, AGENTITEMMAXMB, PUSHBUFFERMAXMB and EXCHANGEMAXSEC of [SYSTEM] <SYSINFO>
// into the bulk channel's pacing and the request threads' limits. Only the keys present and in
// range override what is set; the others keep their values.
void loadTransferLimits();

// The request-thread classes of the single commands, one per agent command (AP + the command).
// Each only chooses its style, what it carries into the result and its hand-shake.
#pragma once

#include "agent/request/agentrequestthread.h"

#define MARLO_AP_CLASS(Name, ...)                                        \
    class Name : public AgentRequestThread                               \
    {                                                                    \
    public:                                                              \
        Name() : AgentRequestThread(__VA_ARGS__) {}                      \
    };

// "new_initSdcard": one at a time, no result when the agent cannot be reached.
MARLO_AP_CLASS(APInitSdcard, SingleFlight, CarryNothing)

MARLO_AP_CLASS(APContactDelete, EventLoop, CarryArguments)
MARLO_AP_CLASS(APContactStarred, EventLoop, CarryFirstTwoArguments)
MARLO_AP_CLASS(APGroupsUpdate, EventLoop, CarryArguments)
MARLO_AP_CLASS(APGroupsDelete, EventLoop, CarryFirstArgument)
MARLO_AP_CLASS(APGroupsInsert, EventLoop, CarryFirstArgument)
MARLO_AP_CLASS(APContactUpdate, EventLoop, CarryExtraAndThirdArgument, SendSecondArgument, true)
MARLO_AP_CLASS(APContactInsert, EventLoop, CarryExtra, SendSecondArgument, true)
MARLO_AP_CLASS(APContactNewPhoto, EventLoop, CarryExtra, SendPhotoFile, true)

MARLO_AP_CLASS(APSmsDelConversation, EventLoop, CarryArguments)
MARLO_AP_CLASS(APSmsDelete, EventLoop, CarryArguments)

MARLO_AP_CLASS(APCallLogsDelete, EventLoop, CarryArguments)
MARLO_AP_CLASS(APSmsQueryThreads, EventLoop, CarryNothing)
MARLO_AP_CLASS(APSmsQuery, EventLoop, CarryNothing)
MARLO_AP_CLASS(APCallLogsQuery, EventLoop, CarryNothing)
MARLO_AP_CLASS(APCall, EventLoop, CarryNothing)

MARLO_AP_CLASS(APSetWallPaper, EventLoop, CarryNothing)
MARLO_AP_CLASS(APSetRingTone, EventLoop, CarryNothing)
MARLO_AP_CLASS(APDeleteMusicFile, EventLoop, CarryArguments)
MARLO_AP_CLASS(APDeletePicFile, EventLoop, CarryArguments)
MARLO_AP_CLASS(APDeleteVideoFile, EventLoop, CarryNothing)

#undef MARLO_AP_CLASS

// The selected phone, where its agent is reached, and the request counters. Read from any thread.
#pragma once

#include "core/sessionrecords.h"

#include <QString>

#include <atomic>
#include <functional>

// The selected phone: its identity and whether the agent may be used.
struct CurrentDevice
{
    STUUSBINFO info;
    bool selected = false;
};

// A copy of the selected phone, taken under its mutex.
CurrentDevice currentDeviceInfo();
// The adb serial (or WLAN address) of the selected phone; empty while none is selected.
QString currentDeviceSerial();
// Replaces the selected phone as a whole. A writer that changes one field takes a copy,
// changes it and stores it back (or uses updateCurrentDevice to do that under one lock).
void setCurrentDevice(const CurrentDevice &device);
// Changes fields of the selected phone in one step, so two writers never undo each other.
void updateCurrentDevice(const std::function<void(CurrentDevice &)> &change);
// True while a phone is selected; gates every request to the phone and every local query.
bool hasCurrentDevice();

// The agent's address: "127.0.0.1" (USB, through the adb forward) or the phone's WLAN address.
QString agentHost();
void setAgentHost(const QString &host);

// The agent's TCP port: PORTCLIENT (see configuredAgentPort()).
extern std::atomic<int> agentPort;

// Request counters; each builder takes the current value and increments it in one step.
extern std::atomic<qint64> agentRequestSeq;
extern std::atomic<qint64> httpRequestSeq;

// Facts of the selected phone's storage, false after a phone change.
extern std::atomic<bool> phoneHasSdCard;
extern std::atomic<bool> phoneHasTwoSdCards;

// Sets phoneHasSdCard from the memory reply: false when it holds "sd_total":-1.
bool updatePhoneHasSdCard(const QString &memoryReply);
// Sets phoneHasTwoSdCards from the memory reply: false when it holds "double_sdcard":false.
bool updatePhoneHasTwoSdCards(const QString &memoryReply);

// The selected phone's common information, with a lock of its own.
PhoneCommonInfo phoneCommonInfo();
void setPhoneCommonInfo(const PhoneCommonInfo &info);
// Changes fields of the record in one step under its lock.
void updatePhoneCommonInfo(const std::function<void(PhoneCommonInfo &)> &change);

// "platform=..&brand=..&model=..&screen_width=..&screen_height=..&android_apilevel=..&android_screenlayout=.."
QString phoneInfoQuery(const PhoneCommonInfo &info);
// IMEI, manufacturer, model, device type, "android " + SDK, network type, density, program version,
// joined by tabs.
QString phoneFactsLine(const PhoneCommonInfo &info);
// Milliseconds since 1970 (0 when not a number) as the local date "yyyy-MM-dd".
QString formatMsDate(const QString &milliseconds);

// What the adb media workers share: the adb client's argument lists (its answers are read by
// device/adboutput.h) and the phone paths handed to it.
#pragma once

#include "device/adboutput.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The last four characters of the text (".jpg" of "a.jpg").
QString lastFourChars(const QString &text);

// A phone path as the adb client must receive it: its UTF-8 bytes, whatever the PC's locale.
QString phonePathArgument(const QString &phonePath);

// A phone path the adb client may be given: absolute, so never read as one of its options.
bool isPhonePath(const QString &phonePath);

// "-s <serial> <words...>": the adb client's arguments for one command on the phone.
QStringList adbArguments(const QString &serial, const QStringList &words);


// The user's settings, the .apk association, the start at login and the driver step, plugged into
// the window's seams (app/shellseams.h).
#pragma once

class MARLO;
class UserSetting;
class ApkFileAssociations;

// Sets saveSettings, restoreDefaultSettings, apkAssociationInPlace, applyStartWithSystem,
// showConfirmationBox and downloadDriver; entries a test put in place are kept.
void installDesktopSeams();

// Once the window exists: the driver step, owned by the window, follows the device manager's
// phones without access and the window's phone changes.
void connectDriverManager(MARLO *window);

// The settings store and the association, made on first use (children of the application).
UserSetting *userSetting();
ApkFileAssociations *apkFileAssociations();

// The maker's web services in the window's life: the run's and the phone's logs, the download
// counters, the feedback and the self-update, plugged into shellSeams() and the start-up hooks.
#pragma once

#include <QString>

class QSystemTrayIcon;

// Sets the web-service entries of shellSeams() and the phone-facts upload of the start-up hooks.
void installWebServiceSeams();

// Tells the user, once, through the tray, that a checked update package waits in the folder; a
// click on the message opens the folder.
void announceUpdateReady(QSystemTrayIcon *tray, const QString &version, const QString &folder);

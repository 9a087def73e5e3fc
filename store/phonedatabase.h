// The selected phone's database file as the store sees it. The phone session sets it when a phone
// is selected (and clears it when none is); queries and processors read it at the time of each call.
#pragma once

#include <QString>

// The full path of the selected phone's database file; empty while no phone is selected.
QString phoneDatabasePath();
// Replaces the path and starts a new phone generation, even when the path is the same: local
// queries queued before the change belong to the previous phone and are dropped.
void setPhoneDatabasePath(const QString &path);
// Grows by one with every setPhoneDatabasePath.
quint64 phoneDatabaseGeneration();

// Rows of the builder tests.
#pragma once

#include "core/sessionrecords.h"

#include <QStringList>

// Builds the request of a code with its builder (plain or chosen by code).
STUSKTREQ buildFor(int code, const QStringList &args);
void addBuilderTextRows();
void addBuilderRefusalRows();

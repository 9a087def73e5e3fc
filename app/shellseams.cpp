/*
 * Holds the one shared ShellSeams, created on the first call.
 */
#include "app/shellseams.h"

ShellSeams &shellSeams()
{
    static ShellSeams seams;
    return seams;
}

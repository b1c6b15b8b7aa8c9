/*
 * Two file-access calls that ignore their argument and always return 0.
 */
#include "app/core/globals.h"

qint32 beginFileAccess(qint32)
{
    return 0;
}

qint32 endFileAccess(qint32)
{
    return 0;
}

#include "app/core/globals.h"

bool detailsVisible = true;
bool msgOpen = false;
qint32 msgResult = 0;

qint32 beginFileAccess(qint32)
{
    return 0;
}

qint32 endFileAccess(qint32)
{
    return 0;
}

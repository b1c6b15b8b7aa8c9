#include "pthash.h"

PTHASH_EXPORT const char *PTHashVersion(void)
{
    return "PTHash 1.0";
}

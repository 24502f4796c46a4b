/* The result codes a caller of "ZT Sorvel Suite" meets.

   Every function returns a ResultCode: 0 is success. The module's own codes
   are four characters packed first character in the most significant byte
   ('CANT' is 0x43414E54). Any other non-zero value is a code of the host,
   answered by one of its operations during the call and passed on unchanged
   (an allocation the host refused, a handle it does not know). Plain C. */
#ifndef SORVEL_SORVELRESULTS_H
#define SORVEL_SORVELRESULTS_H

#include "HostTypes.h"

enum SorvelResult {
    kSorvelOK = 0,
    /* '!MEM': memory for the call's grids or blocks could not be had. */
    kSorvelErrNoMemory = 0x214D454D,
    /* 'CANT': a condition of the call failed or an argument was refused:
       null params, profiles or arts; a path with no segments; profile
       arrays shorter than the paths' segments; every falloff distance 0 or
       less; a raster 1 pixel wide or high, or past 32-bit pixel counts; a
       resolution that is no positive number; values the grids cannot hold. */
    kSorvelErrCant = 0x43414E54,
    /* '!IMP': diffusePaths with a constant pathValue below 1.0; lay a value
       below 1 as a profile (one entry per segment) instead. */
    kSorvelErrNotImplemented = 0x21494D50
};

#endif

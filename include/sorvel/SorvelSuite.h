/* "ZT Sorvel Suite": the service this module publishes to other plug-ins.

   A client plug-in acquires the suite from the host by name and version
   (kSorvelSuiteName, kSorvelSuiteVersion) and calls its five functions
   directly. Records are little-endian with the byte offsets given beside
   each field; they are a binary interface. Plain C, so C clients can use it.

   Threads: every function runs to completion on the caller's thread; the
   module starts no thread and takes no lock.

   Results: 0 or a code of SorvelResults.h ('!MEM', 'CANT', '!IMP'), or a
   host code passed on unchanged. A raster art a function makes is a new art
   in the host's document, owned by the document like any art the caller
   made: the caller keeps it, moves it or removes it with the host's art
   suite. On failure nothing the call made is left in the document. */
#ifndef SORVEL_SORVELSUITE_H
#define SORVEL_SORVELSUITE_H

#include "HostTypes.h"
#include "SorvelRasters.h"
#include "SorvelResults.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define kSorvelSuiteName "ZT Sorvel Suite"
#define kSorvelSuiteVersion 1
#define kSorvelSuiteInternalVersion 1

/* Bits of SorvelParams.flags. All of them steer the art function (slot 4);
   no result of the path function (slot 5) depends on them.

   The art function renders the artwork twice, once over a white background
   and once over a black one. D below is, per pixel, the byte over white minus
   the byte over black: 255 where no art covers the pixel, 0 where opaque art
   covers it wholly, in between at soft edges and under transparent art. A
   pixel with D >= 254 is background; by default those pixels are fixed and
   everything the art covers is filled in by the diffusion. */
enum SorvelFlag {
    kSorvelInvertMask = 0x0001,        /* fix cells where D < 254 instead of D >= 254 */
    kSorvelSwapRenderOptions = 0x0002, /* the output is the rendering over white, not black */
    kSorvelSeedFromPixels = 0x0004,    /* load grid values from each plane's pixels */
    kSorvelPositiveWeight = 0x0008,    /* keep the falloff weight positive (push up) */
    kSorvelInvertOutput = 0x0010,      /* output bytes become 255 - b */
    kSorvelFeatherLow = 0x0020,        /* ease the low end over featherAmount */
    kSorvelFeatherHigh = 0x0040,       /* ease the high end over featherAmount */
    kSorvelPadBounds = 0x0080,         /* grow the artwork's bounds by 2 on each side */
    kSorvelThreePlanes = 0x0100        /* rasterize into three planes instead of one */
    /* bits 9 to 15 are stored by the default sets and read by nothing */
};

/* Placement codes for diffuseArt, passed to the host's rasterizer as they
   are: the host decides where in its paint order each puts the new art. */
enum SorvelPlacement {
    kSorvelPlaceWithReference = 2, /* beside `reference`: the module's own comparison rendering */
    kSorvelPlaceAboveAll = 5       /* above every art; `reference` null */
};

/* Parameters of a call; fill with one of the three default functions.
   diffuseArt reads every field but reservedReal. diffusePaths reads only
   iterations and maxDepth (its falloffs come from PathProfiles; its grid
   is one cell per art unit, whatever the resolution). */
typedef struct SorvelParams {
    float falloffDistance; /*  0: in grid cells (pixels of the rasterized art) */
    float resolution;      /*  4: pixels per point, above 0; art is rasterized at 72 x resolution dpi */
    float featherAmount;   /*  8: width of each feather band, a fraction of the 8-bit range
                                  (0 to 0.5: past 0.5 the two bands overlap) */
    int16_t maxDepth;      /* 12: coarser solver levels allowed: 0 none, negative no limit */
    int16_t iterations;    /* 14: relaxation sweeps per level; 0 or less: no sweep, the
                                  grid keeps its fixed cells and starting values */
    float reservedReal;    /* 16: 1.0 in every default set; read by nothing */
    uint16_t flags;        /* 20: SorvelFlag bits */
    uint8_t unused22[2];   /* 22: neither written by the default sets nor read */
} SorvelParams;

/* One entry of a value profile: `second` is the value at an anchor, `first`
   the control value before it; `third` is read only at a path's first anchor,
   as the value where the path starts. */
typedef struct AnchorValues {
    float first;  /* 0 */
    float second; /* 4 */
    float third;  /* 8 */
} AnchorValues;

/* Either a pointer to anchorCount AnchorValues or a constant in the first four bytes. */
typedef union ProfileQuantity {
    AnchorValues* profile;
    float constant;
} ProfileQuantity;

/* The value quantities of diffusePaths. Arrays hold one entry per segment
   (anchor) of every path, paths in list order: anchorCount is the sum of the
   paths' segment counts, and an array shorter than that is refused ('CANT').
   The function scales the falloff arrays in place during the call by 1/max
   (max the largest falloff value) and multiplies them back, so they must be
   writable and not shared with a concurrent call; each value comes back as
   v x (1/max) x max in single precision, bit for bit v when max is a power of
   two, otherwise possibly off in the last bit.
   Refused: every falloff value 0 or less ('CANT'); a constant pathValue
   below 1.0 ('!IMP': give a value below 1 as a profile instead). */
typedef struct PathProfiles {
    int32_t falloffAIsProfile;  /*  0: non-zero: falloffA points to an array */
    int32_t falloffBIsProfile;  /*  4 */
    int32_t pathValueIsProfile; /*  8 */
    int16_t anchorCount;        /* 12: entries in each array: one per segment of every path */
    uint8_t unused14[2];        /* 14 */
    ProfileQuantity falloffA;   /* 16: falloff distance on side A, in art units */
    ProfileQuantity falloffB;   /* 24: falloff distance on side B */
    ProfileQuantity pathValue;  /* 32: the value laid along the paths, 1.0 = full */
    int32_t falloffFieldOnly;   /* 40: non-zero: the output is the falloff field itself */
    int32_t spreadPathValue;    /* 44: non-zero: the path value spreads away from the paths */
} PathProfiles;

/* The suite's function table; the order is part of the binary interface. */
typedef struct SorvelSuite {
    /* Slot 1. Fills params with the feather set: falloffDistance = distance x
       resolution (single precision), featherAmount as given, flags 0x54A8.
       Writes nothing else (bytes 22 and 23 keep their contents). Returns 0. */
    ResultCode (*setFeatherDefaults)(SorvelParams* params, float distance, float resolution,
                                     float featherAmount);
    /* Slot 2. The colour set: as slot 1 with featherAmount 0 and flags 0x930F. Returns 0. */
    ResultCode (*setColorDefaults)(SorvelParams* params, float distance, float resolution);
    /* Slot 3. The falloff set: falloffDistance 20 whatever the resolution,
       featherAmount 0, flags 0x1A05. Returns 0. */
    ResultCode (*setFalloffDefaults)(SorvelParams* params, float resolution);
    /* Slot 4. Rasterizes `arts` (paths, compound paths, groups) over their
       bounds (grown by 2 units on each side with kSorvelPadBounds) at
       params->resolution and diffuses each plane into the new raster art.
       `placement` and `reference` go unchanged to the host's rasterizer,
       which places the raster art in the document's paint order with them:
       reference null or a live art, placement one of the host's codes (the
       module itself uses kSorvelPlaceAboveAll for the path function's art).
       Returns 0 and the art in *result, or a failure code with *result null.
       With count 0 or arts null it returns 0 at once and leaves *result
       untouched. Cancel: the host's cancel poll is asked between sweeps; a
       cancelled call still returns 0 and the art as far as it got.
       Reads every field of params but reservedReal. */
    ResultCode (*diffuseArt)(const ArtHandle* arts, int32_t count, const SorvelParams* params,
                             uint16_t placement, ArtHandle reference, ArtHandle* result);
    /* Slot 5. Makes a new 8-bit raster art from `paths` and their profiles,
       one pixel per art unit over the paths' bounds grown by 1.2 times the
       largest falloff on each side, placed over them above all art. Scales
       `profiles` in place and restores it before returning (see
       PathProfiles). Reads only params->iterations and params->maxDepth.
       Returns 0 and the art in *result, or a failure code with *result null.
       With count 0 or less it returns 0 at once and leaves *result untouched.
       The two unused arguments are not read. It never polls for cancel. */
    ResultCode (*diffusePaths)(const ArtHandle* paths, int32_t count, const SorvelParams* params,
                               PathProfiles* profiles, void* unused1, void* unused2, ArtHandle* result);
} SorvelSuite;

#ifdef __cplusplus
#define SORVEL_STATIC_ASSERT static_assert
#else
#define SORVEL_STATIC_ASSERT _Static_assert
#endif

SORVEL_STATIC_ASSERT(sizeof(SorvelParams) == 24, "SorvelParams is 24 bytes");
SORVEL_STATIC_ASSERT(offsetof(SorvelParams, maxDepth) == 12, "maxDepth at 12");
SORVEL_STATIC_ASSERT(offsetof(SorvelParams, iterations) == 14, "iterations at 14");
SORVEL_STATIC_ASSERT(offsetof(SorvelParams, reservedReal) == 16, "reservedReal at 16");
SORVEL_STATIC_ASSERT(offsetof(SorvelParams, flags) == 20, "flags at 20");
SORVEL_STATIC_ASSERT(sizeof(AnchorValues) == 12, "AnchorValues is 12 bytes");
/* PathProfiles holds pointers: its offsets are the host's, with 64-bit
   pointers. A program of 32-bit pointers (the WebAssembly build) links the
   module and its client together, so both share its one layout. */
#define SORVEL_AT64(cond) (sizeof(void*) != 8 || (cond))
SORVEL_STATIC_ASSERT(SORVEL_AT64(sizeof(PathProfiles) == 48), "PathProfiles is 48 bytes");
SORVEL_STATIC_ASSERT(SORVEL_AT64(offsetof(PathProfiles, anchorCount) == 12), "anchorCount at 12");
SORVEL_STATIC_ASSERT(SORVEL_AT64(offsetof(PathProfiles, falloffA) == 16), "falloffA at 16");
SORVEL_STATIC_ASSERT(SORVEL_AT64(offsetof(PathProfiles, falloffB) == 24), "falloffB at 24");
SORVEL_STATIC_ASSERT(SORVEL_AT64(offsetof(PathProfiles, pathValue) == 32), "pathValue at 32");
SORVEL_STATIC_ASSERT(SORVEL_AT64(offsetof(PathProfiles, falloffFieldOnly) == 40), "falloffFieldOnly at 40");
SORVEL_STATIC_ASSERT(SORVEL_AT64(offsetof(PathProfiles, spreadPathValue) == 44), "spreadPathValue at 44");
#undef SORVEL_AT64
SORVEL_STATIC_ASSERT(sizeof(SorvelSuite) == 5 * sizeof(void*), "five slots");

#ifdef __cplusplus
}
#endif

#endif

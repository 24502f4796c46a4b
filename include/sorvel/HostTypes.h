/* Basic types shared by the host's interfaces and the public client header.
   Plain C, so that a client plug-in written in C can include it. */
#ifndef SORVEL_HOSTTYPES_H
#define SORVEL_HOSTTYPES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Result of every host operation and every suite function: 0 is success.
   Four-character codes are packed first character in the most significant byte. */
typedef int32_t ResultCode;

/* Opaque host references: the module never looks inside them. */
typedef struct ArtObject* ArtHandle;
typedef struct ArtSetObject* ArtSetHandle;
typedef struct PluginObject* PluginHandle;

#ifdef __cplusplus
}
#endif

#endif

/* A test add-on written in C that exports MOD_Initialize but not
   MOD_OnMainMenu, for addon-host's missing-export error. Being C, it also
   shows that the add-on header works for C authors. */
#include "addon/mod_api.h"

MOD_EXPORT bool MOD_CDECL MOD_Initialize(const ModHostRecord* host) { return host != NULL; }

/* A test add-on written in C whose draw calls exercise addon-host's line
   format: drawing during initialisation, frames without draw calls, texts
   that need escaping, a null path. It refuses a screen width of 0. */
#include "addon/mod_api.h"

static ModDrawTextFn drawText;
static ModDrawImageFn drawImage;

MOD_EXPORT bool MOD_CDECL MOD_Initialize(const ModHostRecord* host) {
  drawText = host->drawText;
  drawImage = host->drawImage;
  drawText(host->versionText, host->screenWidth, host->screenHeight, 0x12345678u, 0);
  return host->screenWidth != 0;
}

/* Nothing before time 0; from then on one odd text and one image with no path. */
MOD_EXPORT void MOD_CDECL MOD_OnMainMenu(float t) {
  if (t < 0.0f) return;
  drawText("say \"hi\"\\\n\t\2007", -1, INT32_MAX, 0u, -5);
  drawImage(NULL, INT32_MIN, 0, -t, 1.0f / t);
}

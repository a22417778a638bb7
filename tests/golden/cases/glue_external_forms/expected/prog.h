#define ReadHp_ 1 //UserFunc
#define WriteHp_ 2 //UserFunc
#define plain_ 0 //ExternFlag
#define coded_ 1 //ExternFlag
#define bound_ 2 //ExternFlag
#define title_ 1 //ExternStringFlag
#define hero_ 2 //ExternStringFlag
#define counted_ 3 //ExternFlag
#define ratio_ 4 //ExternFlag
#define motto_ 3 //ExternStringFlag
#define hp_ 5 //ExternFlag
#define Gold_ 6 //ExternFlagArray
#define Names_ 4 //ExternStringFlagArray
#define Stock_ 10 //ExternFlagArray
#define hall_door_ 15 //ExternFlag
extern int door;
extern int g_ratio[7 % 2];
extern long counted;
extern int g_level;
extern int plain;
extern char hero[256];
#include "title.h"

//External Arrays:
extern int Stock[5];
extern int Gold[4];
extern char *Names[2];

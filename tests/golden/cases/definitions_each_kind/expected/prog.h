#define Max_ 20 //Const
#define Auto_ -11111 //Const
#define Hello_ "hi there" //StringConst
//#define Path_ "c:\games" //StringConst
//#define Quote_ "say "yes"" //StringConst
#define Stage_ 0 //Flag
#define Name_ 1 //StringFlag
#define Gold_ 1 //FlagArray
#define Titles_ 2 //StringFlagArray
#define Health_ 5 //ExternFlag
#define Lang_ 5 //ExternStringFlag
#define Scores_ 6 //ExternFlagArray
#define Names_ 6 //ExternStringFlagArray
#define Heal_ 1 //UserFunc
#define box_ 0 //Object
#define hall_door_ 17 //Flag
#define hall_Width_ 3 //Const
extern int Health;
extern char game.language[256];

//External Arrays:
extern int Scores[10];
extern char *Names[2];

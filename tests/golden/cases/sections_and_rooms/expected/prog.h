#define hall_door_ 0 //Flag
#define hall_sign_ 1 //StringFlag
#define only_ 1 //Flag

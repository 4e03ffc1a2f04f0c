// The autostart entry. Nothing to bring up to date yet.
#include "app/Autostart.h"

void UpdateAutostart(bool, int) {}

// The autostart entry of the program (an XDG autostart file per monitor).
#pragma once

// Brings an autostart entry written by an older version up to date; run at every start.
void UpdateAutostart(bool preview, int monitor_index);

// Routes the sound layer's reports (no device, a sound that cannot be loaded) into the program's
// log as red error lines.
#pragma once

class log_stream;

// From now on every sound report becomes an error line of `log` (function "Sound").
void RouteSoundLog(log_stream& log);
// Back to standard error (before the log is closed).
void UnrouteSoundLog();

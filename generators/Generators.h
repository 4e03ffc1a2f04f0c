// The sprite particle generators' scene classes.
#pragma once

// Registers every concrete generator class with the scene-object registry. Safe to call more
// than once.
void RegisterGeneratorsClasses();

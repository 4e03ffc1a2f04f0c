// The test program's operator new counts every allocation (defined in its own file so that
// no test sees the replaced operators inline).
#pragma once

long AllocationCount();

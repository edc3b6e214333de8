#pragma once
// <windows.h> the one way this folder's Windows branches include it: without
// its min and max macros, which break std::min and std::max. For the .cpp
// files of src/platform/ only, inside their Windows branch.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

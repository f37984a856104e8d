// libFuzzer target for the icon-family reader: the checks of png_fuzz.cpp
// on graphics::decodeICNS (every member is read, the largest returned).
#define IMAGE_FUZZ_READER decodeICNS
#include "png_fuzz.cpp"

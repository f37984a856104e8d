// libFuzzer target for the BMP reader: the checks of png_fuzz.cpp.
#define IMAGE_FUZZ_READER decodeBMP
#include "png_fuzz.cpp"

// libFuzzer target for the TIFF reader: the checks of png_fuzz.cpp.
#define IMAGE_FUZZ_READER decodeTIFF
#include "png_fuzz.cpp"

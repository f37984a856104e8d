// libFuzzer target for the JPEG reader: the checks of png_fuzz.cpp.
#define IMAGE_FUZZ_READER decodeJPEG
#include "png_fuzz.cpp"

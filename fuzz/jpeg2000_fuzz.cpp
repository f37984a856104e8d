// libFuzzer target for the JPEG 2000 reader (files and bare codestreams):
// the checks of png_fuzz.cpp.
#define IMAGE_FUZZ_READER decodeJPEG2000
#include "png_fuzz.cpp"

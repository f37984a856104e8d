// libFuzzer target for the GIF reader (first frame): the checks of
// png_fuzz.cpp on graphics::decodeGIF.
#define IMAGE_FUZZ_READER decodeGIF
#include "png_fuzz.cpp"

// orvel-artwork DIR: writes every picture of the bundle into DIR.
// orvel-artwork --list: prints the table (name, format, size), one a line.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tools/artwork/Artwork.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr, "usage: orvel-artwork DIR | --list\n");
    return 2;
  }
  if (std::strcmp(argv[1], "--list") == 0) {
    for (const artwork::Artwork& a : artwork::table()) {
      const char* format = a.format == artwork::Format::gif ? "gif" : a.format == artwork::Format::png ? "png" : "icns";
      std::printf("%s\t%s\t%dx%d\n", a.name.c_str(), format, a.width, a.height);
    }
    return 0;
  }
  std::string error;
  bool written = false;
  try {
    written = artwork::writeAll(argv[1], error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!written) {
    std::fprintf(stderr, "orvel-artwork: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// The image readers through their public doors: image sources, PNG data
// providers, graphics importers and icon families.
#include "GraphicsTestSupport.h"

namespace {

using namespace gtest_graphics;

// A 4 x 3 picture: red left half, blue right half, a green pixel at (3, 2)
// and a half-transparent white one at (0, 2).
uint32_t sample(int x, int y) {
  // The two single pixels are tested before the red and blue split, because (3, 2) would otherwise
  // come out blue and (0, 2) red. The split is fixed at column 2, so in the 64 x 64 and 32 x 32
  // pictures made from this function only the two leftmost columns are red, apart from those
  // single pixels.
  if (x == 3 && y == 2) return kGreen;
  if (x == 0 && y == 2) return 0x80FFFFFF;
  return x < 2 ? kRed : kBlue;
}

class DecodeTest : public TempDirTest {
 protected:
  // Opens the file as an image source and answers its first image.
  Owned<CGImageRef> sourceImage(const std::string& file, CGImageSourceStatus* status = nullptr) {
    Owned<CFURLRef> url(urlFor(file));
    Owned<CGImageSourceRef> source(CGImageSourceCreateWithURL(url.get(), nullptr));
    // Without a source the function returns before it touches the status, so the caller's own
    // starting value survives. Callers therefore start with a status they do not expect, which
    // makes an untouched value show up as a failure.
    if (!source) return nullptr;
    if (status) *status = CGImageSourceGetStatus(source.get());
    // The create call hands over one reference, which Owned takes. A null image is passed on as an
    // empty Owned, and the status has already been stored by then, so a refused picture still
    // reports why.
    return Owned<CGImageRef>(CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr));
  }
};

TEST_F(DecodeTest, PngDecodesWithSizeAndPixels) {
  std::string file = write("a.png", makePNG(4, 3, sample));
  CGImageSourceStatus status = kCGImageStatusUnknownType;
  Owned<CGImageRef> image = sourceImage(file, &status);
  ASSERT_TRUE(image);
  EXPECT_EQ(status, kCGImageStatusComplete);
  EXPECT_EQ(CGImageGetWidth(image.get()), 4u);
  EXPECT_EQ(CGImageGetHeight(image.get()), 3u);
  EXPECT_EQ(imagePixel(image.get(), 0, 0), kRed);
  EXPECT_EQ(imagePixel(image.get(), 3, 0), kBlue);
  EXPECT_EQ(imagePixel(image.get(), 3, 2), kGreen);
  // The expected value has straight, not premultiplied, colour: half-transparent white must read
  // as 0x80FFFFFF, where a premultiplied reading would give 0x80808080. Alpha may be off by one
  // for rounding, but the colour must come back exactly.
  const uint32_t translucent = imagePixel(image.get(), 0, 2);
  EXPECT_NEAR(int(translucent >> 24), 0x80, 1);
  EXPECT_EQ(translucent & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(DecodeTest, PngDataProviderMakesTheSameImage) {
  Bytes png = makePNG(4, 3, sample);
  Owned<CFDataRef> data(CFDataCreate(nullptr, png.data(), CFIndex(png.size())));
  CGDataProviderRef provider = CGDataProviderCreateWithCFData(data.get());
  ASSERT_NE(provider, nullptr);
  CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
  // The provider is released before the image is measured and read, so the image has to hold on to
  // whatever it still needs from it.
  CGDataProviderRelease(provider);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(CGImageGetWidth(image), 4u);
  EXPECT_EQ(imagePixel(image, 3, 2), kGreen);
  // Matches the false given for interpolation when the image was created.
  EXPECT_FALSE(CGImageGetShouldInterpolate(image));
  CGImageRelease(image);

  // A provider over a GIF or over a file that is gone gives no PNG image.
  Bytes gif = makeGIF(2, 2, {0xFF0000}, {0, 0, 0, 0});
  // The provider refers to the vector's bytes without copying them, and with a null callback
  // nobody is told when they are no longer needed. The vector therefore has to outlive the
  // provider, as it does here.
  CGDataProviderRef gifProvider = CGDataProviderCreateWithData(nullptr, gif.data(), gif.size(), nullptr);
  EXPECT_EQ(CGImageCreateWithPNGDataProvider(gifProvider, nullptr, true, kCGRenderingIntentDefault), nullptr);
  CGDataProviderRelease(gifProvider);
  Owned<CFURLRef> missing(urlFor(path("missing.png")));
  // For a missing file the refusal comes one step earlier than for the GIF: no provider is made at
  // all, so there is nothing to pass to the PNG call or to release.
  EXPECT_EQ(CGDataProviderCreateWithURL(missing.get()), nullptr);
}

TEST_F(DecodeTest, DataProviderReleasesCallerBytesOnce) {
  struct Info {
    int calls = 0;
    const void* data = nullptr;
  } info;
  static const uint8_t bytes[4] = {1, 2, 3, 4};
  // The callback is a plain function pointer, so the lambda cannot capture anything. It reaches
  // the counter through the info pointer, which the provider passes back unchanged as the first
  // argument.
  CGDataProviderRef provider = CGDataProviderCreateWithData(&info, bytes, sizeof bytes, [](void* i, const void* d, size_t) {
    auto* in = static_cast<Info*>(i);
    ++in->calls;
    in->data = d;
  });
  // Retain raises the count from 1 to 2 and release brings it back to 1, so the callback must not
  // have run yet. Only the later release, which drops the count to 0, may trigger it.
  CGDataProviderRetain(provider);
  CGDataProviderRelease(provider);
  EXPECT_EQ(info.calls, 0);
  Owned<CFDataRef> copy(CGDataProviderCopyData(provider));
  ASSERT_EQ(CFDataGetLength(copy.get()), 4);
  EXPECT_EQ(CFDataGetBytePtr(copy.get())[3], 4);
  // The copied data is still alive here, yet the callback is expected at once. The copy must
  // therefore not delay the moment when the caller gets its bytes back.
  CGDataProviderRelease(provider);
  EXPECT_EQ(info.calls, 1);
  EXPECT_EQ(info.data, bytes);
}

TEST_F(DecodeTest, GifDecodesPaletteAndTransparency) {
  // 3 x 2: index 2 is transparent.
  std::vector<uint8_t> indices = {0, 1, 2, 1, 0, 0};
  // With two rows the interlaced order is the same as the plain one: row 0 comes in the first pass
  // and row 1 in the last. This loop thus checks that the flag is accepted along with
  // transparency; the order of rows is checked by the nine-row test.
  for (bool interlace : {false, true}) {
    SCOPED_TRACE(interlace ? "interlaced" : "plain");
    std::string file = write("a.gif", makeGIF(3, 2, {0xFF0000, 0x00FF00, 0x0000FF}, indices, 2, interlace));
    Owned<CGImageRef> image = sourceImage(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(CGImageGetWidth(image.get()), 3u);
    EXPECT_EQ(CGImageGetHeight(image.get()), 2u);
    EXPECT_EQ(imagePixel(image.get(), 0, 0), kRed);
    EXPECT_EQ(imagePixel(image.get(), 1, 0), kGreen);
    // A transparent pixel must be zero in all four channels, not blue with zero alpha, although
    // index 2 has a blue palette entry.
    EXPECT_EQ(imagePixel(image.get(), 2, 0), 0u);
    EXPECT_EQ(imagePixel(image.get(), 0, 1), kGreen);
  }
}

TEST_F(DecodeTest, GifRowsLandInOrderWhenInterlaced) {
  // Nine rows, each its own colour index, so every interlace pass counts.
  std::vector<uint32_t> palette;
  // Interlaced GIF rows are stored as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7. Nine is the
  // smallest height at which the first pass, with its step of eight, has a second row to place.
  std::vector<uint8_t> indices;
  for (int y = 0; y < 9; ++y) {
    // Each row gets its own red level: row 5 has 5 * 20 = 100, so it must read 0xFF640000. The
    // highest level is 160, which fits the byte. Row 0 is black and must still be opaque, as the
    // -1 asks for no transparent index.
    palette.push_back(uint32_t(y * 20) << 16);
    indices.push_back(uint8_t(y));
  }
  Owned<CGImageRef> image = sourceImage(write("rows.gif", makeGIF(1, 9, palette, indices, -1, true)));
  ASSERT_TRUE(image);
  for (int y = 0; y < 9; ++y) EXPECT_EQ(imagePixel(image.get(), 0, y), 0xFF000000u | (uint32_t(y * 20) << 16)) << y;
}

// An icon family with PNG members of 16 (red), 32 (green) and 128 (blue).
Bytes threeSizeFamily() {
  // The largest member is stored in the middle, so a reader that simply took the first or the last
  // one would fail the test for the largest.
  return makeICNS({{'icp4', solidPNG(16, 16, kRed)}, {'ic07', solidPNG(128, 128, kBlue)},
                   {'icp5', solidPNG(32, 32, kGreen)}});
}

TEST_F(DecodeTest, IcnsImageIsTheLargestMember) {
  Owned<CGImageRef> image = sourceImage(write("a.icns", threeSizeFamily()));
  ASSERT_TRUE(image);
  EXPECT_EQ(CGImageGetWidth(image.get()), 128u);
  EXPECT_EQ(imagePixel(image.get(), 64, 64), kBlue);
}

TEST_F(DecodeTest, IcnsClassicMembersWithMasks) {
  // 16: a vertical gradient in red with a left half masked out; 32: raw
  // four-byte pixels without a mask; 128: the 'it32' form with its four
  // leading zero bytes.
  auto small = [](int x, int y) { return (x < 8 ? 0x00000000u : 0xFF000000u) | (uint32_t(y * 16) << 16) | 0x3344; };
  Bytes raw32;
  // The first byte of every pixel is 0 and must not be taken for alpha: with no mask in the
  // family, the expected result is the opaque 0xFF102030.
  for (int i = 0; i < 32 * 32; ++i) raw32.insert(raw32.end(), {0, 0x10, 0x20, 0x30});
  Bytes it32 = {0, 0, 0, 0};
  auto big = [](int x, int) { return 0xFF000000u | uint32_t(x) << 8; };
  Bytes packedBig = packClassic(128, big);
  it32.insert(it32.end(), packedBig.begin(), packedBig.end());
  Bytes family = makeICNS({{'is32', packClassic(16, small)},
                           {'s8mk', classicMask(16, small)},
                           {'il32', raw32},
                           {'it32', it32},
                           {'t8mk', classicMask(128, big)}});
  std::vector<graphics::IconMember> members;
  // Five entries go in and three members come out, because each mask is merged into the picture of
  // its size instead of being counted by itself.
  ASSERT_EQ(graphics::readIconFamily(family, members), graphics::DecodeStatus::ok);
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].side, 16u);
  EXPECT_EQ(members[1].side, 32u);
  EXPECT_EQ(members[2].side, 128u);
  EXPECT_EQ(members[0].pixels.argb[0], 0x00003344u);  // masked out
  // Column 9 lies in the unmasked half and row 5 gives red 5 * 16 = 80, so the value is
  // 0xFF503344. The masked pixel before it keeps its colour and loses only its alpha.
  EXPECT_EQ(members[0].pixels.argb[5 * 16 + 9], small(9, 5));
  EXPECT_EQ(members[1].pixels.argb[100], 0xFF102030u);
  // A pixel of the last row shows that the packed data was unpacked to its end. Column 77 is 0x4D,
  // so the expected value is 0xFF004D00.
  EXPECT_EQ(members[2].pixels.argb[127 * 128 + 77], big(77, 127));
}

// Files that are not good pictures. Each gives the status the caller
// expects from every door, and none crashes a reader.
struct BadFile {
  const char* name;
  // Called from the test body, so the bytes are built when a row runs and not while the table
  // itself is being initialised.
  std::function<Bytes()> make;
  // In the table, unknownType goes with bytes that match no format, unexpectedEOF with a
  // recognised file that stops early, and invalidData with contents that contradict themselves.
  CGImageSourceStatus sourceStatus;
  // Coarser than the source status: cantFindHandler when no format is recognised, codecBadDataErr
  // for every recognised but broken file.
  OSErr importerStatus;
};

Bytes truncatedTo(Bytes b, size_t n) {
  // The minimum keeps resize from growing a short vector, which would pad it with zeros instead of
  // cutting it.
  b.resize(std::min(n, b.size()));
  return b;
}
Bytes patched(Bytes b, size_t at, std::initializer_list<uint8_t> values) {
  // The position moves on only after a write, and values beyond the end are dropped, so the length
  // never changes. Working on a by-value copy leaves the caller's bytes alone.
  for (uint8_t v : values)
    if (at < b.size()) b[at++] = v;
  return b;
}

// The patch offsets follow the formats. GIF screen sizes start at byte 6, low byte first, so 0x40,
// 0x9C is 0x9C40 = 40000. In an icon family the first member's type is at 8 and its big-endian
// length at 12; that length includes the 8-byte member header, so 4 is too small.
const BadFile kBadFiles[] = {
    {"empty", [] { return Bytes{}; }, kCGImageStatusUnknownType, cantFindHandler},
    {"text", [] { return Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}; }, kCGImageStatusUnknownType,
     cantFindHandler},
    {"png signature only", [] { return truncatedTo(solidPNG(8, 8, kRed), 8); }, kCGImageStatusUnexpectedEOF,
     codecBadDataErr},
    {"png cut in its pixel data", [] { return truncatedTo(makePNG(64, 64, sample), 90); },
     kCGImageStatusUnexpectedEOF, codecBadDataErr},
    // Width 0x7FFFFFFF in IHDR (the CRC no longer matches either).
    {"png with a huge width", [] { return patched(solidPNG(8, 8, kRed), 16, {0x7F, 0xFF, 0xFF, 0xFF}); },
     kCGImageStatusInvalidData, codecBadDataErr},
    {"png with garbage pixel data",
     [] {
       Bytes b = makePNG(32, 32, sample);
       // Leaves the last 12 bytes alone, which is the length of PNG's closing IEND chunk, so the
       // damage lies in front of it. Adding 12 to the index instead of subtracting it from the
       // size avoids an unsigned wrap on short data.
       for (size_t i = 60; i + 12 < b.size(); ++i) b[i] = uint8_t(i * 7);
       return b;
     },
     kCGImageStatusInvalidData, codecBadDataErr},
    {"gif header only", [] { return Bytes{'G', 'I', 'F', '8', '9', 'a'}; }, kCGImageStatusUnexpectedEOF,
     codecBadDataErr},
    {"gif cut in its pixel data",
     [] { return truncatedTo(makeGIF(16, 16, {0xFF0000, 0x00FF00}, std::vector<uint8_t>(256, 1)), 40); },
     kCGImageStatusUnexpectedEOF, codecBadDataErr},
    {"gif with a 40000-pixel screen",
     [] { return patched(makeGIF(2, 2, {0xFF0000}, {0, 0, 0, 0}), 6, {0x40, 0x9C, 0x40, 0x9C}); },
     kCGImageStatusInvalidData, codecBadDataErr},
    {"gif with no picture", [] { return truncatedTo(makeGIF(2, 2, {0xFF0000}, {0, 0, 0, 0}), 19); },
     kCGImageStatusUnexpectedEOF, codecBadDataErr},
    {"icns header only", [] { return makeICNS({}); }, kCGImageStatusInvalidData, codecBadDataErr},
    {"icns longer than its file", [] { return truncatedTo(threeSizeFamily(), 100); }, kCGImageStatusUnexpectedEOF,
     codecBadDataErr},
    {"icns member running past the end", [] { return patched(threeSizeFamily(), 12, {0x7F, 0, 0, 0}); },
     kCGImageStatusInvalidData, codecBadDataErr},
    {"icns member shorter than its header", [] { return patched(threeSizeFamily(), 12, {0, 0, 0, 4}); },
     kCGImageStatusInvalidData, codecBadDataErr},
    {"icns with a broken png member",
     [] { return makeICNS({{'ic07', truncatedTo(solidPNG(128, 128, kBlue), 50)}}); }, kCGImageStatusInvalidData,
     codecBadDataErr},
    {"icns with a classic member that packs short",
     [] { return makeICNS({{'is32', Bytes{0x80, 1, 2}}}); }, kCGImageStatusInvalidData, codecBadDataErr},
};

// The parameter comes in through WithParamInterface because the fixture already derives from a
// gtest test class; TestWithParam would bring in a second one.
class BadFileTest : public DecodeTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, EveryDoorRefusesIt) {
  const BadFile& bad = GetParam();
  const Bytes bytes = bad.make();
  // The name has no extension, so the readers can tell the format only from the contents.
  std::string file = write("bad", bytes);

  // No row expects the complete status, so a source that is never made, and thus leaves this value
  // in place, fails the check.
  CGImageSourceStatus status = kCGImageStatusComplete;
  Owned<CGImageRef> image = sourceImage(file, &status);
  EXPECT_FALSE(image);
  EXPECT_EQ(status, bad.sourceStatus);

  // Starts as a non-null dummy so that the null check proves the failing call cleared it. The icon
  // reference further down is prepared the same way.
  ComponentInstance gi = reinterpret_cast<ComponentInstance>(1);
  FSSpec spec = specFor(file);
  EXPECT_EQ(GetGraphicsImporterForFileWithFlags(&spec, &gi, kDontUseValidateToFindGraphicsImporter),
            bad.importerStatus);
  EXPECT_EQ(gi, nullptr);

  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(), nullptr);
  EXPECT_EQ(CGImageCreateWithPNGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault), nullptr);
  CGDataProviderRelease(provider);

  IconRef icon = reinterpret_cast<IconRef>(1);
  // An icon family needs at least its 8-byte header of type and length. The empty row and the
  // 6-byte GIF header are too short for that and skip this door.
  if (bytes.size() >= 8) {
    OSStatus iconStatus = GetIconRefFromIconFamilyPtr(reinterpret_cast<const IconFamilyResource*>(bytes.data()),
                                                      Size(bytes.size()), &icon);
    EXPECT_NE(iconStatus, noErr);
    EXPECT_EQ(icon, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, ::testing::ValuesIn(kBadFiles), rowName<BadFile>);

TEST_F(DecodeTest, MissingFileGivesNoSourceAndFileNotFound) {
  Owned<CFURLRef> url(urlFor(path("none.png")));
  // A missing file gives no source at all, while an existing empty file does give one, whose
  // status is unknownType.
  EXPECT_EQ(CGImageSourceCreateWithURL(url.get(), nullptr), nullptr);
  ComponentInstance gi = nullptr;
  FSSpec spec = specFor(path("none.png"));
  EXPECT_EQ(GetGraphicsImporterForFileWithFlags(&spec, &gi, 1), fnfErr);
  IconFamilyHandle family = nullptr;
  EXPECT_EQ(ReadIconFile(&spec, &family), fnfErr);
  EXPECT_EQ(family, nullptr);
}

TEST_F(DecodeTest, ImageSourceCountAndIndex) {
  Owned<CFURLRef> url(urlFor(write("a.png", solidPNG(2, 2, kRed))));
  Owned<CGImageSourceRef> source(CGImageSourceCreateWithURL(url.get(), nullptr));
  ASSERT_TRUE(source);
  EXPECT_EQ(CGImageSourceGetCount(source.get()), 1u);
  // Index 1 is one past the only image and must give null, not fall back to image 0.
  EXPECT_EQ(CGImageSourceCreateImageAtIndex(source.get(), 1, nullptr), nullptr);
  CGImageRef a = CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr);
  // Each create call gives its caller a reference of its own, so both are released, whether or not
  // they are the same object.
  CGImageRef b = CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr);
  EXPECT_EQ(CFGetTypeID(a), CGImageGetTypeID());
  CGImageRelease(a);
  CGImageRelease(b);
}

TEST_F(DecodeTest, ReadIconFileGivesTheFamilyInAHandle) {
  Bytes bytes = threeSizeFamily();
  FSSpec spec = specFor(write("a.icns", bytes));
  IconFamilyHandle family = nullptr;
  ASSERT_EQ(ReadIconFile(&spec, &family), noErr);
  ASSERT_NE(family, nullptr);
  EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(family)), Size(bytes.size()));
  IconRef icon = nullptr;
  ASSERT_EQ(GetIconRefFromIconFamilyPtr(*family, GetHandleSize(reinterpret_cast<Handle>(family)), &icon), noErr);
  // The handle goes away before the icon is used, so the icon must not depend on the family's
  // memory.
  DisposeHandle(reinterpret_cast<Handle>(family));
  EXPECT_EQ(MemError(), noErr);
  // The icon arrives with one reference and this adds a second, which is why two releases follow
  // and both must succeed.
  EXPECT_EQ(AcquireIconRef(icon), noErr);
  EXPECT_EQ(ReleaseIconRef(icon), noErr);
  EXPECT_EQ(ReleaseIconRef(icon), noErr);

  FSSpec notIcon = specFor(write("a.png", solidPNG(2, 2, kRed)));
  // The variable still holds the handle disposed of above, so the null check after this call shows
  // that a refusal overwrites it.
  EXPECT_EQ(ReadIconFile(&notIcon, &family), badIconResourceErr);
  EXPECT_EQ(family, nullptr);
}

TEST_F(DecodeTest, FamilyWithoutDrawableMemberHasNoIcon) {
  // Well formed, but only members this reader does not draw.
  Bytes bytes = makeICNS({{'TOC ', Bytes(8, 0)}, {'icnV', Bytes(4, 0)}});
  IconRef icon = nullptr;
  EXPECT_EQ(GetIconRefFromIconFamilyPtr(reinterpret_cast<const IconFamilyResource*>(bytes.data()), Size(bytes.size()),
                                        &icon),
            noMaskFoundErr);
  EXPECT_EQ(icon, nullptr);
}

TEST(ReaderLimits, DirectReadersRefuseOtherFormatsAndHugeSides) {
  graphics::Pixels out;
  Bytes png = solidPNG(2, 2, kRed);
  EXPECT_EQ(graphics::decodeGIF(png, out), graphics::DecodeStatus::unknownType);
  EXPECT_EQ(graphics::decodeICNS(png, out), graphics::DecodeStatus::unknownType);
  // A GIF whose only picture is 20000 pixels wide on a small screen.
  Bytes gif = makeGIF(2, 2, {0xFF0000}, {0, 0, 0, 0});
  // The image descriptor follows the 13-byte header and the 6-byte table.
  ASSERT_EQ(gif[19], 0x2C);
  // The descriptor's width is at bytes 24 and 25, low byte first: 0x20, 0x4E is 0x4E20 = 20000.
  // The check of byte 19 guards these offsets, since any block placed before the descriptor would
  // shift them.
  gif[24] = 0x20;
  gif[25] = 0x4E;
  EXPECT_NE(graphics::decodeGIF(gif, out), graphics::DecodeStatus::ok);
  // A refused picture must leave no pixels behind in the output.
  EXPECT_TRUE(out.argb.empty());
}

}  // namespace

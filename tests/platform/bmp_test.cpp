// Tests of the BMP decoder and LoadImageA: every form the layer reads, every kind of bad file.
#include "bmp_decode.h"
#include "bmp_writer.h"
#include "headless.h"
#include "layer_hooks.h"
#include "objects.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace bmp = kestravon_test::bmp;
using bmp::Form;
using bmp::Picture;
using Bytes = std::vector<std::uint8_t>;

// The one combination of flags these tests load with. Taking either flag away, or adding one of
// the two others tried below, must make the call fail.
constexpr UINT kLoadFlags = LR_LOADFROMFILE | LR_CREATEDIBSECTION;

// Offsets of the fields the bad files change.
constexpr std::size_t kPixelOffsetAt = 10;
// The file header takes 14 bytes, so the information header starts here with its own size.
constexpr std::size_t kHeaderSizeAt = 14;
constexpr std::size_t kWidthAt = 18;
constexpr std::size_t kHeightAt = 22;
// Planes and depth are 16-bit fields lying side by side. They are set with a width of 2, since a
// 4-byte write would run into the field behind.
constexpr std::size_t kPlanesAt = 26;
constexpr std::size_t kDepthAt = 28;
// The values used below are 1 for RLE8, 2 for RLE4, 3 for bit fields, 4 for JPEG, 5 for PNG and 6
// for bit fields with alpha.
constexpr std::size_t kCodingAt = 30;
// The length in bytes of the coded pixels, which matters for the RLE forms: a length that does not
// fit the stream makes the file bad.
constexpr std::size_t kSizeImageAt = 34;
constexpr std::size_t kColoursUsedAt = 46;
// This is 14 + 40, right behind a 40-byte information header. A V5 header holds its masks at the
// same place, so one offset serves both.
constexpr std::size_t kMasksAt = 54;
// The core header stores width and height in 16 bits each, at 18 and 20, which puts its depth at
// 24 and not at 28.
constexpr std::size_t kCoreDepthAt = 24;

std::uint32_t Get32(const Bytes& file, std::size_t at) {
    // Fields are little-endian. The top byte is widened to unsigned before its shift, because a
    // value of 128 or more shifted by 24 would not fit a signed int. The four bytes must exist, as
    // the indexing is unchecked.
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | std::uint32_t{file[at + 3]} << 24;
}

Bytes Set(Bytes file, std::size_t at, std::uint32_t value, int bytes = 4) {
    // Writes the low bytes first, so -5 is stored as FB FF FF FF. The file is a copy, which lets
    // calls be nested to change several fields, and at() throws if an offset lies outside it. A
    // width above 4 would shift by more than the value has.
    for (int i = 0; i < bytes; ++i) file.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
    return file;
}

Bytes Cut(Bytes file, std::size_t size) {
    file.resize(size);
    return file;
}

// A misspelt name is recorded as a test failure, and the first form is returned so that the caller
// still has a valid one to write with.
const Form& FormNamed(const std::string& name) {
    for (const Form& form : bmp::kForms) {
        if (name == form.name) return form;
    }
    ADD_FAILURE() << "no form " << name;
    return bmp::kForms[0];
}

Bytes Write(const std::string& form, const Picture& picture = bmp::ColourPicture()) {
    return bmp::WriteBmp(picture, FormNamed(form));
}

// An RLE file of the picture's size and colour table, with its pixels coded by hand.
Bytes WithStream(const Picture& picture, const std::string& form, const Bytes& stream) {
    // The file is first written in the normal way to get a valid header and colour table. Cutting
    // it at the pixel offset then drops the coded pixels and leaves room for the stream given.
    Bytes file = Write(form, picture);
    file.resize(Get32(file, kPixelOffsetAt));
    file.insert(file.end(), stream.begin(), stream.end());
    // The stored length must follow the new stream, or the decoder would be given the length of
    // the pixels just removed.
    return Set(file, kSizeImageAt, static_cast<std::uint32_t>(stream.size()));
}

// Four by three; its colour table is c0, c1, c2 (neither black).
constexpr std::uint32_t c0 = 0x123456;
constexpr std::uint32_t c1 = 0xABCDEF;
constexpr std::uint32_t c2 = 0x00FF80;
// Only the size and the colours matter here, as WithStream throws the coded pixels away. The first
// three pixels bring in the three colours in table order, so index 1 in a stream means c1.
const Picture kThreeColours4x3{4, 3, {c0, c1, c2, c0, c0, c0, c0, c0, c0, c0, c0, c0}};
const Picture kThreeColours5x2{5, 2, {c0, c1, c2, c0, c0, c0, c0, c0, c0, c0}};

// Every form, with each sample picture it can hold, reads back to that picture.
class BmpFormTest : public testing::TestWithParam<Form> {};

TEST_P(BmpFormTest, DecodesToThePicture) {
    const Form& form = GetParam();
    for (const Picture& picture : {bmp::ColourPicture(), bmp::TwoColourPicture()}) {
        // Some forms cannot represent both pictures; a 1-bit form, for one, has room for two
        // colours only.
        if (!bmp::Holds(form, picture)) continue;
        const Bytes file = bmp::WriteBmp(picture, form);
        layer::BitmapData image;
        ASSERT_TRUE(layer::DecodeBmp(file.data(), file.size(), image));
        EXPECT_EQ(image.width, picture.width);
        EXPECT_EQ(image.height, picture.height);
        // The depth reported is that of the file, although the decoded pixels take 32 bits each
        // whatever the form.
        EXPECT_EQ(image.bitsPerPixel, form.depth);
        EXPECT_EQ(image.pixels, picture.pixels) << bmp::Colours(picture).size()
                                                << " colours";
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, BmpFormTest, testing::ValuesIn(bmp::kForms),
                         [](const testing::TestParamInfo<Form>& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "info-rle8" becomes "info_rle8".
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

TEST(BmpDecodeTest, TopByteOfA32BitPixelIsDropped) {
    for (const char* form : {"info-32", "v5-32-888"}) {
        Bytes file = Write(form);
        // The fourth byte of a little-endian 32-bit pixel is its top byte. Rows of 32-bit pixels
        // need no padding, so steps of four reach that byte in each pixel up to the end of the
        // file. If it were kept, the pixels would read as 0xAB followed by the colour and the
        // comparison would fail.
        for (std::size_t at = Get32(file, kPixelOffsetAt) + 3; at < file.size(); at += 4) {
            file[at] = 0xAB;
        }
        layer::BitmapData image;
        ASSERT_TRUE(layer::DecodeBmp(file.data(), file.size(), image)) << form;
        EXPECT_EQ(image.pixels, bmp::ColourPicture().pixels) << form;
    }
}

TEST(BmpDecodeTest, PixelsAnRleStreamSkipsAreBlack) {
    // Bottom row: a run, then a delta one right and one up; a single pixel; end of
    // line; an absolute run of three; end of bitmap before the last pixel.
    const Bytes stream = {2, 1, 0, 2, 1, 1, 1, 2, 0, 0, 0, 3, 0, 1, 2, 0, 0, 1};
    // Traced: 2 1 puts c1 at x = 0 and 1; 0 2 1 1 moves to x = 3 in the middle row; 1 2 puts c2
    // there; 0 0 starts the top row; 0 3 0 1 2 gives c0, c1, c2 and is followed by a zero that
    // pads the run to an even length; 0 1 ends the bitmap.
    const Bytes file = WithStream(kThreeColours4x3, "info-rle8", stream);
    layer::BitmapData image;
    ASSERT_TRUE(layer::DecodeBmp(file.data(), file.size(), image));
    // Decoded pixels start with the top row, while the stream starts with the bottom one. Index 0
    // is c0, not black, so filling the gaps with index 0 instead of black would be noticed.
    const std::vector<std::uint32_t> expected = {c0, c1, c2, 0,
                                                 0,  0,  0,  c2,
                                                 c1, c1, 0,  0};
    EXPECT_EQ(image.pixels, expected);
}

TEST(BmpDecodeTest, Rle4RunsAlternateTheirTwoIndices) {
    // Bottom row: five pixels alternating 1 and 2. Top row: an absolute run of three
    // (2, 1, 0), a run of one (2), and the last pixel left out.
    const Bytes stream = {5, 0x12, 0, 0, 0, 3, 0x21, 0x00, 1, 0x20, 0, 1};
    // Each index is half a byte, the high half first, so 5 0x12 gives 1, 2, 1, 2, 1. The absolute
    // run of three takes 0x21 and the high half of 0x00; those two bytes are already an even
    // length, so no padding follows. In 1 0x20 only the high half is used.
    const Bytes file = WithStream(kThreeColours5x2, "info-rle4", stream);
    layer::BitmapData image;
    ASSERT_TRUE(layer::DecodeBmp(file.data(), file.size(), image));
    const std::vector<std::uint32_t> expected = {c2, c1, c0, c2, 0,
                                                 c1, c2, c1, c2, c1};
    EXPECT_EQ(image.pixels, expected);
    EXPECT_EQ(image.bitsPerPixel, 4);
}

TEST(BmpDecodeTest, RleRunsPastTheRightEdgeAreCutThere) {
    // Bottom row: a run of seven. Top row: an absolute run of six, then a run that
    // starts at the edge. Encoders that code the row padding write such streams.
    const Bytes stream = {7, 1, 0, 0, 0, 6, 2, 2, 2, 2, 2, 0, 2, 1, 0, 1};
    // All six bytes of the absolute run must be consumed even though the last one, index 0, falls
    // outside the row. Otherwise the codes behind it would be read from the wrong place. The run 2
    // 1 at the edge draws nothing and must not wrap into another row.
    const Bytes file = WithStream(kThreeColours5x2, "info-rle8", stream);
    layer::BitmapData image;
    ASSERT_TRUE(layer::DecodeBmp(file.data(), file.size(), image));
    const std::vector<std::uint32_t> expected = {c2, c2, c2, c2, c2,
                                                 c1, c1, c1, c1, c1};
    EXPECT_EQ(image.pixels, expected);
}

TEST(BmpDecodeTest, LargeRleImageOfOnlyAnEndCodeIsBlack) {
    Bytes file = WithStream(kThreeColours4x3, "info-rle8", {0, 1});
    // The size in the header is changed to 1000 x 700 while the stream stays two bytes long. For
    // an RLE file a short stream is no reason to refuse a large size, unlike uncompressed pixels,
    // which must all be present.
    file = Set(Set(file, kWidthAt, 1000), kHeightAt, 700);
    layer::BitmapData image;
    ASSERT_TRUE(layer::DecodeBmp(file.data(), file.size(), image));
    EXPECT_EQ(image.width, 1000);
    EXPECT_EQ(image.height, 700);
    EXPECT_EQ(image.pixels, std::vector<std::uint32_t>(700000, 0));
}

struct BadFile {
    const char* name;
    // Builds the bytes when called, so a file exists only while its own case runs.
    std::function<Bytes()> make;
};

std::vector<BadFile> BadFiles() {
    // The makers that use this capture it by value, because they are called after this function
    // has returned and its locals are gone.
    const Picture two = bmp::TwoColourPicture();
    // Puts a hand-written stream into an otherwise valid RLE8 file, so that the stream is what the
    // decoder has to refuse.
    const auto rle8 = [](const Bytes& stream) {
        return WithStream(bmp::TwoColourPicture(), "info-rle8", stream);
    };
    // Except for the empty one, each case starts from a file the decoder accepts and spoils it.
    // Some numbers sit right at a limit: with 14 colours, index 14 is the first one outside the
    // table; 0x10000 x 0x10000 is 2^32 pixels, which wraps to 0 in 32 bits; 8192 x 8193 has one
    // row more than the 8192 x 8192 allowed. That last case is RLE, so the size alone decides, not
    // a lack of pixel bytes.
    return {
        {"empty", [] { return Bytes{}; }},
        {"file header only", [] { return Cut(Write("info-24"), 14); }},
        {"not BM", [] { return Set(Write("info-24"), 1, 'A', 1); }},
        {"OS/2 2.x header", [] { return Set(Write("info-24"), kHeaderSizeAt, 64); }},
        {"52-byte header", [] { return Set(Write("info-24"), kHeaderSizeAt, 52); }},
        {"huge header size", [] { return Set(Write("info-24"), kHeaderSizeAt, 0xFFFFFFF0); }},
        {"header cut short", [] { return Cut(Write("info-24"), 14 + 30); }},
        {"core header cut short", [] { return Cut(Write("core-24"), 14 + 10); }},
        {"pixel offset past the end",
         [] { Bytes f = Write("info-24"); return Set(f, kPixelOffsetAt, static_cast<std::uint32_t>(f.size() + 1)); }},
        {"pixel offset inside the header", [] { return Set(Write("info-24"), kPixelOffsetAt, 30); }},
        {"pixel offset inside the colour table",
         [] { Bytes f = Write("info-8"); return Set(f, kPixelOffsetAt, Get32(f, kPixelOffsetAt) - 4); }},
        {"pixel offset inside the masks", [] { return Set(Write("info-16-565"), kPixelOffsetAt, 60); }},
        {"pixels cut short", [] { Bytes f = Write("info-24"); return Cut(f, f.size() - 1); }},
        {"top-down pixels cut short",
         [] { Bytes f = Write("info-24-topdown"); return Cut(f, f.size() - 1); }},
        {"1-bit pixels cut short", [=] { Bytes f = Write("info-1", two); return Cut(f, f.size() - 1); }},
        {"colour table cut short", [] { return Cut(Write("info-8"), 54 + 100); }},
        {"core colour table cut short", [] { return Cut(Write("core-8"), 26 + 100); }},
        {"masks cut short", [] { return Cut(Write("info-16-565"), kMasksAt + 8); }},
        {"width 0", [] { return Set(Write("info-24"), kWidthAt, 0); }},
        {"negative width", [] { return Set(Write("info-24"), kWidthAt, static_cast<std::uint32_t>(-5)); }},
        {"height 0", [] { return Set(Write("info-24"), kHeightAt, 0); }},
        {"core height 0", [] { return Set(Write("core-24"), 20, 0, 2); }},
        {"height -2^31", [] { return Set(Write("info-24"), kHeightAt, 0x80000000); }},
        {"2 planes", [] { return Set(Write("info-24"), kPlanesAt, 2, 2); }},
        {"depth 0", [] { return Set(Write("info-24"), kDepthAt, 0, 2); }},
        {"depth 2", [] { return Set(Write("info-24"), kDepthAt, 2, 2); }},
        {"depth 64", [] { return Set(Write("info-24"), kDepthAt, 64, 2); }},
        {"core depth 16", [] { return Set(Write("core-24"), kCoreDepthAt, 16, 2); }},
        {"core depth 32", [] { return Set(Write("core-24"), kCoreDepthAt, 32, 2); }},
        {"JPEG coding", [] { return Set(Write("info-24"), kCodingAt, 4); }},
        {"PNG coding", [] { return Set(Write("info-24"), kCodingAt, 5); }},
        {"alpha bit fields", [] { return Set(Write("info-32-888"), kCodingAt, 6); }},
        {"unknown coding", [] { return Set(Write("info-24"), kCodingAt, 0x1234); }},
        {"RLE8 at 4 bits", [] { return Set(Write("info-rle4"), kCodingAt, 1); }},
        {"RLE4 at 8 bits", [] { return Set(Write("info-rle8"), kCodingAt, 2); }},
        {"RLE8 at 24 bits", [] { return Set(Write("info-24"), kCodingAt, 1); }},
        {"bit fields at 24 bits", [] { return Set(Write("info-24"), kCodingAt, 3); }},
        {"bit fields at 8 bits", [] { return Set(Write("info-8"), kCodingAt, 3); }},
        {"top-down RLE8",
         [] { return Set(Write("info-rle8"), kHeightAt, static_cast<std::uint32_t>(-3)); }},
        {"more colours than the depth has", [] { return Set(Write("info-4"), kColoursUsedAt, 17); }},
        {"pixel index past a short table",
         [] { return Set(Write("info-4-short"), kColoursUsedAt, 14); }},
        {"1-bit index past a one-colour table",
         [=] { return Set(Write("info-1-short", two), kColoursUsedAt, 1); }},
        {"RLE index past a short table",
         [] { return Set(Write("info-rle8-short"), kColoursUsedAt, 14); }},
        {"RLE4 index past a short table",
         [] { return Set(Write("info-rle4-short"), kColoursUsedAt, 14); }},
        {"mask with a gap", [] { return Set(Write("info-16-565"), kMasksAt, 0xF801); }},
        {"V5 mask with a gap", [] { return Set(Write("v5-32-888"), kMasksAt + 4, 0x00F0F000); }},
        {"RLE delta past the right edge", [=] { return rle8({0, 2, 6, 0, 0, 1}); }},
        {"RLE delta past the top", [=] { return rle8({0, 2, 0, 4, 0, 1}); }},
        {"RLE run above the image", [=] { return rle8({0, 0, 0, 0, 0, 0, 1, 0, 0, 1}); }},
        {"RLE end of line above the image", [=] { return rle8({0, 0, 0, 0, 0, 0, 0, 0, 0, 1}); }},
        {"RLE without end of bitmap", [=] { return rle8({5, 0, 0, 0}); }},
        {"RLE cut inside a code", [=] { return rle8({5, 0, 0}); }},
        {"RLE absolute run cut short", [=] { return rle8({0, 5, 0, 1}); }},
        {"RLE absolute run without its padding", [=] { return rle8({0, 3, 0, 1, 0}); }},
        {"RLE delta cut short", [=] { return rle8({0, 2, 1}); }},
        {"RLE stream longer than the file",
         [=] { Bytes f = rle8({0, 1}); return Set(f, kSizeImageAt, 3); }},
        {"RLE stream ending before its end code",
         [=] { Bytes f = rle8({2, 0, 0, 1}); return Set(f, kSizeImageAt, 2); }},
        {"pixel storage overflows",
         [] { return Set(Set(Write("info-32"), kWidthAt, 0x7FFFFFFF), kHeightAt, 0x7FFFFFFF); }},
        {"pixel count overflows 32 bits",
         [] { return Set(Set(Write("info-1"), kWidthAt, 0x10000), kHeightAt, 0x10000); }},
        {"one row past the largest bitmap",
         [=] { return Set(Set(rle8({0, 1}), kWidthAt, 8192), kHeightAt, 8193); }},
        {"huge uncompressed image in a small file",
         [] { return Set(Set(Write("info-24"), kWidthAt, 4096), kHeightAt, 4096); }},
    };
}

TEST(BmpDecodeTest, RejectsBadFiles) {
    for (const BadFile& bad : BadFiles()) {
        const Bytes file = bad.make();
        layer::BitmapData image;
        // Marks the output before the call. A refused file must leave the caller's image as it
        // was, so both the width and the single pixel are compared afterwards.
        image.width = 7;
        image.pixels = {0x010203};
        EXPECT_FALSE(layer::DecodeBmp(file.data(), file.size(), image)) << bad.name;
        EXPECT_EQ(image.width, 7) << bad.name;
        EXPECT_EQ(image.pixels, std::vector<std::uint32_t>{0x010203}) << bad.name;
    }
}

TEST(BmpDecodeTest, RejectsNoData) {
    // A null pointer with size 0 must be refused as well, which an empty vector in the table above
    // need not exercise.
    layer::BitmapData image;
    EXPECT_FALSE(layer::DecodeBmp(nullptr, 0, image));
}

// LoadImageA against files in a folder of its own.
class LoadImageTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string and the
        // final path is known only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "bmp_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        // The count is taken before the test loads anything, so later comparisons do not depend on
        // objects that already existed.
        objectsBefore_ = layer::testing::LiveObjects();
    }

    void TearDown() override {
        // The fault is a switch outside the fixture. It is turned off here too, so that a test
        // stopped early by a failed ASSERT does not make loads fail in the next one.
        layer::testing::FailCall(layer::Fault::LoadImageA, false);
        std::filesystem::remove_all(folder_);
    }

    // Only builds the path and creates nothing, which the missing-file and pipe cases rely on.
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    std::string Put(const std::string& name, const Bytes& bytes) const {
        const std::string path = PathOf(name);
        // The stream is a temporary that is closed at the end of this statement, so the whole file
        // is on disk when the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    void ExpectNull(HANDLE handle, const std::string& what) const {
        EXPECT_EQ(handle, nullptr) << what;
        // A null handle is not enough: the failed call must also leave no object behind.
        EXPECT_EQ(layer::testing::LiveObjects(), objectsBefore_) << what;
    }

    std::filesystem::path folder_;
    int objectsBefore_ = 0;
};

// The contents decide whether a file loads, not its extension.
TEST_F(LoadImageTest, MoxNameWithBitmapContentsLoads) {
    const std::string path = Put("tank.mox", Write("info-8"));
    const HANDLE handle = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, kLoadFlags);
    ASSERT_NE(handle, nullptr);
    // Looks behind the handle to compare the decoded picture itself. The pointer is used only
    // before the object is deleted.
    const layer::BitmapData* bitmap = layer::FindBitmap(handle);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 5);
    EXPECT_EQ(bitmap->height, 3);
    EXPECT_EQ(bitmap->bitsPerPixel, 8);
    EXPECT_EQ(bitmap->pixels, bmp::ColourPicture().pixels);
    EXPECT_TRUE(DeleteObject(handle));
    // Deleting the one handle must bring the count back to where it was, which shows that a load
    // creates nothing else that stays alive.
    EXPECT_EQ(layer::testing::LiveObjects(), objectsBefore_);
}

TEST_F(LoadImageTest, EveryLoadMakesABitmapOfItsOwn) {
    const std::string path = Put("tri.bmp", Write("core-1", bmp::TwoColourPicture()));
    const HANDLE first = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, kLoadFlags);
    const HANDLE second = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, kLoadFlags);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The same path must not give a shared bitmap. Both handles are then deleted separately, and
    // both deletions must succeed.
    EXPECT_NE(first, second);
    EXPECT_EQ(layer::FindBitmap(second)->bitsPerPixel, 1);
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_TRUE(DeleteObject(second));
}

TEST_F(LoadImageTest, FilesThatAreNotBitmapsGiveNull) {
    ExpectNull(LoadImageA(nullptr, PathOf("missing.bmp").c_str(), IMAGE_BITMAP, 0, 0, kLoadFlags),
               "missing file");
    // A folder can be opened for reading on POSIX systems although it has no bytes to read, so
    // this takes another path than a missing file.
    ExpectNull(LoadImageA(nullptr, folder_.c_str(), IMAGE_BITMAP, 0, 0, kLoadFlags), "folder");
    ExpectNull(LoadImageA(nullptr, Put("empty.bmp", {}).c_str(), IMAGE_BITMAP, 0, 0, kLoadFlags),
               "empty file");
    // These twelve bytes are shorter than the 14-byte file header and do not begin with BM.
    const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'b', 'i', 't', 'm', 'a', 'p'};
    ExpectNull(LoadImageA(nullptr, Put("text.bmp", text).c_str(), IMAGE_BITMAP, 0, 0, kLoadFlags),
               "text file");
    // Sixty bytes hold the complete 54-byte headers but only 6 bytes of pixels. A 5-pixel row
    // alone takes 16 bytes, so the headers are good and the pixels are not.
    const Bytes cut = Cut(Write("info-24"), 60);
    ExpectNull(LoadImageA(nullptr, Put("cut.bmp", cut).c_str(), IMAGE_BITMAP, 0, 0, kLoadFlags),
               "truncated file");

    // A pipe with no writer would block an ordinary open.
    const std::string pipe = PathOf("pipe.bmp");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ExpectNull(LoadImageA(nullptr, pipe.c_str(), IMAGE_BITMAP, 0, 0, kLoadFlags), "pipe");
}

TEST_F(LoadImageTest, FileLargerThanAnyBitmapGivesNull) {
    // A good bitmap followed by a sparse gigabyte: only the size can refuse it.
    const std::string path = Put("huge.bmp", Write("info-24"));
    // Growing the file this way leaves a hole instead of writing data, so the test needs almost no
    // disk space. The result is 1,073,741,824 bytes long.
    ASSERT_EQ(truncate(path.c_str(), off_t{1} << 30), 0);
    ExpectNull(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, kLoadFlags), "huge file");
}

TEST_F(LoadImageTest, CallsOtherThanLoadingABitmapFileGiveNull) {
    const std::string path = Put("tri.bmp", Write("info-24"));
    const char* name = path.c_str();
    // Any non-null value will do, since the calls that load successfully pass null here.
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x400000});
    // The fields behind the label follow the order of LoadImageA's parameters.
    struct Call {
        const char* what;
        HINSTANCE instance;
        const char* name;
        UINT type;
        int width;
        int height;
        UINT flags;
    };
    // Each row changes one argument of a call that would otherwise load this file, so a null
    // result can be put down to that argument. The width 5 and height 3 are the picture's own,
    // which shows that even a matching size is refused when it is given explicitly.
    const Call calls[] = {
        {"instance", instance, name, IMAGE_BITMAP, 0, 0, kLoadFlags},
        {"null name", nullptr, nullptr, IMAGE_BITMAP, 0, 0, kLoadFlags},
        {"icon type", nullptr, name, 1, 0, 0, kLoadFlags},
        {"cursor type", nullptr, name, 2, 0, 0, kLoadFlags},
        {"width", nullptr, name, IMAGE_BITMAP, 5, 0, kLoadFlags},
        {"height", nullptr, name, IMAGE_BITMAP, 0, 3, kLoadFlags},
        {"resource", nullptr, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION},
        {"no DIB section", nullptr, name, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE},
        {"monochrome", nullptr, name, IMAGE_BITMAP, 0, 0, kLoadFlags | 0x0001},
        {"shared", nullptr, name, IMAGE_BITMAP, 0, 0, kLoadFlags | 0x8000},
    };
    for (const Call& call : calls) {
        ExpectNull(LoadImageA(call.instance, call.name, call.type, call.width, call.height, call.flags),
                   call.what);
    }
}

TEST_F(LoadImageTest, InjectedFaultGivesNull) {
    const std::string path = Put("tri.bmp", Write("info-24"));
    // The file itself is good, so the null result can come only from the fault.
    layer::testing::FailCall(layer::Fault::LoadImageA);
    ExpectNull(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, kLoadFlags), "fault");
    layer::testing::FailCall(layer::Fault::LoadImageA, false);
    // The same call on the same file now has to work, which shows that the fault is gone once it
    // is switched off and has left nothing broken.
    const HANDLE handle = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, kLoadFlags);
    EXPECT_NE(handle, nullptr);
    EXPECT_TRUE(DeleteObject(handle));
}

}  // namespace

// Hostile PNG files: declared sizes far beyond what the caller accepts, and ancillary chunks
// that declare huge lengths. Each must be refused (or its chunk skipped) before the decoder
// asks for a large block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "child_process.h"
#include "engine/foundation/memory.h"
#include "engine/image/png_import.h"
#include "png_fixture.h"

namespace ql {
namespace {

using testing::Bytes;
using testing::DecodePngWithin;

// Everything a refused or skipped-chunk decode may need: libpng's records and zlib's window.
constexpr int64_t kSmallRequest = 128 * 1024;

void PutBigEndian32(Bytes* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (24 - 8 * i)));
}

Bytes SolidRgba(int32_t width, int32_t height) {
    static Bytes rows;
    rows.assign(static_cast<size_t>(width) * 4 * height, 0x7F);
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.rows = rows.data();
    layout.rowBytes = width * 4;
    return testing::EncodePng(layout);
}

// The same file with its header claiming another size (the image data stays that of the
// small image, as in a crafted file of a few dozen bytes).
Bytes Declaring(uint32_t width, uint32_t height) {
    Bytes file = SolidRgba(13, 7);
    const long ihdr = testing::FindChunk(file, "IHDR");
    for (int i = 0; i < 4; ++i) {
        file[ihdr + 8 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        file[ihdr + 12 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    testing::FixChunkCrc(&file, ihdr);
    return file;
}

// Inserts a chunk right after the header chunk. `declaredLength` differs from the data's
// length for a chunk that claims more than the file holds (its CRC is then never reached).
Bytes WithChunkAfterHeader(const Bytes& file, const char* type, const Bytes& data,
                           uint32_t declaredLength, bool truncateAfter) {
    const long after = testing::FindChunk(file, "IHDR") + 12 + 13;
    Bytes chunk;
    PutBigEndian32(&chunk, declaredLength);
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    PutBigEndian32(&chunk, testing::Crc32(chunk.data() + 4, 4 + data.size()));
    Bytes out(file.begin(), file.begin() + after);
    out.insert(out.end(), chunk.begin(), chunk.end() - (truncateAfter ? 4 : 0));
    if (!truncateAfter) out.insert(out.end(), file.begin() + after, file.end());
    return out;
}

// A chunk that claims 2^31 - 1 bytes in a file of 44 bytes.
Bytes ChunkBomb(const char* type) {
    return WithChunkAfterHeader(SolidRgba(13, 7), type, Bytes{'a', 0, 'b'}, 0x7FFFFFFF, true);
}

struct LimitCase {
    const char* name;
    Bytes file;
    PngLimits limits;
    bool loads;
};

TEST(PngLimitsTest, DeclaredSizeIsCheckedBeforeAnyLargeBlock) {
    const std::vector<LimitCase> cases = {
        {"at the limit", SolidRgba(64, 32), {64, 32}, true},
        {"one column over", SolidRgba(65, 32), {64, 32}, false},
        {"one row over", SolidRgba(64, 33), {64, 32}, false},
        {"23170 x 23170 header, default limits", Declaring(23170, 23170), kPngDefaultLimits, false},
        {"20000 x 20000 header, icon limits", Declaring(20000, 20000), {512, 512}, false},
        {"8193 wide header, default limits", Declaring(8193, 1), kPngDefaultLimits, false},
    };
    for (const LimitCase& c : cases) {
        const int32_t liveBefore = MemLiveBytes();
        MemResetPeaks();
        const bool loaded = DecodePngWithin(c.file, c.limits) != nullptr;
        EXPECT_EQ(loaded, c.loads) << c.name;
        if (!c.loads) {
            EXPECT_LT(MemLargestRequest(), kSmallRequest) << c.name;
        }
        EXPECT_EQ(MemLiveBytes(), liveBefore) << c.name;
    }
}

TEST(PngLimitsTest, TextPaletteSuggestionAndExifChunksAreSkippedUnread) {
    const Bytes image = SolidRgba(13, 7);
    // A real text chunk larger than any ancillary chunk may take: the image still loads.
    Bytes longText(300 * 1024, 'x');
    longText[5] = 0;  // keyword "xxxxx", then the text
    const std::vector<std::pair<const char*, Bytes>> loading = {
        {"tEXt", WithChunkAfterHeader(image, "tEXt", longText, longText.size(), false)},
        {"zTXt", WithChunkAfterHeader(image, "zTXt", longText, longText.size(), false)},
        {"iTXt", WithChunkAfterHeader(image, "iTXt", longText, longText.size(), false)},
        {"sPLT", WithChunkAfterHeader(image, "sPLT", longText, longText.size(), false)},
        {"eXIf", WithChunkAfterHeader(image, "eXIf", longText, longText.size(), false)},
    };
    for (const auto& [type, file] : loading) {
        MemResetPeaks();
        EXPECT_NE(DecodePngWithin(file, kPngDefaultLimits), nullptr) << type;
        EXPECT_LT(MemLargestRequest(), kSmallRequest) << type;
    }
    for (const char* type : {"tEXt", "eXIf"}) {
        const int32_t liveBefore = MemLiveBytes();
        MemResetPeaks();
        EXPECT_EQ(DecodePngWithin(ChunkBomb(type), kPngDefaultLimits), nullptr) << type;
        EXPECT_LT(MemLargestRequest(), kSmallRequest) << type;
        EXPECT_EQ(MemLiveBytes(), liveBefore) << type;
    }
}

TEST(PngLimitsTest, HostileFilesDecodeToNothingUnderAnAddressSpaceLimit) {
    const std::vector<Bytes> files = {ChunkBomb("tEXt"), ChunkBomb("eXIf"), Declaring(23170, 23170),
                                      Declaring(20000, 20000), Declaring(1000000, 1000000)};
    const test::ChildOutcome outcome = test::RunInChild([&] {
        // Far below the gigabytes the files declare, well above what refusing them needs.
        test::LimitAddressSpace(rlim_t{256} << 20);
        for (const Bytes& file : files) {
            if (DecodePngWithin(file, kPngDefaultLimits) != nullptr) return 1;
        }
        return MemLargestRequest() < kSmallRequest ? 0 : 2;
    });
    ASSERT_TRUE(outcome.finished);
    ASSERT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 0);
}

}  // namespace
}  // namespace ql

// The drawing fuzz target's programs: frames of the layer's drawing calls, read
// from the fuzzer's bytes and written back for the seed corpus.
//
// Most frames repeat the one before, as the game's ticks do, with a call left
// out, doubled, nudged, added or replaced now and then. Arguments come from the
// whole int range, mostly from the positions where the layer's blocks, tiles
// and bitmaps begin and end.
#pragma once

#include "win32.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace draw_fuzz {

// The window and back buffer: the game's 1035 by 615 at an eighth, rounded.
constexpr int kWidth = 130, kHeight = 77;

// Device context slots: the window's, the back buffer's, the picture's and one
// the program makes. Bitmap slots: the back buffer, the picture, a monochrome
// mask and two the program makes. A slot keeps its handle after a delete, so
// later calls hand the layer a stale one.
constexpr int kDcs = 4, kBitmaps = 5, kPens = 2, kBrushes = 2, kFonts = 4;

enum class Op : std::uint8_t {
    Rectangle,  // dc, left, top, right, bottom
    GameBox,    // the game's box: dc, left, top, width, height, colour, filled
    BitBlt,     // dst, src, x, y, width, height, srcX, srcY, rop
    PlgBlt,     // dst, src, corners, x, y, width, height, angle or corner, corner x2, srcX, srcY, mask, maskX, maskY
    TextOut,    // dc, x, y, count; the text
    GameText,   // the game's text: dc, x, y, colour, font; the text
    Pen,        // slot, style, width, colour
    Brush,      // slot (its high bit for hollow), style, colour
    Font,       // the game's new font: slot, height, face, dc to select it into
    Select,     // dc, kind, slot
    Delete,     // dc, kind, slot; a device context goes with its bitmap, as the game frees its pictures
    Bitmap,     // slot, dc, width, height
    Dc,         // from the window's device context or none
    BkMode,     // dc, mode
    TextColour, // dc, colour
    Present,    // the game's present: the back buffer onto the window
    Reload,     // the back buffer or the picture freed and made again, with its device context
    Count,
};

// PlgBlt's corners: the rectangle moved, turned about its centre as the game
// turns its pictures, any three points, or mirrored.
enum Corners { kMoved, kTurned, kRaw, kMirrored };
// Select and Delete kinds.
enum Kind { kPen, kBrush, kFont, kBitmap, kStock, kDc };

constexpr int kArgs = 16;

// How many of a step's arguments after its three slot and kind bytes are read
// as ints: those it uses, so that a step the program gains costs few bytes.
constexpr int IntsOf(Op op) {
    switch (op) {
        case Op::Rectangle: return 4;
        case Op::BitBlt: return 7;
        case Op::PlgBlt: return kArgs - 3;
        case Op::Font: case Op::BkMode: return 1;
        case Op::Bitmap: return 2;
        default: return 0;
    }
}

struct Step {
    Op op = Op::Rectangle;
    std::array<std::int32_t, kArgs> a{};
    std::string text;
};
using Frame = std::vector<Step>;
using Program = std::vector<Frame>;

constexpr std::size_t kMaxFrames = 12;
constexpr std::size_t kMaxSteps = 32;

// "メイリオ", the game's face
constexpr char kFace[] = "\x83\x81\x83" "C\x83\x8a\x83" "I";

// The game's texts, and bytes that encode no character: a lead byte alone, one
// before a byte that cannot follow it, and bytes no character starts with.
inline const char* const kTexts[] = {
    "VELDRAKE",
    "\x83\x94\x83" "F\x83\x8b\x83h\x83\x8c\x83" "C\x83N",
    "\x94" "F\x8f\xd8\x83R\x81[\x83h\x82\xf0\x93\xfc\x97\xcd\x82\xb9\x82\xe6(TOMBLO)",
    "16\x81\x93" "Complete",
    "\x81\x96",
    "T",
    "\x82\xc6\x82\xe8\x82\xa0\x82\xa6\x82\xb8\x82\xb1\x82\xb1\x82\xdc\x82\xc5",
    "\x81",
    "A\x82\x20Z",
    "\xfd\xfe\xff\x80",
};

// Positions where something begins or ends: blocks of 16 pixels, tiles of 64,
// the bitmaps' sizes, the corners PlgBlt takes, and the ends of int.
inline const std::int32_t kCoordinates[] = {
    0, 1, 2, 3, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 47, 48, 49,
    kWidth - 1, kWidth, kWidth + 1, kHeight - 1, kHeight, kHeight + 1, 100, 60, 16, 5, 10,
    -1, -2, -15, -16, -17, -64, -65, -kWidth, -kHeight,
};
inline const std::int32_t kExtremes[] = {
    INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, -(1 << 27), -(1 << 27) + 1, (1 << 27) - 1, 1 << 27,
    -2000000000, 2000000000, 1 << 30, -(1 << 30), 1 << 16, -(1 << 16), 1025, -1025,
};
// The game's colours, as COLORREF.
inline const std::uint32_t kColours[] = {0xFFFFFF, 0x000000, 0x277FFF, 0x0000FF, 0x00FF00, 0x808080};

template <class T, std::size_t N>
constexpr std::size_t Count(const T (&)[N]) {
    return N;
}

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

    std::int32_t Raw() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t{Byte()} << (8 * i);
        return static_cast<std::int32_t>(v);
    }

    std::int32_t Int() {
        const std::uint8_t kind = Byte();
        switch (kind % 8) {
            case 0: case 1: case 2: case 3: return kCoordinates[Byte() % Count(kCoordinates)];
            case 4: return static_cast<std::int8_t>(Byte());
            case 5: return kExtremes[Byte() % Count(kExtremes)];
            default: return Raw();
        }
    }

    std::int32_t Colour() {
        const std::uint8_t kind = Byte();
        if (kind % 4 == 0) return Raw();
        return static_cast<std::int32_t>(kColours[kind / 4 % Count(kColours)]);
    }

    std::string Text() {
        const std::uint8_t kind = Byte();
        if (kind >= 224) return kTexts[kind % Count(kTexts)];
        std::string text(kind % 24, '\0');
        for (char& c : text) c = static_cast<char>(Byte());
        return text;
    }

    Step ReadStep() {
        Step step;
        step.op = static_cast<Op>(Byte() % static_cast<int>(Op::Count));
        auto& a = step.a;
        switch (step.op) {
            case Op::GameBox:
                for (int i = 0; i < 5; ++i) a[i] = i == 0 ? Byte() : Int();
                a[5] = Colour();
                a[6] = Byte() % 2;
                break;
            case Op::GameText:
            case Op::TextOut:
                a[0] = Byte();
                a[1] = Int();
                a[2] = Int();
                a[3] = step.op == Op::GameText ? Colour() : Int();
                a[4] = Byte();
                step.text = Text();
                break;
            case Op::Pen:
            case Op::Brush:
            case Op::TextColour:
                a[0] = Byte();
                a[1] = Byte() % 8 == 7 ? Int() : 0;
                a[2] = step.op == Op::Pen ? Byte() % 3 : Colour();
                a[3] = Colour();
                break;
            default:
                // Slots and kinds first, then positions and sizes.
                a[0] = Byte();
                a[1] = Byte();
                a[2] = Byte();
                for (int i = 3; i < 3 + IntsOf(step.op); ++i) a[i] = Int();
                break;
        }
        return step;
    }

    Frame ReadFrame() {
        Frame frame(1 + Byte() % kMaxSteps);
        for (Step& step : frame) step = ReadStep();
        return frame;
    }

    // The first frame, then each next one as the last one changed or not.
    Program ReadProgram() {
        const std::size_t frames = 1 + Byte() % kMaxFrames;
        Program program{ReadFrame()};
        while (program.size() < frames) {
            Frame next = program.back();
            // One change or none; bit 4 of the variant asks for one more.
            for (bool more = true; more;) {
                const std::uint8_t variant = Byte();
                more = variant & 0x10;
                const std::uint8_t picked = next.empty() ? 0 : Byte();
                const std::size_t k = next.empty() ? 0 : picked % next.size();
                switch (variant % 8) {
                    case 2:
                        if (!next.empty()) next.erase(next.begin() + static_cast<std::ptrdiff_t>(k));
                        break;
                    case 3:
                        if (!next.empty()) next.insert(next.begin() + static_cast<std::ptrdiff_t>(k), next[k]);
                        break;
                    case 4:
                        // The step's position, size or colour one more or one less,
                        // from the one byte that chose the step.
                        if (!next.empty()) {
                            std::int32_t& arg = next[k].a[1 + picked / next.size() % 6];
                            const std::uint32_t delta = variant & 8 ? 1u : 0xFFFFFFFFu;
                            arg = static_cast<std::int32_t>(static_cast<std::uint32_t>(arg) + delta);
                        }
                        break;
                    case 5: next.insert(next.begin() + static_cast<std::ptrdiff_t>(k), ReadStep()); break;
                    case 6: next = ReadFrame(); break;
                    case 7:
                        if (!next.empty()) next[k] = ReadStep();
                        break;
                    default: break;  // the same frame again
                }
            }
            if (next.size() > kMaxSteps) next.resize(kMaxSteps);
            program.push_back(std::move(next));
        }
        return program;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Writes programs in the form Reader reads, for the seed corpus: every argument
// raw, every frame new or the same as the last.
class Writer {
public:
    void Byte(std::uint8_t b) { bytes.push_back(b); }
    void Raw(std::int32_t v) {
        for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    }
    void Int(std::int32_t v) {
        Byte(6);
        Raw(v);
    }
    void Colour(std::int32_t v) {
        Byte(0);
        Raw(v);
    }
    void Text(const std::string& text) {
        Byte(static_cast<std::uint8_t>(text.size()));
        for (char c : text) Byte(static_cast<std::uint8_t>(c));
    }

    void WriteStep(const Step& step) {
        Byte(static_cast<std::uint8_t>(step.op));
        const auto& a = step.a;
        const auto b = [&](int i) { Byte(static_cast<std::uint8_t>(a[i])); };
        switch (step.op) {
            case Op::GameBox:
                b(0);
                for (int i = 1; i < 5; ++i) Int(a[i]);
                Colour(a[5]);
                b(6);
                break;
            case Op::GameText:
            case Op::TextOut:
                b(0);
                Int(a[1]);
                Int(a[2]);
                if (step.op == Op::GameText) Colour(a[3]);
                else Int(a[3]);
                b(4);
                Text(step.text);
                break;
            case Op::Pen:
            case Op::Brush:
            case Op::TextColour:
                b(0);
                if (a[1]) {
                    Byte(7);
                    Int(a[1]);
                } else {
                    Byte(0);
                }
                if (step.op == Op::Pen) b(2);
                else Colour(a[2]);
                Colour(a[3]);
                break;
            default:
                b(0);
                b(1);
                b(2);
                for (int i = 3; i < 3 + IntsOf(step.op); ++i) Int(a[i]);
                break;
        }
    }

    void WriteProgram(const Program& program) {
        Byte(static_cast<std::uint8_t>(program.size() - 1));
        for (std::size_t f = 0; f < program.size(); ++f) {
            if (f > 0) {
                const bool same = program[f].size() == program[f - 1].size() &&
                                  std::equal(program[f].begin(), program[f].end(), program[f - 1].begin(),
                                             [](const Step& x, const Step& y) {
                                                 return x.op == y.op && x.a == y.a && x.text == y.text;
                                             });
                Byte(same ? 0 : 6);
                Byte(0);
                if (same) continue;
            }
            Byte(static_cast<std::uint8_t>(program[f].size() - 1));
            for (const Step& step : program[f]) WriteStep(step);
        }
    }

    std::vector<std::uint8_t> bytes;
};

}  // namespace draw_fuzz

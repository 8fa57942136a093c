// Writes the drawing fuzz target's seed corpus: the game's own frames, at an
// eighth of their size, as programs of draw_program.h. Run by
// scripts/fuzz.sh --seeds, which rewrites fuzz/corpus/draw.
#include "draw_program.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace draw_fuzz;

constexpr std::int32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kBar = 0x277FFF, kRed = 0x0000FF;
constexpr int kBackDc = 1, kPictureDc = 2;

// "ヴェルドレイク", "実戦兵(階級軍曹以下)向け訓練プログラム", the footer and the end text
const char kHeading1[] = "\x83\x94\x83" "F\x83\x8b\x83h\x83\x8c\x83" "C\x83N";
const char kHeading2[] = "\x8e\xc0\x90\xed\x95\xba(\x8aK\x8b\x89\x8cR\x91\x82\x88\xc8\x89\xba)\x8c\xfc\x82\xaf"
                         "\x8cP\x97\xfb\x83v\x83\x8d\x83O\x83\x89\x83\x80";
const char kFooter[] = "\x81\xa6\x82\xb1\x82\xea\x82\xcd\x90\xed\x91\x88\x83Q\x81[\x83\x80\x82\xc5\x82\xb7/"
                       "\x90\xa7\x8d\xec:KESTRAVON\x8aJ\x94\xad\x83`\x81[\x83\x80(2026\x94N)";
const char kEnd[] = "\x82\xc6\x82\xe8\x82\xa0\x82\xa6\x82\xb8\x82\xb1\x82\xb1\x82\xdc\x82\xc5";
const char* const kStepTexts[] = {
    "\x94" "F\x8f\xd8\x83R\x81[\x83h\x82\xf0\x93\xfc\x97\xcd\x82\xb9\x82\xe6(TOMBLO)",
    "16\x81\x93" "Complete", "33\x81\x93" "Complete", "49\x81\x93" "Complete",
    "66\x81\x93" "Complete", "83\x81\x93" "Complete", "100\x81\x93" "Complete",
};
const int kBarWidths[] = {1, 10, 20, 29, 40, 50, 60};

Step Make(Op op, std::initializer_list<std::int32_t> args, std::string text = {}) {
    Step step;
    step.op = op;
    int i = 0;
    for (std::int32_t a : args) step.a[i++] = a;
    step.text = std::move(text);
    return step;
}

Step Box(int left, int top, int width, int height, std::int32_t colour, bool filled, int dc = kBackDc) {
    return Make(Op::GameBox, {dc, left, top, width, height, colour, filled});
}

Step Text(int x, int y, std::int32_t colour, int font, const char* text) {
    return Make(Op::GameText, {kBackDc, x, y, colour, font}, text);
}

// The game's new font: font slot, index of its height (10, 6, 4, 3), the
// game's face, selected into the back buffer.
Step Font(int slot, int height) { return Make(Op::Font, {slot, height, 0, kBackDc}); }

// The picture turned by nothing onto the whole back buffer, or its corner onto
// the small square left of the input box.
Step Picture(int x, int y, int width, int height) {
    return Make(Op::PlgBlt, {kBackDc, kPictureDc, kTurned, x, y, width, height, 0, 0, 0, 0, 0, 0});
}

// The title frame at access step `step`.
Frame Title(int step) {
    Frame f = {
        Picture(0, 0, kWidth, kHeight),
        Font(0, 0),
        Text(0, 0, kWhite, 0, "VELDRAKE"),
        Font(1, 1),
        Text(0, 7, kWhite, 1, kHeading1),
        Text(0, 12, kWhite, 1, kHeading2),
        Picture(1, 35, 5, 5),
        Box(7, 35, 23, 5, kWhite, true),
        Box(7, 35, 23, 5, kBlack, false),
        Box(8, 36, 21, 3, kBlack, false),
    };
    if (step == 0) f.push_back(Font(2, 2));
    f.push_back(Text(7, 40, kWhite, 2, kStepTexts[step]));
    for (int p = 1; p <= step; ++p) {
        static const char* const kLetters[] = {"T", "O", "M", "B", "L", "O"};
        f.push_back(Text(8 + 4 * (p - 1), 35, kBlack, 2, p < step ? "\x81\x96" : kLetters[p - 1]));
    }
    f.push_back(Box(7, 45, kBarWidths[step], 5, kBar, true));
    if (step == 6) f.push_back(Text(8, 45, kBlack, 2, "\x94" "F\x8f\xd8\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd"));
    f.push_back(Box(7, 45, 60, 5, kBlack, false));
    f.push_back(Box(8, 46, 58, 3, kBlack, false));
    f.push_back(Font(3, 3));
    f.push_back(Text(0, 69, kBlack, 3, kFooter));
    return f;
}

Frame End() { return {Box(0, 0, 128, 75, kBlack, true), Text(0, 0, kRed, 3, kEnd)}; }

bool Write(const std::string& path, const Program& program) {
    Writer writer;
    writer.WriteProgram(program);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(writer.bytes.data()), static_cast<std::streamsize>(writer.bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    Frame drawnInto = Title(0);
    drawnInto.push_back(Box(30, 20, 40, 12, kBar, true, kPictureDc));
    drawnInto.push_back(Box(50, 25, 30, 20, kWhite, true, kPictureDc));
    const struct {
        const char* name;
        Program program;
    } seeds[] = {
        {"title", {Title(0), Title(0), Title(0), Title(0)}},
        {"steps", {Title(0), Title(0), Title(1), Title(1), Title(2), Title(3)}},
        {"complete", {Title(5), Title(6), Title(6), End(), End(), End()}},
        {"picture-drawn-into", {Title(0), drawnInto, drawnInto, drawnInto}},
    };
    for (const auto& seed : seeds) {
        if (!Write(folder + "/" + seed.name + ".bin", seed.program)) return 1;
    }
    return 0;
}

// The title and access-code screen: one complete frame per tick, drawn in layers.
#include "title.h"

#include "app/main_window.h"
#include "app/surfaces.h"
#include "frame.h"
#include "gfx/primitives.h"
#include "gfx/rotated_blit.h"
#include "input/keys.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kBarColour = 0x277FFF;

// "メイリオ"
constexpr char kFace[] = "\x83\x81\x83" "C\x83\x8a\x83" "I";

// The access code: letter k is tested as the virtual key of its upper-case letter.
constexpr char kAccessCode[] = "TOMBLO";
constexpr int kCodeLength = 6;

struct Text {
    int x;
    int y;
    const char* text;
};

// Rows 3, 5 and 6: the title in the 80-pixel font, then two lines in the 45-pixel one.
constexpr Text kTitle = {0, 0, "VELDRAKE"};
constexpr Text kHeadings[] = {
    // "ヴェルドレイク"
    {0, 60, "\x83\x94\x83" "F\x83\x8b\x83h\x83\x8c\x83" "C\x83N"},
    // "実戦兵(階級軍曹以下)向け訓練プログラム"
    {0, 95,
     "\x8e\xc0\x90\xed\x95\xba(\x8aK\x8b\x89\x8cR\x91\x82\x88\xc8\x89\xba)\x8c\xfc\x82\xaf\x8cP"
     "\x97\xfb\x83v\x83\x8d\x83O\x83\x89\x83\x80"},
};

// "※これは戦争ゲームです/制作:KESTRAVON開発チーム(2026年)"
constexpr Text kFooter = {
    0, 555,
    "\x81\xa6\x82\xb1\x82\xea\x82\xcd\x90\xed\x91\x88\x83Q\x81[\x83\x80\x82\xc5\x82\xb7/\x90\xa7"
    "\x8d\xec:KESTRAVON\x8aJ\x94\xad\x83`\x81[\x83\x80(2026\x94N)"};

// "認証されました:SPACEで進む", on the full bar at step 6.
constexpr Text kCompletion = {
    65, 360, "\x94" "F\x8f\xd8\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd:SPACE\x82\xc5\x90i\x82\xde"};

// "＊": an earlier letter in the input box.
constexpr char kMark[] = "\x81\x96";
constexpr int kMarkLeft = 65;
constexpr int kMarkPitch = 30;
constexpr int kMarkTop = 280;

struct Step {
    int fontHeight;  // 0: keep the 45-pixel font of the headings
    const char* text;
    int barWidth;
};

// What each access step shows under the input box, and how far the bar is filled.
constexpr Step kSteps[kCodeLength + 1] = {
    // "認証コードを入力せよ(TOMBLO)"
    {35, "\x94" "F\x8f\xd8\x83R\x81[\x83h\x82\xf0\x93\xfc\x97\xcd\x82\xb9\x82\xe6(TOMBLO)", 5},
    {0, "16\x81\x93" "Complete", 77},
    {0, "33\x81\x93" "Complete", 158},
    {0, "49\x81\x93" "Complete", 235},
    {0, "66\x81\x93" "Complete", 317},
    {0, "83\x81\x93" "Complete", 398},
    {0, "100\x81\x93" "Complete", 480},
};
constexpr int kStepTextX = 60;
constexpr int kStepTextY = 320;

struct BoxRow {
    int left;
    int top;
    int width;
    int height;
    COLORREF colour;
    int filled;
};

// Rows 8 to 10: the white input box and its two-pixel black frame.
constexpr BoxRow kInputBox[] = {
    {60, 280, 185, 40, kWhite, 1},
    {60, 280, 185, 40, kBlack, 0},
    {61, 281, 183, 38, kBlack, 0},
};
// Rows 14 and 15: the bar's two-pixel frame, over its fill.
constexpr BoxRow kBarFrame[] = {
    {60, 360, 480, 40, kBlack, 0},
    {61, 361, 478, 38, kBlack, 0},
};
constexpr int kBarLeft = 60;
constexpr int kBarTop = 360;
constexpr int kBarHeight = 40;

void DrawBoxes(const BoxRow* rows, int count) {
    for (int i = 0; i < count; ++i) {
        DrawBox(rows[i].left, rows[i].top, rows[i].width, rows[i].height, rows[i].colour, rows[i].filled);
    }
}

void PutWhite(const Text& text) { PutText(text.x, text.y, text.text, kWhite); }

// Rows 1 to 6.
void DrawHeading() {
    BlitRotated(g_backgroundSurface.dc, g_blitMask, 0, 0, kScreenWidth, kScreenHeight, 0, 0, 0);
    MakeFont(kFace, 80);
    PutWhite(kTitle);
    MakeFont(kFace, 45);
    for (const Text& heading : kHeadings) PutWhite(heading);
}

// Rows 7 to 10.
void DrawInputBox() {
    BlitRotated(g_triSurface.dc, g_blitMask, 10, 280, 40, 40, 0, 0, 0);
    DrawBoxes(kInputBox, sizeof kInputBox / sizeof kInputBox[0]);
}

// Row 11: each letter is tested only while it is due, so a test that passes lets
// the next letter's first test run, which only notes whether its key is up.
void EnterCode() {
    for (int k = 1; k <= kCodeLength; ++k) {
        if (g_accessStep == k - 1 && CheckKey(kAccessCode[k - 1], 0)) g_accessStep = k;
    }
}

// Row 12.
void ShowStep() {
    const Step& step = kSteps[g_accessStep];
    if (step.fontHeight) MakeFont(kFace, step.fontHeight);
    PutText(kStepTextX, kStepTextY, step.text, kWhite);
    for (int p = 1; p <= g_accessStep; ++p) {
        const char letter[2] = {kAccessCode[p - 1], '\0'};
        PutText(kMarkLeft + kMarkPitch * (p - 1), kMarkTop, p < g_accessStep ? kMark : letter, kBlack);
    }
    DrawBox(kBarLeft, kBarTop, step.barWidth, kBarHeight, kBarColour, 1);
    if (g_accessStep == kCodeLength) PutText(kCompletion.x, kCompletion.y, kCompletion.text, kBlack);
}

// Row 13: SPACE is tested only once the code is complete.
void ConfirmCode() {
    if (g_accessStep == kCodeLength && CheckKey(VK_SPACE, 0)) g_scene = SceneEnd;
}

// Rows 14 to 17.
void DrawBarFrameAndFooter() {
    DrawBoxes(kBarFrame, sizeof kBarFrame / sizeof kBarFrame[0]);
    MakeFont(kFace, 25);
    PutText(kFooter.x, kFooter.y, kFooter.text, kBlack);
}

}  // namespace

void SceneTitleFrame() {
    DrawHeading();
    DrawInputBox();
    EnterCode();
    ShowStep();
    ConfirmCode();
    DrawBarFrameAndFooter();
}

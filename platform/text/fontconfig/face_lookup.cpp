// The face lookup (face_lookup.h) by fontconfig.
//
// Limits: a request matches on the family, the weight and, for a Japanese one,
// the language, with "Noto Sans CJK JP" after the family asked for; outline
// faces only.
#include "face_lookup.h"

#include <fontconfig/fontconfig.h>

namespace layer {
namespace {

constexpr const char* kJapaneseFallback = "Noto Sans CJK JP";

// fontconfig's configuration of the layer's own. The process-wide one and
// fontconfig's caches may be in use by other libraries of the process up to its
// end (SDL's Wayland decorations draw with pango), so the layer drops only its
// own: FcFini() would free what they hold, or fail its assertion on the caches
// they still use and abort the exit.
struct State {
    bool started = false;
    FcConfig* fontconfig = nullptr;

    ~State() {
        if (fontconfig) FcConfigDestroy(fontconfig);
    }
};

State s;

const FcChar8* Text(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

}  // namespace

std::optional<FaceFile> LookUpFace(const FaceRequest& request) {
    if (!s.started) {
        s.started = true;
        s.fontconfig = FcInitLoadConfigAndFonts();
    }
    if (!s.fontconfig) return {};
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return {};
    if (!request.family.empty()) {
        FcPatternAddString(pattern, FC_FAMILY, Text(std::string(request.family).c_str()));
    }
    if (request.japanese) {
        FcPatternAddString(pattern, FC_FAMILY, Text(kJapaneseFallback));
        FcPatternAddString(pattern, FC_LANG, Text("ja"));
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(request.weight));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(s.fontconfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(s.fontconfig, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return {};

    FcChar8* path = nullptr;
    std::optional<FaceFile> face;
    if (FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch) {
        face.emplace();
        face->path = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(found, FC_INDEX, 0, &face->index) != FcResultMatch) face->index = 0;
        FcBool bold = FcFalse;
        face->embolden = FcPatternGetBool(found, FC_EMBOLDEN, 0, &bold) == FcResultMatch && bold;
    }
    FcPatternDestroy(found);
    return face;
}

}  // namespace layer

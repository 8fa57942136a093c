// Face matching: each font request's face found once (face_lookup.h), opened
// with FreeType and scaled to the cell height asked for; see fonts.h.
#include "fonts.h"

#include "cp932.h"
#include "face_lookup.h"

#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace layer {
namespace {

struct Request {
    std::string face;
    int height;
    int weight;
    DWORD charSet;
};

// The numbers first: a frame's fonts mostly differ in height alone.
auto Tie(const Request& r) { return std::tuple(r.height, r.weight, r.charSet, std::string_view(r.face)); }
auto Tie(const FontRequest& r) { return std::tuple(r.height, r.weight, r.charSet, r.face); }

struct RequestOrder {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return Tie(a) < Tie(b);
    }
};

struct Match {
    FT_Face face = nullptr;  // null when the lookup finds none
    bool embolden = false;
};

struct State {
    bool started = false;
    FT_Library library = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> faces;  // by file and index
    // By face name, weight and character set: a new height needs no new match.
    std::map<std::tuple<std::string, int, DWORD>, Match> matches;
    std::map<Request, std::unique_ptr<SizedFace>, RequestOrder> sized;

    ~State() {
        sized.clear();
        for (auto& entry : faces) FT_Done_Face(entry.second);
        if (library) FT_Done_FreeType(library);
    }
};

State s;

void Start() {
    if (s.started) return;
    s.started = true;
    if (FT_Init_FreeType(&s.library) != 0) s.library = nullptr;
}

std::string FaceNameUtf8(std::string_view face) {
    std::string name;
    const auto* bytes = reinterpret_cast<const unsigned char*>(face.data());
    for (std::size_t i = 0; i < face.size();) {
        const Cp932Char c = DecodeCp932(bytes + i, face.size() - i);
        i += static_cast<std::size_t>(c.length);
        if (c.code != kNoCharacter) AppendUtf8(name, c.code);
    }
    return name;
}

FT_Face OpenFace(const std::string& file, int index) {
    auto key = std::pair(file, index);
    if (auto found = s.faces.find(key); found != s.faces.end()) return found->second;
    FT_Face face = nullptr;
    if (FT_New_Face(s.library, file.c_str(), index, &face) != 0) return nullptr;
    s.faces.emplace(std::move(key), face);
    return face;
}

Match MatchFace(const FontRequest& request) {
    if (!s.library) return {};
    const std::string family = FaceNameUtf8(request.face);
    const FaceRequest lookup{family, request.weight > 0 ? request.weight : FW_NORMAL, request.charSet == SHIFTJIS_CHARSET};
    const std::optional<FaceFile> file = LookUpFace(lookup);
    if (!file) return {};
    return {OpenFace(file->path, file->index), file->embolden};
}

// Scales face to the whole em that comes nearest to making the cell, ascent
// plus descent from the OS/2 win metrics, as tall as asked; the cell keeps the
// height asked for, and the ascent is the win ascent at that em. The face's own
// rounded size metrics would come out a pixel taller.
void SetSize(SizedFace& font, FT_Face face, int height) {
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool winMetrics = os2 && os2->usWinAscent + os2->usWinDescent > 0;
    const double winAscent = winMetrics ? os2->usWinAscent : face->ascender;
    const double winDescent = winMetrics ? os2->usWinDescent : -face->descender;
    const double unitsPerEm = face->units_per_EM;
    if (winAscent + winDescent <= 0 || unitsPerEm <= 0) return;

    const long ppem = std::max(1L, height > 0 ? std::lround(height * unitsPerEm / (winAscent + winDescent)) : -height);
    font.ascent = static_cast<int>(std::lround(winAscent * ppem / unitsPerEm));
    font.height = height > 0 ? height : font.ascent + static_cast<int>(std::lround(winDescent * ppem / unitsPerEm));
    const FT_F26Dot6 size = ppem * 64;
    if (FT_New_Size(face, &font.size) != 0) return;
    if (FT_Activate_Size(font.size) != 0 || FT_Set_Char_Size(face, 0, size, 72, 72) != 0) return;
    font.face = face;
}

}  // namespace

const SizedFace* SizedFaceOf(const FontRequest& request) {
    if (auto found = s.sized.find(request); found != s.sized.end()) return found->second.get();
    Start();
    auto [entry, fresh] = s.matches.try_emplace(std::tuple(std::string(request.face), request.weight, request.charSet));
    if (fresh) entry->second = MatchFace(request);
    const Match& match = entry->second;
    auto font = std::make_unique<SizedFace>();
    font->height = request.height > 0 ? request.height : 0;
    font->embolden = match.embolden;
    font->asked = FaceNameUtf8(request.face);
    if (match.face) SetSize(*font, match.face, request.height);
    const SizedFace* made = font.get();
    s.sized.emplace(Request{std::string(request.face), request.height, request.weight, request.charSet},
                    std::move(font));
    return made;
}

const SizedFace& DefaultFace() {
    static constexpr FontRequest kDefault{"", kDefaultHeight, FW_NORMAL, SHIFTJIS_CHARSET};
    return *SizedFaceOf(kDefault);
}

}  // namespace layer

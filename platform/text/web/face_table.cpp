// The page's face lookup: the faces the page brings along, in a table.
//
// Implements text/face_lookup.h.
//
// Limits: the page brings one face, the Japanese bold face the desktop's
// fontconfig picks for the game's texts, cut down to the characters of code
// page 932; every request lands on the face nearest in weight, never
// emboldened, whatever the family and character set asked for.
#include "face_lookup.h"

#include <array>
#include <cstdlib>

namespace layer {
namespace {

struct Face {
    int weight;
    const char* path;  // where the page puts the file it fetched
};

constexpr std::array<Face, 1> kFaces = {{
    {700, "/faces/NotoSansCJKjp-Bold.otf"},
}};

}  // namespace

std::optional<FaceFile> LookUpFace(const FaceRequest& request) {
    const Face* nearest = &kFaces[0];
    for (const Face& face : kFaces) {
        if (std::abs(face.weight - request.weight) < std::abs(nearest->weight - request.weight)) nearest = &face;
    }
    return FaceFile{nearest->path, 0, false};
}

}  // namespace layer

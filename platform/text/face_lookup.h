// Which font file holds the face that draws a font request: the one question
// the text asks of the system's fonts. The desktop backends answer it with
// fontconfig (fontconfig/face_lookup.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace layer {

struct FaceRequest {
    std::string_view family;  // UTF-8; empty for no name
    int weight;               // 1 to 1000, as FW_NORMAL (400) and FW_BOLD (700)
    bool japanese;            // SHIFTJIS_CHARSET asked for
};

struct FaceFile {
    std::string path;
    int index = 0;          // of the face within the file
    bool embolden = false;  // the face is lighter than asked for
};

// The file and face that draw request; nothing when no face is there at all.
std::optional<FaceFile> LookUpFace(const FaceRequest& request);

}  // namespace layer

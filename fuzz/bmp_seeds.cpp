// Writes the BMP fuzz target's seed corpus: one small file per form the decoder reads.
// Run by scripts/fuzz.sh --seeds, which rewrites fuzz/corpus/bmp.
#include "bmp_writer.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    namespace bmp = kestravon_test::bmp;
    for (const bmp::Form& form : bmp::kForms) {
        const bmp::Picture colours = bmp::ColourPicture();
        const bmp::Picture picture = bmp::Holds(form, colours) ? colours : bmp::TwoColourPicture();
        const std::vector<std::uint8_t> file = bmp::WriteBmp(picture, form);
        std::ofstream out(std::string(argv[1]) + "/" + form.name + ".bmp", std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!out) return 1;
    }
    return 0;
}

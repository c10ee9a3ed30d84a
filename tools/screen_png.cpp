// Draws a screen dump of the scripted front end (NNNN.bin) as a PNG picture.
// Usage: screen_png [--cols N] [--font FILE] DUMP.bin PICTURE.png
// --cols: the screen's width in cells (80); its rows follow from the size.
// --font: a PSF console font (/usr/share/consolefonts/default8x16.psf.gz).
// Exit code 0 when the picture is written; 1 with one line on standard error
// when it cannot be; 2 for a wrong command line.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "tools/screen_picture.h"

namespace {

int usage() {
    std::fputs("usage: screen_png [--cols N] [--font FILE] DUMP.bin PICTURE.png\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    namespace picture = gesterr::picture;
    int cols = 80;
    std::string font = picture::kDefaultFont;
    std::string files[2];
    int nfiles = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if ((arg == "--cols" || arg == "--font") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--font") {
                font = value;
            } else {
                std::size_t used = 0;
                try {
                    cols = std::stoi(value, &used);
                } catch (const std::exception&) {
                    return usage();
                }
                if (used != value.size() || cols < 1) return usage();
            }
        } else if (nfiles < 2 && !arg.starts_with("--")) {
            files[nfiles++] = arg;
        } else {
            return usage();
        }
    }
    if (nfiles != 2) return usage();
    try {
        picture::write_png(files[1],
                           picture::render(picture::read_dump(files[0], cols), picture::read_font(font)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "screen_png: %s\n", e.what());
        return 1;
    }
    return 0;
}

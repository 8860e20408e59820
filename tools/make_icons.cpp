// Scales the logo to the icon sizes of the desktop's icon theme, one PNG per size.
// Run at build time: make_icons LOGO.png OUTPUT_DIR SIZE...
// writes OUTPUT_DIR/SIZExSIZE/velkor.png for every size.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "store/image.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: velkor-make-icons LOGO.png OUTPUT_DIR SIZE...\n", stderr);
        return 2;
    }
    const velkor::Result<std::vector<uint8_t>> bytes = velkor::read_whole_file(argv[1]);
    if (!bytes.ok()) {
        std::fprintf(stderr, "velkor-make-icons: %s: cannot read\n", argv[1]);
        return 1;
    }
    const std::optional<velkor::RgbaImage> logo = velkor::decode_png(*bytes.value);
    if (!logo) {
        std::fprintf(stderr, "velkor-make-icons: %s: not a PNG image\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path path = std::filesystem::path(argv[2]) / folder / "velkor.png";
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (const velkor::ErrorText failed =
                velkor::write_png(path, velkor::resize_lanczos3(*logo, size, size))) {
            std::fprintf(stderr, "velkor-make-icons: %s: %s\n", path.c_str(),
                         failed->detail.c_str());
            return 1;
        }
    }
    return 0;
}

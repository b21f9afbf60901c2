// Prints a fingerprint of the pointer's image as the X server shows it now: its size, its
// hot spot and a hash of its pixels. Two fingerprints differ when the cursor's shape does.
//
// usage: lirvanto_e2e_cursor_image
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cursor_image: cannot open the display\n");
        return 1;
    }
    int event_base = 0, error_base = 0;
    if (!XFixesQueryExtension(display, &event_base, &error_base)) {
        std::fprintf(stderr, "cursor_image: the display has no XFIXES\n");
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) {
        std::fprintf(stderr, "cursor_image: no cursor image\n");
        return 1;
    }
    // FNV-1a over the ARGB pixels.
    std::uint64_t hash = 14695981039346656037ull;
    const unsigned long count = static_cast<unsigned long>(image->width) * image->height;
    for (unsigned long i = 0; i < count; ++i) {
        hash ^= static_cast<std::uint32_t>(image->pixels[i]);
        hash *= 1099511628211ull;
    }
    std::printf("%ux%u@%u,%u:%016llx\n", image->width, image->height, image->xhot, image->yhot,
                static_cast<unsigned long long>(hash));
    XFree(image);
    XCloseDisplay(display);
    return 0;
}

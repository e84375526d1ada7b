#include "render/GhostCursor.h"

framework::Picture GhostCursorPicture() {
    // 'o' outline (dark grey), '.' fill (light grey), ' ' white (transparent when drawn).
    static const char* const rows[16] = {
        "           ",
        " o         ",
        " oo        ",
        " o.o       ",
        " o..o      ",
        " o...o     ",
        " o....o    ",
        " o.....o   ",
        " o......o  ",
        " o.......o ",
        " o....oooo ",
        " o..o..o   ",
        " o.o o..o  ",
        " oo  o..o  ",
        " o    o..o ",
        "       oo  ",
    };
    framework::Picture picture(11, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 11; ++x) {
            if (rows[y][x] == 'o') picture.setPixel(x, y, framework::Color{64, 64, 64});
            if (rows[y][x] == '.') picture.setPixel(x, y, framework::Color{235, 235, 235});
        }
    return picture;
}

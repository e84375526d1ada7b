/*
 * Draws a two-pixel frame around each of the two CVbr widgets in that side's BRcolors colour, as
 * two nested one-pixel rectangles.
 */
#include "workspace/WindowOverlay.h"

void WindowOverlay::Event_Paint(framework::Graphics& g) {
    g.useOldRenderer = true;
    g.penWidth = 1;
    g.penHeight = 1;
    for (int i = 0; i < 2; ++i) {
        g.foreColor = BRcolors[i];
        const QRect r = CVbr[i]->geometry();
        g.drawRect(r.left() - 2, r.top() - 2, r.width() + 4, r.height() + 4);
        g.drawRect(r.left() - 1, r.top() - 1, r.width() + 2, r.height() + 2);
    }
}

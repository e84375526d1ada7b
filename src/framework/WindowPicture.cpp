#include "framework/WindowPicture.h"

#include <QPainter>

namespace framework {

// Makes a white picture of the widget's size, then has the widget render itself and its children
// into it through a painter.
Picture DrawWindowIntoPicture(QWidget* content) {
    Picture picture(content->width(), content->height());
    QPainter painter(&picture.image());
    content->render(&painter, QPoint(0, 0));
    return picture;
}

}  // namespace framework

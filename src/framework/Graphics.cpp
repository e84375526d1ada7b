/*
 * Draws over a QPainter with pixel-grid pen rules. Strokes shift their geometry by half the pen,
 * so a line covers the pixels to the right of and below its points. Each operation widens a
 * touched rectangle, which goes to the callback when the Graphics is destroyed. The pen setup is
 * cached in stroke_, so consecutive strokes with the same width, colour and anti-aliasing skip
 * re-setting the painter. Ovals with thick pens on plain images are copied from a small cache of
 * pre-stroked pictures.
 */
#include "framework/Graphics.h"

#include <QPen>
#include <vector>

#include "framework/Picture.h"

namespace framework {

Graphics::Graphics(QPaintDevice* device, std::function<void(const QRect&)> touched)
    : painter_(std::make_unique<QPainter>(device)), touched_(std::move(touched)) {}

// The moved-from object keeps no painter, so its destructor ends nothing and reports nothing.
Graphics::Graphics(Graphics&& other) noexcept
    : penWidth(other.penWidth),
      penHeight(other.penHeight),
      foreColor(other.foreColor),
      useOldRenderer(other.useOldRenderer),
      painter_(std::move(other.painter_)),
      touched_(std::move(other.touched_)),
      touchedArea_(other.touchedArea_),
      stroke_(other.stroke_) {}

Graphics::~Graphics() {
    if (!painter_) return;
    painter_->end();
    // The area is reported after end(), so it is shown only once all drawing into the device has
    // finished.
    if (touched_ && !touchedArea_.isEmpty()) touched_(touchedArea_);
}

void Graphics::prepareStroke() {
    const StrokeState wanted{penWidth, foreColor, !useOldRenderer};
    if (wanted == stroke_) return;
    stroke_ = wanted;
    // The pen is built from penWidth only; penHeight shifts the geometry but does not change the
    // stroke.
    QPen pen(QColor(foreColor.red, foreColor.green, foreColor.blue));
    pen.setWidthF(penWidth);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter_->setPen(pen);
    painter_->setBrush(Qt::NoBrush);
    painter_->setRenderHint(QPainter::Antialiasing, !useOldRenderer);
}

void Graphics::touch(const QRectF& area) {
    if (!touched_) return;  // nobody shows the drawn area
    // One pixel of margin on each side covers anti-aliased edges that spill past the exact
    // geometry.
    touchedArea_ |= area.toAlignedRect().adjusted(-1, -1, 1, 1);
}

void Graphics::setClip(const QRect& area) { painter_->setClipRect(area); }

void Graphics::touchAll() {
    if (painter_->device()) touch(QRectF(0, 0, painter_->device()->width(), painter_->device()->height()));
}

void Graphics::drawLine(int x1, int y1, int x2, int y2) {
    prepareStroke();
    // The stroke's centre line runs half a pen inside the pen's top-left corner.
    const double hx = penWidth / 2.0, hy = penHeight / 2.0;
    // With a pen of 3, a line from (0,0) to (10,0) is stroked from (1.5,1.5) to (11.5,1.5), and
    // the touched box becomes (0,0)-(13,3) before the margin.
    const QPointF a(x1 + hx, y1 + hy), b(x2 + hx, y2 + hy);
    painter_->drawLine(a, b);
    touch(QRectF(a, b).normalized().adjusted(-hx, -hy, hx, hy));
}

void Graphics::drawLines(std::span<const Line> lines) {
    if (lines.empty()) return;
    prepareStroke();
    const double hx = penWidth / 2.0, hy = penHeight / 2.0;
    // A per-thread buffer reused across calls avoids an allocation for each batch of segments.
    thread_local std::vector<QLineF> shifted;
    shifted.clear();
    QRectF bounds;
    for (const Line& l : lines) {
        shifted.emplace_back(l.x1 + hx, l.y1 + hy, l.x2 + hx, l.y2 + hy);
        // The bounds are gathered only when a callback receives the touched area, since touch
        // would drop them otherwise.
        if (touched_) bounds |= QRectF(shifted.back().p1(), shifted.back().p2()).normalized();
    }
    painter_->drawLines(shifted.data(), static_cast<int>(shifted.size()));
    touch(bounds.adjusted(-hx, -hy, hx, hy));
}

namespace {

// A smoothed oval outline drawn once into a transparent picture: shifted by whole pixels it
// covers the same pixels by the same amounts, and blending the picture over a 32-bit surface
// gives the very pixels of stroking it there (checked for pens of 2 pixels and more; thinner
// pens take another road in the rasterizer and are stroked each time). Stroking an oval costs
// far more than copying its picture, and the markers are hundreds of equal ovals.
struct OvalKey {
    QRgb color;
    int pen, width, height;
    bool operator==(const OvalKey&) const = default;
};
constexpr int OvalMargin = 4;

const QImage& OvalPicture(const OvalKey& key) {
    // A linear search over at most 64 entries; when the cache is full, the oldest entry is evicted
    // first.
    static std::vector<std::pair<OvalKey, QImage>> cache;
    for (const auto& [k, image] : cache)
        if (k == key) return image;
    if (cache.size() >= 64) cache.erase(cache.begin());
    // The margin leaves room for the anti-aliased fringe around the stroke.
    QImage image(key.width + 2 * OvalMargin, key.height + 2 * OvalMargin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        QPen pen{QColor(key.color)};
        pen.setWidthF(key.pen);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing, true);
        const double h = key.pen / 2.0;
        p.drawEllipse(QRectF(OvalMargin + h, OvalMargin + h, key.width - key.pen, key.height - key.pen));
    }
    cache.emplace_back(key, std::move(image));
    return cache.back().second;
}

}  // namespace

void Graphics::drawOval(int left, int top, int width, int height) {
    const auto* image = dynamic_cast<const QImage*>(painter_->device());
    // Only these cases use the cached picture: a square pen of at least 2, smoothing on, an opaque
    // 32-bit image at ratio 1, and an oval between 1 and 256 pixels each way. Everything else is
    // stroked directly.
    const bool asPicture = !useOldRenderer && penWidth >= 2 && penWidth == penHeight && image &&
                           image->format() == QImage::Format_RGB32 && image->devicePixelRatio() == 1.0 &&
                           width > 0 && height > 0 && width <= 256 && height <= 256;
    if (asPicture) {
        const QRgb color = qRgb(foreColor.red, foreColor.green, foreColor.blue);
        // The picture is offset back by its margin, so the oval inside it lands on (left, top).
        painter_->drawImage(QPoint(left - OvalMargin, top - OvalMargin), OvalPicture({color, penWidth, width, height}));
    } else {
        prepareStroke();
        const double hx = penWidth / 2.0, hy = penHeight / 2.0;
        painter_->drawEllipse(QRectF(left + hx, top + hy, width - penWidth, height - penHeight));
    }
    touch(QRectF(left, top, width, height));
}

void Graphics::drawRect(int left, int top, int width, int height) {
    prepareStroke();
    const double hx = penWidth / 2.0, hy = penHeight / 2.0;
    painter_->drawRect(QRectF(left + hx, top + hy, width - penWidth, height - penHeight));
    touch(QRectF(left, top, width, height));
}

void Graphics::fillRect(int left, int top, int width, int height) {
    painter_->fillRect(QRect(left, top, width, height),
                       QColor(foreColor.red, foreColor.green, foreColor.blue));
    touch(QRectF(left, top, width, height));
}

void Graphics::drawPicture(const Picture& picture, int x, int y) {
    painter_->drawImage(QPoint(x, y), picture.drawable());
    touch(QRectF(x, y, picture.unitWidth(), picture.unitHeight()));
}

void Graphics::drawPicture(const Picture& picture, int dx, int dy, int dw, int dh, int sx, int sy,
                           int sw, int sh) {
    const QRect target(dx, dy, dw, dh);
    // The source is given in drawing units; the picture's pixels may be finer.
    const double r = picture.ratio();
    const QRectF source(sx * r, sy * r, sw * r, sh * r);
    // Equal sizes at ratio 1 copy pixels unscaled. At another ratio, a target that matches the
    // source after scaling is drawn without smoothing. Otherwise the picture is resampled with
    // smoothing switched on for the painter.
    if (r == 1.0 && target.size() == source.size().toSize()) {
        painter_->drawImage(target.topLeft(), picture.drawable(), source.toRect());
    } else if (r != 1.0 && target.size() * r == source.size().toSize()) {
        painter_->drawImage(QRectF(target), picture.drawable(), source);
    } else {
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter_->drawImage(target, picture.drawable(), source);
    }
    touch(QRectF(target));
}

}  // namespace framework

// Suggested pairs: end to end on a photograph and a projective copy at display size, beside a
// full-size SIFT + brute-force + MAGSAC baseline on the same images in the same run; and on two
// 24-megapixel images with the refinement on their original pixels; and on a repeated pattern,
// unguided and guided by the transform. The photograph is
// TESSARO_BENCH_PHOTO when set (a real one), else a synthetic texture. Counters: pairs found,
// their mean and worst distance from the true map (red image pixels), the share within 3 px,
// and for the large pair the peak memory above what the process held before.
#include <benchmark/benchmark.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <string>

#include "BenchSupport.h"
#include "analysis/FitAnalysis.h"
#include "fullres/OriginalPixels.h"
#include "geometry/TransformModels.h"
#include "matching/SuggestedPairs.h"
#include "workspace/WorkingCopy.h"

namespace {

// Discs and squares of many greys.
QImage Texture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> grey(0, 255), x(0, width), y(0, height);
    std::uniform_int_distribution<int> r(std::max(3, width / 200), std::max(14, width / 60));
    for (int k = 0; k < width * height / (width / 5 * 9); ++k) {
        p.setBrush(QColor(grey(random), grey(random), grey(random)));
        const int cx = x(random), cy = y(random), radius = r(random);
        if (k % 2) p.drawEllipse(QPoint(cx, cy), radius, radius);
        else p.drawRect(cx - radius, cy - radius, 2 * radius, 2 * radius);
    }
    return image;
}

// A plane seen from elsewhere: the corners moved by up to a twelfth of the width.
QTransform Seen(const QImage& image) {
    const double w = image.width(), h = image.height(), m = w / 12;
    QTransform t;
    QTransform::quadToQuad(QPolygonF({{0, 0}, {w, 0}, {w, h}, {0, h}}),
                           QPolygonF({{m, m * 0.6}, {w - m * 0.5, m * 0.1}, {w - m * 0.2, h - m * 0.1}, {m * 0.3, h - m * 0.8}}), t);
    return t;
}

QImage Warped(const QImage& image, const QTransform& t) {
    QImage red(image.size(), QImage::Format_RGB32);
    red.fill(Qt::white);
    QPainter p(&red);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setTransform(t);
    p.drawImage(0, 0, image);
    return red;
}

struct Pair {
    QImage blue;
    QTransform seen;
    QImage red;
    explicit Pair(QImage photo) : blue(std::move(photo)), seen(Seen(blue)), red(Warped(blue, seen)) {}
};

// Display size: the photograph (or texture) at 1024 pixels across.
Pair& DisplayPair() {
    static Pair pair([] {
        QImage photo = qEnvironmentVariableIsSet("TESSARO_BENCH_PHOTO") ? QImage(qEnvironmentVariable("TESSARO_BENCH_PHOTO"))
                                                                         : Texture(1024, 683);
        return photo.width() > 1024 ? photo.scaledToWidth(1024, Qt::SmoothTransformation) : photo;
    }());
    return pair;
}

void Score(benchmark::State& state, const std::vector<std::pair<QPointF, QPointF>>& pairs, const QTransform& seen) {
    double sum = 0, worst = 0;
    int near = 0;
    for (const auto& [b, r] : pairs) {
        const QPointF truth = seen.map(b);
        const double e = std::hypot(truth.x() - r.x(), truth.y() - r.y());
        sum += e, worst = std::max(worst, e), near += e <= 3;
    }
    state.counters["pairs"] = double(pairs.size());
    state.counters["mean_px"] = pairs.empty() ? NAN : sum / pairs.size();
    state.counters["worst_px"] = worst;
    state.counters["within_3px"] = pairs.empty() ? NAN : double(near) / pairs.size();
}

std::vector<std::pair<QPointF, QPointF>> InPixels(const matching::Suggestions& s, const QImage& blue, const QImage& red) {
    const geometry::ImageFrame b{double(blue.width()), double(blue.height())}, r{double(red.width()), double(red.height())};
    std::vector<std::pair<QPointF, QPointF>> out;
    for (const matching::Suggestion& p : s.pairs)
        out.push_back({QPointF(b.pixelX(p.blueX), b.pixelY(p.blueY)), QPointF(r.pixelX(p.redX), r.pixelY(p.redY))});
    return out;
}

// The request for a pair held in memory: its working copies and sizes.
matching::SuggestionRequest RequestFor(const Pair& pair) {
    matching::SuggestionRequest request;
    request.blue = WorkingCopy(pair.blue);
    request.red = WorkingCopy(pair.red);
    request.blueFrame = {double(pair.blue.width()), double(pair.blue.height())};
    request.redFrame = {double(pair.red.width()), double(pair.red.height())};
    return request;
}

// Suggestions for a pair held in memory, end to end from the working copies, scored.
void SuggestFor(benchmark::State& state, const Pair& pair, const geometry::SharedMapping& guide = nullptr) {
    std::atomic<bool> cancel{false};
    matching::Suggestions found;
    for (auto _ : state) {
        matching::SuggestionRequest request = RequestFor(pair);
        request.guide = guide;
        found = matching::SuggestPairs(request, cancel);
    }
    Score(state, InPixels(found, pair.blue, pair.red), pair.seen);
}

void SuggestAtDisplaySize(benchmark::State& state) { SuggestFor(state, DisplayPair()); }

// An oblique view of a plane (the blue image: the photograph seen from below its near edge, its
// far edge shrunk to 60 % across) and the plane itself (the red image: the photograph), suggested
// with the default model chosen (its affine map), all accepted, then the model the pairs support
// fitted to them: how far that map puts the blue image's pixels from the truth where the red
// image shows them (what the export places), median and 90th percentile in red pixels.
void SuggestObliqueThenTheSupportedModel(benchmark::State& state) {
    static const Pair pair = [] {
        Pair p(DisplayPair().blue);
        const double w = p.blue.width(), h = p.blue.height();
        QTransform toBlue;
        QTransform::quadToQuad(QPolygonF({{0, 0}, {w, 0}, {w, h}, {0, h}}),
                               QPolygonF({{0.2 * w, 0.08 * h}, {0.8 * w, 0.04 * h}, {w, h}, {0, 0.97 * h}}), toBlue);
        p.red = p.blue;
        p.blue = Warped(p.red, toBlue);
        p.seen = toBlue.inverted();
        return p;
    }();
    std::atomic<bool> cancel{false};
    matching::Suggestions found;
    for (auto _ : state) {
        matching::SuggestionRequest request = RequestFor(pair);
        request.model = geometry::ModelKind::Affine;  // what the twelve parameters ask for
        found = matching::SuggestPairs(request, cancel);
    }
    Score(state, InPixels(found, pair.blue, pair.red), pair.seen);
    std::vector<double> bx, by, rx, ry;
    for (const matching::Suggestion& p : found.pairs) bx.push_back(p.blueX), by.push_back(p.blueY), rx.push_back(p.redX), ry.push_back(p.redY);
    analysis::AnalysisInput in;
    in.pairs = {bx, by, rx, ry};
    in.canvasSize = 1024;
    in.compareModels = true;
    const analysis::FitReport report = analysis::Analyse(in);
    if (report.supportedModel < 0)
        return state.SkipWithError(("no model supported: " + std::to_string(found.pairs.size()) + " pairs, " + found.failure).c_str());
    const geometry::ModelKind supported = report.models[report.supportedModel].kind;
    state.counters["supported_model"] = double(static_cast<int>(supported));  // 3: projective
    const geometry::ModelFit fit = geometry::FitModel(supported, in.pairs);
    if (!fit.mapping) return state.SkipWithError("the supported model does not fit");
    const geometry::ImageFrame b{double(pair.blue.width()), double(pair.blue.height())};
    const geometry::ImageFrame r{double(pair.red.width()), double(pair.red.height())};
    std::vector<double> off;
    for (double y = 2; y < b.height; y += 4)
        for (double x = 2; x < b.width; x += 4) {
            const QPointF truth = pair.seen.map(QPointF(x, y));
            if (truth.x() < 0 || truth.y() < 0 || truth.x() > r.width || truth.y() > r.height) continue;
            double u = b.fractionX(x), v = b.fractionY(y);
            if (!fit.mapping->map(u, v, 0)) continue;
            off.push_back(std::hypot(r.pixelX(u) - truth.x(), r.pixelY(v) - truth.y()));
        }
    std::sort(off.begin(), off.end());
    state.counters["median_px"] = off.empty() ? NAN : off[off.size() / 2];
    state.counters["p90_px"] = off.empty() ? NAN : off[off.size() * 9 / 10];
    state.counters["noted"] = found.note.empty() ? 0 : 1;
}
BENCHMARK(SuggestObliqueThenTheSupportedModel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(SuggestAtDisplaySize)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: SIFT on the images as they are, brute-force matches with the ratio test, MAGSAC.
void SiftMagsacBaseline(benchmark::State& state) {
    const Pair& pair = DisplayPair();
    std::vector<std::pair<QPointF, QPointF>> kept;
    auto grey = [](const QImage& image) {
        const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
        return cv::Mat(g.height(), g.width(), CV_8UC1, const_cast<uchar*>(g.constBits()), g.bytesPerLine()).clone();
    };
    const cv::Mat blue = grey(pair.blue), red = grey(pair.red);
    for (auto _ : state) {
        cv::Ptr<cv::SIFT> sift = cv::SIFT::create();
        std::vector<cv::KeyPoint> kb, kr;
        cv::Mat db, dr;
        sift->detectAndCompute(blue, cv::noArray(), kb, db);
        sift->detectAndCompute(red, cv::noArray(), kr, dr);
        std::vector<std::vector<cv::DMatch>> knn;
        cv::BFMatcher(cv::NORM_L2).knnMatch(db, dr, knn, 2);
        std::vector<cv::Point2f> from, to;
        for (const auto& m : knn)
            if (m.size() == 2 && m[0].distance < 0.8f * m[1].distance)
                from.push_back(kb[m[0].queryIdx].pt), to.push_back(kr[m[0].trainIdx].pt);
        std::vector<unsigned char> inlier;
        cv::UsacParams usac;
        usac.threshold = 2;
        cv::findHomography(from, to, inlier, usac);
        kept.clear();
        for (std::size_t i = 0; i < inlier.size(); ++i)
            if (inlier[i])
                kept.push_back({QPointF(from[i].x + 0.5, from[i].y + 0.5), QPointF(to[i].x + 0.5, to[i].y + 0.5)});
    }
    Score(state, kept, pair.seen);
}
BENCHMARK(SiftMagsacBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pattern repeated across the image (a 48-pixel tile of the texture, fresh grain on each
// copy), unguided (argument 0) and guided by a projective map through four pairs on the true map
// (1): the pairs each finds.
void SuggestOnRepeatedTexture(benchmark::State& state) {
    static const Pair pair([] {
        const QImage tile = Texture(1024, 683).copy(400, 300, 48, 48).convertToFormat(QImage::Format_RGB32);
        QImage image(1024, 683, QImage::Format_RGB32);
        std::mt19937 random(5);
        std::uniform_int_distribution<int> grain(-8, 8);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = tile.pixel(x % 48, y % 48);
                const int g = grain(random);
                image.setPixel(x, y, qRgb(std::clamp(qRed(c) + g, 0, 255), std::clamp(qGreen(c) + g, 0, 255),
                                          std::clamp(qBlue(c) + g, 0, 255)));
            }
        return image;
    }());
    const geometry::ImageFrame frame{double(pair.blue.width()), double(pair.blue.height())};
    std::vector<double> bx, by, rx, ry;
    for (const QPointF b : {QPointF(100, 100), QPointF(900, 120), QPointF(850, 600), QPointF(120, 560)}) {
        const QPointF r = pair.seen.map(b);
        bx.push_back(frame.fractionX(b.x())), by.push_back(frame.fractionY(b.y()));
        rx.push_back(frame.fractionX(r.x())), ry.push_back(frame.fractionY(r.y()));
    }
    SuggestFor(state, pair,
               state.range(0) ? geometry::FitModel(geometry::ModelKind::Projective, {bx, by, rx, ry}).mapping : nullptr);
}
BENCHMARK(SuggestOnRepeatedTexture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two 24-megapixel images: working copies of a megapixel, refinement on the original pixels.
void SuggestOn24Megapixels(benchmark::State& state) {
    QTemporaryDir dir;
    Pair pair(Texture(bench::PhotoWidth, bench::PhotoHeight));
    pair.blue.save(dir.filePath("blue.png"));
    pair.red.save(dir.filePath("red.png"));
    QString error;
    const auto blue = fullres::OriginalPixels::Open(dir.filePath("blue.png"), {}, error);
    const auto red = fullres::OriginalPixels::Open(dir.filePath("red.png"), {}, error);
    if (!blue || !red || !blue->prepare() || !red->prepare()) return state.SkipWithError(qPrintable(error));
    // What the window shows: reduced copies, as the images are kept on screen.
    const QImage blueShown = pair.blue.scaledToWidth(2048, Qt::SmoothTransformation);
    const QImage redShown = pair.red.scaledToWidth(2048, Qt::SmoothTransformation);
    const QTransform seen = pair.seen;
    pair.blue = QImage(), pair.red = QImage();
    std::atomic<bool> cancel{false};
    matching::Suggestions found;
    const double before = bench::ResidentMB();
    bench::RestartPeak();
    for (auto _ : state) {
        matching::SuggestionRequest request;
        request.blue = WorkingCopy(blueShown);
        request.red = WorkingCopy(redShown);
        request.blueFrame = request.redFrame = {double(bench::PhotoWidth), double(bench::PhotoHeight)};
        request.blueOriginal = fullres::OriginalPixels::GreyReader(blue);
        request.redOriginal = fullres::OriginalPixels::GreyReader(red);
        found = matching::SuggestPairs(request, cancel);
    }
    state.counters["above_before_MB"] = bench::PeakResidentMB() - before;
    const QImage frame(bench::PhotoWidth, bench::PhotoHeight, QImage::Format_Mono);
    Score(state, InPixels(found, frame, frame), seen);
}
BENCHMARK(SuggestOn24Megapixels)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv); }

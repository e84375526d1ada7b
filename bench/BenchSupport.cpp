#include "BenchSupport.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <memory>
#include <vector>

#include <QApplication>
#include <benchmark/benchmark.h>

#include "framework/Platform.h"
#include "framework/VectorState.h"
#include "render/ImageLoader.h"

namespace bench {

QImage Photograph() {
    QImage image(PhotoWidth, PhotoHeight, QImage::Format_RGB32);
    for (int y = 0; y < PhotoHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < PhotoWidth; ++x) {
            // A value of 0..15 mixed from x and y, added to the smooth gradients below so the
            // encoders meet fine detail as well as shading.
            const int texture = ((x * 7919 + y * 104729) >> 3) & 15;
            line[x] = qRgb((x / 24 + texture) & 255, (y / 16 + texture) & 255, ((x + y) / 40) & 255);
        }
    }
    return image;
}

namespace {
double StatusMB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024;
    return 0;
}
}  // namespace

double ResidentMB() { return StatusMB("VmRSS:"); }
double PeakResidentMB() { return StatusMB("VmHWM:"); }
// Writing 5 resets the kernel's peak resident figure (VmHWM) to the current resident size.
void RestartPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

namespace {
class ConsolePlatform : public framework::QtPlatformServices {
public:
    void messageBox(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    framework::DialogButton messageDialog(QWidget*, const framework::MessageDialogText&) override {
        return framework::DialogButton::Cancel;
    }
    // A benchmark never waits on a question or a file dialog.
    framework::SaveChoice askToSave(QWidget*, const framework::MessageDialogText&) override {
        return framework::SaveChoice::Discard;
    }
    int ask(QWidget*, const framework::MessageDialogText& text, const QStringList&) override {
        std::fprintf(stderr, "question: %s\n", qPrintable(text.message));
        // -1 is an index of none of the offered choices.
        return -1;
    }
    QString openFileName(QWidget*, const framework::FileRequest&) override { return {}; }
    QString saveFileName(QWidget*, const framework::FileRequest&, QString*) override { return {}; }
};
}  // namespace

namespace {
std::vector<std::function<void()>>& AtEnd() {
    // A function-local static exists on first call, whatever order the other files' statics start
    // in.
    static std::vector<std::function<void()>> done;
    return done;
}
}  // namespace

void AtTheEnd(std::function<void()> done) { AtEnd().push_back(std::move(done)); }

int RunBenchmarks(int argc, char** argv) {
    // Must be set before the QApplication is built, which chooses its platform when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    framework::ClearUpperVectorState();  // as the program does after start-up
    framework::SetPlatform(std::make_unique<ConsolePlatform>());
    render::AllowLargeImages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Windows made for the benchmarks go while the application does not.
    for (auto& done : AtEnd()) done();
    AtEnd().clear();
    return 0;
}

}  // namespace bench

#pragma once
#include <QImage>
#include <functional>

namespace bench {

inline constexpr int PhotoWidth = 6000, PhotoHeight = 4000;

// Something like a 24-megapixel photograph: smooth shading with fine texture, so that both
// encoders work about as hard as on a real picture.
QImage Photograph();

// The process's resident memory now, and its peak since it started or since `RestartPeak`, in MB.
double ResidentMB();
double PeakResidentMB();
void RestartPeak();

// A window shared by a program's benchmarks: made on first use, and gone when the benchmarks end,
// while the application it lives in still does.
template <typename T>
T& SharedUntilTheEnd();

// Runs `done` when the benchmarks have run, before the application goes.
void AtTheEnd(std::function<void()> done);

// Runs the registered benchmarks on Qt's offscreen platform, with messages going to the error
// stream (a benchmark must never wait on a dialog) and the program's image limits.
int RunBenchmarks(int argc, char** argv);

template <typename T>
T& SharedUntilTheEnd() {
    static T* shared = [] {
        T* made = new T;
        AtTheEnd([made] { delete made; });
        return made;
    }();
    return *shared;
}

}  // namespace bench

#include "gui/FakePlatform.h"

#include "geometry/Diagnostics.h"

ScopedFakePlatform::ScopedFakePlatform() {
    auto fake = std::make_unique<FakePlatform>();
    fake_ = fake.get();
    previous_ = framework::SetPlatform(std::move(fake));
    // The program routes the geometry routines' messages to the message box; so do the tests.
    geometry::SetMessageHandler([](std::string_view text) {
        framework::Platform().messageBox(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    });
}

ScopedFakePlatform::~ScopedFakePlatform() {
    geometry::SetMessageHandler({});
    framework::SetPlatform(std::move(previous_));
}

/*
 * The constructor installs a handler that appends each message to messages and keeps the handler
 * it replaced; the destructor puts that one back. Copying is deleted because the handler captures
 * this.
 */
#pragma once
#include <string>
#include <vector>

#include "geometry/Diagnostics.h"

// Collects the messages the geometry routines show while it lives.
class MessageCapture {
public:
    MessageCapture() {
        previous_ = geometry::SetMessageHandler(
            [this](std::string_view text) { messages.emplace_back(text); });
    }
    ~MessageCapture() { geometry::SetMessageHandler(std::move(previous_)); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::vector<std::string> messages;

private:
    geometry::MessageHandler previous_;
};

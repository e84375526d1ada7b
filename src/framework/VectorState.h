#pragma once

namespace framework {

// Some of the libraries that Qt's GUI loads at start-up leave the upper halves of the processor's
// wide vector registers in use. Until they are cleared, every older-style vector instruction
// pays a transition penalty: number formatting, copying and parsing in the interface thread ran
// 2.5 times slower here. Clearing them once after start-up removes that; harmless elsewhere.
void ClearUpperVectorState();

}  // namespace framework

// The command table's keys as Qt sees a key press.
#pragma once

#include <QKeyEvent>

#include "view/command_keys.h"

namespace quorvel {

bool Matches(KeyChord chord, const QKeyEvent& key);
// F1, F5, F8 and F10: keys of every window of the program, with or without Shift or Ctrl.
bool IsCommandKey(int key);
// Tab or Shift+Tab (which Qt reports as Backtab).
inline bool IsTabKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
}

} // namespace quorvel

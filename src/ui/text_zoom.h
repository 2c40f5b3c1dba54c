// The size of the program's and the console's text, in per cent of the design's, in the steps that
// Ctrl+plus and Ctrl+minus go through; Ctrl+0 goes back to 100.
#pragma once

class QPlainTextEdit;

namespace quorvel {

int ClampTextZoom(int zoom);
// The size a step up (+1) or down (-1) from now goes to; 0: the design's.
int SteppedTextZoom(int now, int direction);
// Both areas' fonts at that size.
void ApplyTextZoom(QPlainTextEdit& editor, QPlainTextEdit& console, int zoom);

} // namespace quorvel

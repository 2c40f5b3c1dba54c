// The tool buttons' pictures, drawn at start-up: clear, flat, of our own making.
#pragma once

#include <QIcon>
#include <QSize>

namespace quorvel {

// Task is slim (16 × 40, as the timeline's): a lesson sheet with its checks ticked; Share too: two links
// of a chain.
enum class ToolPicture { New, Open, Save, Print, Settings, Help, Check, Run, Send, Examples, Task, Share };

QIcon ToolIcon(ToolPicture picture, QSize size);

} // namespace quorvel

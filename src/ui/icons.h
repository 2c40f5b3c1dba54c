// The tool buttons' pictures, drawn at start-up: clear, flat, of our own making.
#pragma once

#include <QIcon>
#include <QSize>

namespace quorvel {

enum class ToolPicture { New, Open, Save, Print, Settings, Help, Check, Send, Examples };

QIcon ToolIcon(ToolPicture picture, QSize size);

} // namespace quorvel

// Writing a whole file so that a crash, a full disk or a failing device leaves either the old file or
// the new one, never a short one: the bytes go to a temporary file beside the file, are synced, and
// the temporary file is renamed over the file; then the directory is synced so the rename lasts.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// path may be a symbolic link (or a chain of them, possibly dangling): the file it names is written
// and keeps its mode, and the link stays a link. A directory or another non-file at the target is
// left alone and refused. The temporary file is the target's name with temporarySuffix; on every
// failure it is removed. error (if given) receives the cause.
bool WriteFileDurably(const std::string& path, std::string_view bytes, const std::string& temporarySuffix,
                      std::string* error = nullptr);

// The file a path names after following its symbolic links; the path itself when it is none. A
// dangling link gives the name the link points at.
std::string LinkTarget(const std::string& path);

// The sync that WriteFileDurably calls (fsync by default). Tests put in one that fails; null restores
// the default.
using SyncCall = int (*)(int fd);
void SetSyncCallForTesting(SyncCall call);

} // namespace quorvel

#!/usr/bin/env bash
# The Debian package from a build folder: built with CPack, checked by lintian (no errors) and
# desktop-file-validate, unpacked into a throwaway root and run there by an unprivileged user with a
# home of its own. The program must start on the virtual board, poll it, end in order on SIGTERM and
# leave its settings in ~/.config/quorvel, nothing in the unpacked /usr. The examples must be there.
#   scripts/package_test.sh [BUILD_DIR]   (as root: it switches to the user nobody)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
work=$(mktemp -d)
chmod 755 "$work"
program=""
trap '[ -z "$program" ] || kill -KILL "$program" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(echo "$work"/out/quorvel_"$version"_*.deb)
[ -f "$deb" ] || fail "no package quorvel_${version}_*.deb"
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) kB"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqt6printsupport6 fonts-liberation2 fonts-dejavu-core qt6-translations-l10n; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
# Every dependency can be met on this system (nothing is installed).
apt-get install -s "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "the package cannot be installed"; }

# lintian: errors fail the stage; warnings and notes are listed.
lintian --fail-on error --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian found errors"; }
grep -v "^running with root privileges" "$work/lintian.log" | sed 's/^/lintian: /' || true

root=$work/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate --no-hints "$root/usr/share/applications/quorvel.desktop"
for tool in quorvel quorvel-check quorvel-board; do
  [ "$("$root/usr/bin/$tool" --version)" = "$tool $version" ] || fail "$tool --version"
  [ -f "$root/usr/share/man/man1/$tool.1.gz" ] || fail "no manual page for $tool"
done
[ -f "$root/usr/share/doc/quorvel/copyright" ] && [ -f "$root/usr/share/doc/quorvel/changelog.gz" ] || fail "no copyright or changelog"
# The example programs the window offers: every numbered file of examples/, byte for byte, and each
# passes the installed check; beside them only the tasks' folder.
examples=$root/usr/share/quorvel/examples
expected=$(cd examples && ls [0-9][0-9]_*.txt)
[ "$(ls "$examples" 2>&1)" = "$(printf '%s\ntasks' "$expected")" ] ||
  fail "examples installed: $(ls "$examples" 2>&1 | tr '\n' ' ')"
for example in $expected; do
  cmp -s "examples/$example" "$examples/$example" || fail "$examples/$example differs from examples/$example"
  [ "$("$root/usr/bin/quorvel-check" "$examples/$example" | sed -n 1p)" = "  >>> без ошибок" ] ||
    fail "$examples/$example does not pass the check"
done
echo "examples: $(wc -w <<<"$expected") in /usr/share/quorvel/examples, each passing the check"
# The lesson tasks, byte for byte, each done by its solution as the installed quorvel-cli judges it.
tasks=$(cd examples/tasks && ls *.task solutions/*.txt)
[ "$(cd "$examples/tasks" && ls *.task solutions/*.txt 2>&1)" = "$tasks" ] ||
  fail "tasks installed: $(cd "$examples/tasks" && ls -R 2>&1 | tr '\n' ' ')"
for file in $tasks; do
  cmp -s "examples/tasks/$file" "$examples/tasks/$file" || fail "$examples/tasks/$file differs from examples/tasks/$file"
done
for task in "$examples"/tasks/*.task; do
  solution=$examples/tasks/solutions/$(basename "$task" .task).txt
  "$root/usr/bin/quorvel-cli" task "$task" "$solution" >/dev/null || fail "$solution does not do $task"
done
echo "tasks: $(ls "$examples"/tasks/*.task | wc -l) in /usr/share/quorvel/examples/tasks, each done by its solution"

# The unprivileged user: nobody, with a home and a runtime folder of its own.
home=$work/home run=$work/run
mkdir -m 700 "$home" "$run"
chown nobody:nogroup "$home" "$run"
as_user() { # exec: a background call's $! is then the program's own process
  exec setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env \
    env HOME="$home" XDG_RUNTIME_DIR="$run" QT_QPA_PLATFORM=offscreen "$@"
}
[ "$(as_user "$root/usr/bin/quorvel" --paths)" = "settings: $home/.config/quorvel/
resources: $root/usr/share/quorvel/
examples: $root/usr/share/quorvel/examples/
programs: $home/" ] || fail "quorvel --paths: $(as_user "$root/usr/bin/quorvel" --paths)"

before=$(find "$root" -printf '%p %s %T@\n' | sort)
as_user "$root/usr/bin/quorvel" >"$work/program.log" 2>&1 &
program=$!
ini=$home/.config/quorvel/Quorvel.ini
for _ in $(seq 100); do [ -e "$ini" ] && break; sleep 0.1; done
[ -e "$ini" ] || { cat "$work/program.log"; fail "no settings file in ~/.config/quorvel"; }
# Polling, seen in the program's write calls: status polls (the 8-byte header "wpa", code 16, no
# payload) that the I/O thread writes, and the virtual board's replies (the same header with the
# status block). The port opens once the window shows; the machine may be slow.
polls=0 replies=0
for _ in $(seq 8); do
  timeout -s INT 2 strace -f -qq -e trace=write -e signal=none -p "$program" -o "$work/trace" 2>/dev/null || true
  polls=$(grep -c 'write([0-9]*, "wpa\\20\\0\\0\\0\\n", 8)' "$work/trace" || true)
  replies=$(grep -c 'write([0-9]*, "wpa\\20\\32' "$work/trace" || true)
  ((polls >= 5 && replies >= 5)) && break
done
((polls >= 5 && replies >= 5)) || { cat "$work/program.log"; fail "no polling of the virtual board ($polls polls, $replies replies in 2 s)"; }
echo "polling: $polls status polls and $replies replies in 2 s"
kill -TERM "$program"
for _ in $(seq 150); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "still running 15 s after SIGTERM"
status=0
wait "$program" || status=$?
program=""
((status == 0)) || { cat "$work/program.log"; fail "exit code $status after SIGTERM"; }

grep -q '^PORT_NAME=VIRTUAL' "$ini" || fail "settings without PORT_NAME=VIRTUAL: $(cat "$ini")"
[ "$(stat -c %U "$ini")" = nobody ] || fail "settings file not the user's"
[ "$before" = "$(find "$root" -printf '%p %s %T@\n' | sort)" ] || fail "the program changed the unpacked /usr"
echo "installed program: started on the virtual board, polled it, ended on SIGTERM; settings in ~/.config/quorvel"

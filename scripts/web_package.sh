#!/usr/bin/env bash
# Packs the built page for hosting: OUTDIR/quorvel-web-<version>.tar.gz (OUTDIR default build-web,
# after scripts/web_build.sh), one folder quorvel-web-<version>/ holding the site as it is, to be
# unpacked into any static web server's folder. The version is the page's (web/package.json), which
# must be the project's (CMakeLists.txt). The archive is the same for the same site: its files in
# order, with one owner and the time of the last commit.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-web}")
site=$out/site
for file in index.html sw.js manifest.webmanifest; do
  if [ ! -f "$site/$file" ]; then
    echo "no $file in $site: run scripts/web_build.sh first" >&2
    exit 1
  fi
done

version=$(node -p "require('./web/package.json').version")
project=$(sed -n 's/^project(quorvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# CMake's "2.0" is npm's "2.0.0".
[[ $project =~ ^[0-9]+\.[0-9]+$ ]] && project=$project.0
if [ "$version" != "$project" ]; then
  echo "web/package.json has version $version, CMakeLists.txt $project: make them one" >&2
  exit 1
fi

name=quorvel-web-$version
archive=$out/$name.tar.gz
mtime=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
tar -C "$out" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$mtime" \
  --mode='u+rwX,go+rX,go-w' --transform="s,^site,$name," -cf - site | gzip -9 -n >"$archive.part"
mv "$archive.part" "$archive"
echo "$archive: $(tar -tzf "$archive" | grep -vc '/$') files, $(stat -c %s "$archive") bytes"

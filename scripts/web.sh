#!/usr/bin/env bash
# Builds the page into build/web/page/ (the program built with emscripten, its
# page, the pictures and the Japanese face) and serves it on 127.0.0.1 at the
# address it prints, until stopped with Ctrl+C. FreeType is built from the
# Debian source package of the version the desktop build links, fetched into
# build/freetype-source/ once.
#
#   bash scripts/web.sh          build and serve
#   bash scripts/web.sh build    build only
#   KESTRAVON_WEB_PORT=8080 bash scripts/web.sh    serve on that port (else a free one)
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-serve}" in
    build | serve) ;;
    *) echo "usage: bash scripts/web.sh [build]" >&2; exit 2 ;;
esac

bash scripts/setup.sh web

# Debian's emscripten runs its JavaScript parts on the machine's node, which
# finds Debian's acorn there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

version=$(dpkg-query -W -f='${source:Version}' libfreetype-dev)
source_dir=build/freetype-source
if [ "$(cat "$source_dir/.version" 2>/dev/null)" != "$version" ]; then
    echo "Fetching FreeType's source package, version $version"
    rm -rf "$source_dir" build/freetype-fetch
    mkdir -p build/freetype-fetch
    (cd build/freetype-fetch && apt-get source -qq "freetype=$version" > /dev/null)
    mv build/freetype-fetch/freetype-*/ "$source_dir"
    rm -rf build/freetype-fetch
    echo "$version" > "$source_dir/.version"
fi

started=$SECONDS
emcmake cmake --preset web > /dev/null
cmake --build --preset web
page=build/web/page
echo "web: built $page in $((SECONDS - started)) s"
[ "${1:-serve}" = build ] && exit 0

exec python3 - "$page" "${KESTRAVON_WEB_PORT:-0}" <<'PY'
import functools, http.server, sys
page, port = sys.argv[1], int(sys.argv[2])
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=page)
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
print(f"KESTRAVON is served at http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops it)", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY

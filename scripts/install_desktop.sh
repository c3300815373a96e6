#!/bin/bash
# Registers Quarn 5 with the desktop of the current user, so that the file
# manager and "Open with" hand .qzf and .qln plans to it: the application
# entry (with the program's absolute path), the MIME types of the two plan
# formats and the icons, under $XDG_DATA_HOME (~/.local/share by default).
# Usage: scripts/install_desktop.sh PROGRAM. Safe to run again.
set -euo pipefail

program="${1:?usage: $0 PROGRAM}"
[[ -f "$program" && -x "$program" ]] || { echo "install_desktop: $program is not a program" >&2; exit 1; }
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
cd "$(dirname "$0")/.."

data="${XDG_DATA_HOME:-$HOME/.local/share}"
id="app.quarn.q"
mkdir -p "$data/applications" "$data/mime/packages"

# The Exec key: "%" doubled; the path in double quotes (with ", `, $ and \
# escaped) when it holds a character the format reserves; and, as in every
# value of the file, each backslash written twice.
exec_path="${program//%/%%}"
if [[ "$exec_path" =~ [[:space:]\"\'\\\$\`\<\>\~\|\&\;\*\?\#\(\)] ]]; then
  escaped="$(printf '%s' "$exec_path" | sed -e 's/[\\"`$]/\\&/g')"
  exec_path="\"$escaped\""
fi
exec_value="${exec_path//\\/\\\\}"
while IFS= read -r line; do
  if [[ "$line" == Exec=* ]]; then
    printf 'Exec=%s %%F\n' "$exec_value"
  else
    printf '%s\n' "$line"
  fi
done < "app/desktop/$id.desktop" > "$data/applications/$id.desktop.tmp"
mv "$data/applications/$id.desktop.tmp" "$data/applications/$id.desktop"

cp app/desktop/$id.xml "$data/mime/packages/$id.xml"
for size in 32 128 256 512; do
  mkdir -p "$data/icons/hicolor/${size}x${size}/apps"
  cp "icons/${size}x${size}.png" "$data/icons/hicolor/${size}x${size}/apps/$id.png"
done

# The desktop reads the MIME types from the database built of the packages.
if command -v update-mime-database > /dev/null; then update-mime-database "$data/mime"; fi
# GIO finds the programs for a MIME type through the cache of the folder's
# entries; without the tool that writes it, the two plan types are entered
# by hand (they name no other program).
if command -v update-desktop-database > /dev/null; then
  update-desktop-database -q "$data/applications"
else
  cache="$data/applications/mimeinfo.cache"
  {
    echo "[MIME Cache]"
    if [[ -f "$cache" ]]; then
      grep -v -e '^\[MIME Cache\]$' -e '^application/x-quarn-plan=' -e '^application/x-quarn-legacy-plan=' "$cache" || true
    fi
    echo "application/x-quarn-plan=$id.desktop;"
    echo "application/x-quarn-legacy-plan=$id.desktop;"
  } > "$cache.tmp"
  mv "$cache.tmp" "$cache"
fi
echo "install_desktop: Quarn 5 opens .qzf and .qln plans from the desktop ($data)"

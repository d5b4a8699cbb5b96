#!/usr/bin/env bash
# Installs what is missing, builds, and starts the manager (extra arguments are passed on, e.g. --demo).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$here/build"
if [ -x "$here/build/ui/ArvelLTEManager" ]; then
  exec "$here/build/ui/ArvelLTEManager" "$@"
fi
exec "$here/build/cli/arvelctl" --help

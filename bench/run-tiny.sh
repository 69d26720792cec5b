#!/usr/bin/env bash
# Every benchmark once at its smallest size: a benchmark whose two sides stop handling the same
# rows, or that fails to run at all, fails here. Timing is printed, never judged.
#   bench/run-tiny.sh <build folder>
set -uo pipefail
bin=${1:?usage: bench/run-tiny.sh <build folder>}/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export FIREBIRD_LOCK=$work/lock
mkdir -p "$FIREBIRD_LOCK"
failed=()
for exe in "$bin"/velt-bench*; do
    name=$(basename "$exe")
    case $name in
    velt-bench-frame-minimal | velt-bench-frame-twin) continue ;; # started by velt-bench-frame
    velt-bench | velt-bench-frame) args=(--size tiny) ;;
    *) args=(--size tiny --runs 1) ;;
    esac
    if timeout 600 "$exe" "${args[@]}" >"$work/$name.log" 2>&1; then
        echo "bench: $name passed"
    else
        echo "bench: $name FAILED; its output:"
        cat "$work/$name.log"
        failed+=("$name")
    fi
done
[[ ${#failed[@]} -eq 0 ]] || { echo "bench: failed: ${failed[*]}"; exit 1; }

#!/usr/bin/env bash
# moc without the include paths. Given them, moc reads every header a unit includes, Qt's too,
# only to expand macros; our meta-objects are declared without any, so the output is the same
# and moc takes 0.06 s on a suite instead of 2.6 s. Its dependency file then lists the unit alone,
# so a header edit no longer re-runs moc on every unit that includes it. A unit whose meta-object
# needs a declaration of an included header (a plugin's interface id, an interface it implements)
# fails that way and gets the paths.
moc=$1
shift
all=("$@")
args=()
while [[ $# -gt 0 ]]; do
    case $1 in
    -I) shift ;;
    -I*) ;;
    *) args+=("$1") ;;
    esac
    shift
done
if said=$("$moc" "${args[@]}" 2>&1); then
    [[ -z $said ]] || printf '%s\n' "$said" >&2
    exit 0
fi
exec "$moc" "${all[@]}"

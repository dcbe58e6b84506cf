#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what a Linux desktop
# reads of the installed tree: the programs, menu entries, file types, icons.
# Usage: installed_tree_test.sh BUILD_DIR MIME_PROBE VERSION
set -uo pipefail

build_dir=$(cd "$1" && pwd)
mime_probe=$(realpath "$2")
version=$3

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/prefix
mkdir -p "$root/work" "$root/data-home"
cd "$root/work"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! cmake --install "$build_dir" --prefix "$prefix" >"$root/install.log" 2>&1; then
    cat "$root/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi

applications=$prefix/share/applications
mime_xml=$prefix/share/mime/packages/tabellomatics.xml
hicolor=$prefix/share/icons/hicolor

# --- the programs: only system libraries, no search path into the build tree
for program in bin/tearvello bin/tabellomatics libexec/tabellomatics/tabellomatics-full; do
    binary=$prefix/$program
    if [[ ! -x $binary ]]; then
        fail "$program is not installed"
        continue
    fi
    unresolved=$(ldd "$binary" | grep 'not found')
    [[ -z $unresolved ]] || fail "$program: unresolved libraries: $unresolved"
    search_path=$(readelf -d "$binary" | grep -E '\((RPATH|RUNPATH)\)')
    [[ -z $search_path ]] || fail "$program carries a library search path: $search_path"
done

stray=$(find "$prefix" -name '*.a' -o -name '*.h' -o -name '*.cmake')
[[ -z $stray ]] || fail "build-only files installed: $stray"

answer=$("$prefix/bin/tabellomatics" --version 2>&1)
[[ $answer == "Tabellomatics $version" ]] || fail "tabellomatics --version said '$answer'"

# Tearvello takes no options: it must start and keep running until stopped.
QT_QPA_PLATFORM=offscreen timeout 5 "$prefix/bin/tearvello" >"$root/tearvello.log" 2>&1
status=$?
if [[ $status -ne 124 ]]; then
    cat "$root/tearvello.log"
    fail "tearvello ended by itself (exit $status) instead of running until stopped"
fi

# --- sample files written by the installed tool (embedded template, no build tree)
"$prefix/bin/tabellomatics" sticker --ad 开业大酬宾 --address 人民路88号 --phone 13912345678 \
    -o sheet.ksp >/dev/null || fail "tabellomatics sticker -o sheet.ksp"
"$prefix/bin/tabellomatics" sticker -o form.ksf >/dev/null || fail "tabellomatics sticker -o form.ksf"
# A template goes to the full tool, found from the installed tool.
# (The sheet's template ends in its script there: it has no main window.)
handed=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/tabellomatics" render form.ksf -o form.ksp 2>&1 || true)
[[ $handed == *"Script Error"* ]] ||
    fail "tabellomatics render form.ksf (handed over to tabellomatics-full): $handed"
"$prefix/bin/tabellomatics" convert form.ksf form.kst >/dev/null || fail "tabellomatics convert form.ksf form.kst"
cp sheet.ksp sheet-without-extension
cp form.ksf form-without-extension

# --- the file types: the reference compiler accepts the description quietly,
# and real files are recognised by name and by their magic alone. The system's
# own database stays in view: it knows "*.ksp" as KSpread's extension too.
xmllint --noout "$mime_xml" || fail "the MIME description is not well-formed XML"
export XDG_DATA_HOME=$root/data-home XDG_DATA_DIRS=$prefix/share:/usr/share
compiler_output=$(update-mime-database "$prefix/share/mime" 2>&1)
status=$?
[[ $status -eq 0 && -z $compiler_output ]] || fail "update-mime-database ($status): $compiler_output"

declare -A expected_type=(
    [sheet.ksp]=application/x-tabellomatics-prepared-report
    [sheet-without-extension]=application/x-tabellomatics-prepared-report
    [form.ksf]=application/x-tabellomatics-template
    [form-without-extension]=application/x-tabellomatics-template
    [form.kst]=application/x-tabellomatics-template-text
)
probe_output=$("$mime_probe" "${!expected_type[@]}") || fail "mime probe failed"
for file in "${!expected_type[@]}"; do
    line=$(awk -F'\t' -v name="$file" '$1 == name' <<<"$probe_output")
    IFS=$'\t' read -r _ type icon <<<"$line"
    if [[ $type != "${expected_type[$file]}" ]]; then
        fail "$file is seen as '$type', not ${expected_type[$file]}"
        continue
    fi
    [[ -f $hicolor/scalable/mimetypes/$icon.svg ]] || fail "$file: no icon '$icon' installed"
done

# --- menu entries: valid, and what they name is installed
for entry in "$applications"/*.desktop; do
    name=$(basename "$entry")
    report=$(desktop-file-validate "$entry" 2>&1)
    [[ $? -eq 0 && -z $report ]] || fail "$name: desktop-file-validate: $report"
    exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [[ -x $prefix/bin/$exec_program ]] || fail "$name runs '$exec_program', which is not installed"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [[ -f $hicolor/scalable/apps/$icon.svg ]] || fail "$name: no icon '$icon' installed"
    for type in $(sed -n 's/^MimeType=//p' "$entry" | tr ';' ' '); do
        grep -q "type=\"$type\"" "$mime_xml" || fail "$name offers itself for undeclared type $type"
    done
done
[[ -f $applications/tearvello.desktop ]] || fail "no menu entry for Tearvello"
grep -lq '^MimeType=.*application/x-tabellomatics-prepared-report;' "$applications"/*.desktop ||
    fail "no entry opens prepared reports"
for type in application/x-tabellomatics-template application/x-tabellomatics-template-text; do
    grep -lq "^MimeType=.*$type;" "$applications"/*.desktop || fail "no entry opens $type"
done

# --- icons: every scalable icon also as a PNG of the right size in each size folder
sizes=$(cd "$hicolor" && ls -d [0-9]*x[0-9]* 2>/dev/null)
[[ $sizes == *48x48* ]] || fail "no 48x48 icons installed (sizes: $sizes)"
for svg in "$hicolor"/scalable/*/*.svg; do
    context=$(basename "$(dirname "$svg")")
    icon=$(basename "$svg" .svg)
    for size in $sizes; do
        png=$hicolor/$size/$context/$icon.png
        if [[ ! -f $png ]]; then
            fail "$size/$context/$icon.png missing"
            continue
        fi
        # PNG header: width and height are big-endian words at bytes 16 and 20.
        dimensions=$(od -An -tu1 -j16 -N8 "$png" |
            awk '{ printf "%dx%d", $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
        [[ $dimensions == "$size" ]] || fail "$size/$context/$icon.png is $dimensions"
    done
done

if ((failures)); then
    echo "$failures check(s) of the installed tree failed"
    exit 1
fi
echo "installed tree checked: programs, menu entries, file types and icons"

# Sourced by the golden test scripts of this folder, after they set case_name: each case runs in
# a fresh folder removed at exit; fail counts a failed check, and finish ends the case with its
# verdict.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
    echo "FAIL [$case_name] $*" >&2
    failures=$((failures + 1))
}

finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$case_name: $failures check(s) failed" >&2
        exit 1
    fi
    echo "$case_name: passed"
}

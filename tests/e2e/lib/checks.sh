# Checks that go on after a failure and count it, and the ctest convention for a skipped test.
# Sourced by the end-to-end scripts that report every check rather than stop at the first.

skip() {
  echo "SKIP: $*"
  exit 77
}

failures=0
check() {  # check WHAT EXPECTED ACTUAL
  if [[ $2 == "$3" ]]; then
    echo "ok: $1 ($3)"
  else
    echo "FAIL: $1: expected $2, got $3"
    failures=$((failures + 1))
  fi
}

# check NAME EXPECTED ACTUAL: prints ok or FAIL and counts the failures;
# a script ends with `exit $((failures > 0))`.
failures=0

check() {
  if [[ "$2" == "$3" ]]; then
    echo "ok   $1"
  else
    echo "FAIL $1: expected [$2], got [$3]"
    failures=$((failures + 1))
  fi
}

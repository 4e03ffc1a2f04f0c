#!/usr/bin/env bash
# The whole test suite, as CI runs it: the sanitizer build (ASan + UBSan) with every test, the
# tests labelled "threads" again under ThreadSanitizer, then a bounded libFuzzer run over the
# scene reader and a replay of the saved fuzz regressions. Exits non-zero on any failure.
#   FUZZ_SECONDS=N   length of the fuzz run (default 60; 0 skips it)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

JOBS=${JOBS:-$(nproc)}   # JOBS=N caps parallel compile and test jobs
FUZZ_SECONDS=${FUZZ_SECONDS:-60}
source scripts/xvfb.sh

echo "== asan build"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$JOBS"
echo "== asan tests"
# intercept_tls_get_addr=0: GCC 12's sanitizer runtime can record a dynamic TLS block (the GL
# driver's, in every test that draws) with garbage bounds, and its exit leak check then crashes;
# glimvane sets the same default in its own sanitizer builds.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --preset asan -j "$JOBS" --timeout 600

if grep -rqs 'LABELS.*threads' --include=CMakeLists.txt tests; then
  echo "== tsan build and threads tests"
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan -j "$JOBS" --target threads_tests
  TSAN_OPTIONS=halt_on_error=1 ctest --preset tsan -j "$JOBS" --timeout 600
fi

if [ "$FUZZ_SECONDS" != "0" ] && [ -f tests/fuzz/CMakeLists.txt ]; then
  echo "== fuzz build"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$JOBS"
  for target in build/fuzz/tests/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    echo "== $name: replaying regressions"
    if [ -d "tests/fuzz/regressions/$name" ] && [ -n "$(ls -A "tests/fuzz/regressions/$name")" ]; then
      "$target" -runs=0 "tests/fuzz/regressions/$name"/*
    fi
    echo "== $name: fuzzing for ${FUZZ_SECONDS}s"
    corpus=$(mktemp -d)
    seeds="tests/fuzz/corpus/$name"
    mkdir -p build/fuzz/artifacts
    extra=()
    if [ "$name" = fuzz_mesh ]; then  # X files: the system's test models seed it too
      extra=(-max_len=16384 -dict=tests/fuzz/fuzz_mesh.dict)
      [ -d /usr/share/assimp/models/X ] && extra+=(/usr/share/assimp/models/X)
    fi
    "$target" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix=build/fuzz/artifacts/ "$corpus" $( [ -d "$seeds" ] && echo "$seeds" ) \
      "${extra[@]}" 2>&1 | tail -n 5
    rm -rf "$corpus"
  done
fi
echo "== all tests passed"

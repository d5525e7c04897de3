# Sourced by the scripts: the build folder in $build.
if [ "${ORVO_SANITIZE:-0}" = 1 ]; then
  build=${ORVO_BUILD_DIR:-$here/build-asan}
else
  build=${ORVO_BUILD_DIR:-$here/build}
fi

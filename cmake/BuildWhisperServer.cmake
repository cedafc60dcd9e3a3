# Builds whisper.cpp's own server (examples/server) from the pinned source,
# once per machine, into PREFIX/bin/whisper-server; run as a script
# (cmake -DSOURCE=… -DPREFIX=… -DCOMPILER=… -DLAUNCHER=… -P …) by the test
# fixture that needs it. CPU only, native kernels, compiled through ccache.
# A concurrent run that got there first wins; a failed build leaves
# PREFIX.failed with its log.

foreach(required SOURCE PREFIX CXX_COMPILER C_COMPILER)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "whisper-server: ${required} not given")
  endif()
endforeach()

if(EXISTS "${PREFIX}/bin/whisper-server")
  return()
endif()

string(RANDOM LENGTH 8 nonce)
set(staging "${PREFIX}.staging-${nonce}")
set(log "${staging}.log")
message(STATUS "whisper-server: building it once for this machine into ${PREFIX}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${staging}/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_C_COMPILER=${C_COMPILER}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    "-DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER}" "-DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}"
    -DBUILD_SHARED_LIBS=OFF -DGGML_NATIVE=ON -DGGML_CCACHE=OFF -DGGML_VULKAN=OFF -DGGML_CUDA=OFF
    -DGGML_BLAS=OFF -DWHISPER_BUILD_EXAMPLES=ON -DWHISPER_BUILD_SERVER=ON -DWHISPER_BUILD_TESTS=OFF
    -DWHISPER_SDL2=OFF -DWHISPER_FFMPEG=OFF -DWHISPER_CURL=OFF
  RESULT_VARIABLE status OUTPUT_FILE "${log}" ERROR_FILE "${log}")
if(status EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} --build "${staging}/build" --target whisper-server
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(APPEND "${log}" "${output}")
endif()
if(NOT status EQUAL 0)
  file(RENAME "${log}" "${PREFIX}.failed")
  file(REMOVE_RECURSE "${staging}")
  message(FATAL_ERROR "whisper-server: the build failed (${status}); see ${PREFIX}.failed")
endif()
file(MAKE_DIRECTORY "${staging}/install/bin")
file(COPY "${staging}/build/bin/whisper-server" DESTINATION "${staging}/install/bin")
# The rename is the commit point.
file(RENAME "${staging}/install" "${PREFIX}" RESULT rename_status)
file(REMOVE_RECURSE "${staging}" "${log}")
if(NOT EXISTS "${PREFIX}/bin/whisper-server")
  message(FATAL_ERROR "whisper-server: could not place it in ${PREFIX}: ${rename_status}")
endif()
